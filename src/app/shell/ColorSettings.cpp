#include "app/shell/ColorSettings.h"

#include <cstdlib>

namespace {

constexpr int kSameColorSpread = 256;

bool Near(const RGBColor& a, const RGBColor& b) {
  return std::abs(int(a.red) - int(b.red)) < kSameColorSpread &&
         std::abs(int(a.green) - int(b.green)) < kSameColorSpread &&
         std::abs(int(a.blue) - int(b.blue)) < kSameColorSpread;
}

}  // namespace

ColorSettings::ColorSettings() : mForeground{0, 0, 0}, mBackground{65535, 65535, 65535} {}

void ColorSettings::SetColors(const RGBColor& foreground, const RGBColor& background) {
  if (!Near(foreground, mForeground) || !Near(background, mBackground)) {
    mForeground = foreground;
    mBackground = background;
    BroadcastMessage(msg_ColorsChanged, this);
  }
  mLiveChange = false;
  mFromEyedropper = false;
}

void ColorSettings::SetForeColor(const RGBColor& color) {
  if (!Near(color, mForeground)) {
    mForeground = color;
    BroadcastMessage(msg_ForeColorChanged, this);
  }
  mLiveChange = false;
  mFromEyedropper = false;
}

void ColorSettings::SetBackColor(const RGBColor& color) {
  if (!Near(color, mBackground)) {
    mBackground = color;
    BroadcastMessage(msg_BackColorChanged, this);
  }
  mLiveChange = false;
  mFromEyedropper = false;
}

// Through SetColors, so the swatches that show the colours hear of it.
void ColorSettings::SwapColors() {
  const RGBColor foreground = mForeground;
  SetColors(mBackground, foreground);
}

void SetEyedropperColor(ColorSettings& settings, const RGBColor& color, bool shiftDown) {
  settings.SetFromEyedropper(true);
  if (shiftDown)
    settings.SetBackColor(color);
  else
    settings.SetForeColor(color);
  settings.SetFromEyedropper(false);
}

bool EyedropperSampler::First(const RGBColor& sample) {
  mCurrent = sample;
  return true;
}

bool EyedropperSampler::Next(const RGBColor& sample) {
  mPrevious = mCurrent;
  mCurrent = sample;
  return mCurrent.red == mPrevious.red && mCurrent.green == mPrevious.green &&
         mCurrent.blue == mPrevious.blue;
}
