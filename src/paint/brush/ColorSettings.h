// The application's two paint colours, broadcast to the tools and palettes when they change, and
// the colour hand-off of the eyedroppers.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

enum : MessageT {
  msg_ColorsChanged = 35700,
  msg_FirstColorChanged = 35701,
  msg_SecondColorChanged = 35702,
};

class ColorSettings : public LBroadcaster {
 public:
  // White first, black second.
  ColorSettings();

  virtual const RGBColor* GetFirstColor() const { return &mFirst; }
  virtual void SetFirstColor(const RGBColor& color);
  virtual const RGBColor* GetSecondColor() const { return &mSecond; }
  virtual void SetSecondColor(const RGBColor& color);
  virtual void GetColors(RGBColor* first, RGBColor* second) const;
  virtual void SetColors(const RGBColor& first, const RGBColor& second);
  virtual void SwapColors();
  // Stores both without the change test and without a broadcast.
  virtual void SetColorsQuietly(const RGBColor& first, const RGBColor& second);
  virtual bool IsFromEyedropper() const { return mFromEyedropper; }
  virtual void SetFromEyedropper(bool flag) { mFromEyedropper = flag; }

  // Colours count as the same when every channel has the same high byte.
  static bool SameColor(const RGBColor& a, const RGBColor& b);

 private:
  RGBColor mFirst;
  RGBColor mSecond;
  bool mFromEyedropper = false;
};

// The eyedropper tool's hand-off of a sampled colour: the second colour with Shift held, else
// the first, flagged as coming from the eyedropper during the broadcast.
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
