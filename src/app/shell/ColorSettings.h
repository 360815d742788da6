// The application's foreground and background paint colours, as a broadcaster: views that show
// them listen for msg_ColorsChanged (both colours), msg_ForeColorChanged and msg_BackColorChanged.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

constexpr MessageT msg_ColorsChanged = 35700;
constexpr MessageT msg_ForeColorChanged = 35701;
constexpr MessageT msg_BackColorChanged = 35702;

class ColorSettings : public LBroadcaster {
 public:
  ColorSettings();

  // Both colours change, and listeners hear of it, unless every component of both is within 255
  // of its current value: a pick that lands on nearly the same colour is no change.
  void SetColors(const RGBColor& foreground, const RGBColor& background);
  // One colour, by the same rule.
  void SetForeColor(const RGBColor& color);
  void SetBackColor(const RGBColor& color);
  // Exchanges the colours; listeners hear msg_ColorsChanged unless the two are the same.
  void SwapColors();
  const RGBColor& GetForeColor() const { return mForeground; }
  const RGBColor& GetBackColor() const { return mBackground; }

  // Set by a drag or a pick just before its change, for the listeners to draw at once instead of
  // at the next update; every change clears it after its broadcast.
  void SetLiveChange(bool live) { mLiveChange = live; }
  bool IsLiveChange() const { return mLiveChange; }
  // Set by the eyedropper for the broadcast of its pick, cleared after it like the live flag.
  void SetFromEyedropper(bool flag) { mFromEyedropper = flag; }
  bool IsFromEyedropper() const { return mFromEyedropper; }

 private:
  RGBColor mForeground;
  RGBColor mBackground;
  bool mLiveChange = false;
  bool mFromEyedropper = false;
};

// The eyedropper tool's hand-off of a sampled colour: the background with Shift held, else the
// foreground, flagged as coming from the eyedropper during the broadcast.
void SetEyedropperColor(ColorSettings& settings, const RGBColor& color, bool shiftDown);

// The dialog eyedropper passes a sample on once two successive samples agree, so the colour of a
// pixel passed on the way is not taken.
class EyedropperSampler {
 public:
  // The first sample of a press is always passed on.
  bool First(const RGBColor& sample);
  // A later sample after the pointer moved: true when it equals the previous one.
  bool Next(const RGBColor& sample);
  const RGBColor& Current() const { return mCurrent; }

 private:
  RGBColor mPrevious = {0, 0, 0};
  RGBColor mCurrent = {0, 0, 0};
};
