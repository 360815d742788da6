// The application's foreground and background paint colours, as a broadcaster: views that show
// them listen for msg_ColorsChanged.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

constexpr MessageT msg_ColorsChanged = 35700;

class ColorSettings : public LBroadcaster {
 public:
  ColorSettings();

  // Both colours change, and listeners hear of it, unless every component of both is within 255
  // of its current value: a pick that lands on nearly the same colour is no change.
  void SetColors(const RGBColor& foreground, const RGBColor& background);
  void SwapColors();
  const RGBColor& GetForeColor() const { return mForeground; }
  const RGBColor& GetBackColor() const { return mBackground; }

 private:
  RGBColor mForeground;
  RGBColor mBackground;
};
