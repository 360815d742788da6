/*
 * Keeps a pair of paint colours and broadcasts when a setter receives a visibly different one. The
 * eyedropper hand-off raises a flag and calls a setter, which lowers the flag last, so listeners
 * can read it while the message goes out. The sampler is separate and compares successive samples.
 */
#include "paint/brush/ColorSettings.h"

#include "platform/toolbox/SystemColors.h"

namespace {
constexpr SInt16 kUIColorWhite = 32;
constexpr SInt16 kUIColorBlack = 31;
}  // namespace

ColorSettings::ColorSettings() {
  GetUIColor(kUIColorWhite, mFirst);
  GetUIColor(kUIColorBlack, mSecond);
}

bool ColorSettings::SameColor(const RGBColor& a, const RGBColor& b) {
  // XOR stays below 256 when just the low bytes differ: 0x12FF matches 0x1200 but not 0x1300,
  // though that is one step away.
  return ((a.red ^ b.red) < 256) && ((a.green ^ b.green) < 256) && ((a.blue ^ b.blue) < 256);
}

void ColorSettings::SetFirstColor(const RGBColor& color) {
  if (!SameColor(mFirst, color)) {
    mFirst = color;
    BroadcastMessage(msg_FirstColorChanged, this);
  }
  // Also runs when the colour was the same, so the flag does not outlive the call.
  mFromEyedropper = false;
}

void ColorSettings::SetSecondColor(const RGBColor& color) {
  if (!SameColor(mSecond, color)) {
    mSecond = color;
    BroadcastMessage(msg_SecondColorChanged, this);
  }
  mFromEyedropper = false;
}

void ColorSettings::GetColors(RGBColor* first, RGBColor* second) const {
  *first = mFirst;
  *second = mSecond;
}

void ColorSettings::SetColors(const RGBColor& first, const RGBColor& second) {
  if (!SameColor(mFirst, first) || !SameColor(mSecond, second)) {
    mFirst = first;
    mSecond = second;
    BroadcastMessage(msg_ColorsChanged, this);
  }
  mFromEyedropper = false;
}

void ColorSettings::SwapColors() {
  // Copies, because SetColors takes references: given the members themselves, its first assignment
  // would overwrite the colour its second one reads.
  const RGBColor first = mFirst, second = mSecond;
  SetColors(second, first);
}

void ColorSettings::SetColorsQuietly(const RGBColor& first, const RGBColor& second) {
  mFirst = first;
  mSecond = second;
}

void SetEyedropperColor(ColorSettings& settings, const RGBColor& color, bool shiftDown) {
  settings.SetFromEyedropper(true);
  if (shiftDown) {
    settings.SetSecondColor(color);
  } else {
    settings.SetFirstColor(color);
  }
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
