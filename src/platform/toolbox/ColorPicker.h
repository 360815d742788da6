// The system colour picker, the Toolbox's GetColor: a modal dialog that starts from a colour and
// answers whether the user confirmed a new one. The dialog comes from a source that tests replace;
// without Windows the system's source cancels.
#pragma once

#include "platform/toolbox/MacTypes.h"

class ColorPickerSource {
 public:
  virtual ~ColorPickerSource() = default;
  // where: the dialog's top-left on the screen, or (0, 0) and (-1, -1) for its own place.
  virtual bool Pick(Point where, ConstStr255Param prompt, const RGBColor& in, RGBColor& out) = 0;
};
// null puts the system's source back. Process-wide: the system's one colour picker, as the
// Toolbox call that opens it takes no object.
void SetColorPickerSource(ColorPickerSource* source);

// True with the chosen colour in outColor when the user confirmed; outColor is untouched
// otherwise.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);
