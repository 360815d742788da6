/*
 * Asks the installed source, or the system's when none is set, for a colour and hands it on only
 * once confirmed.
 */
#include "platform/toolbox/ColorPicker.h"

ColorPickerSource& SystemColorPicker();  // ColorPicker_win32.cpp, or ColorPickerHost.cpp

namespace {
ColorPickerSource* gSource = nullptr;
}  // namespace

void SetColorPickerSource(ColorPickerSource* source) { gSource = source; }

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor,
                 RGBColor* outColor) {
  if (inColor == nullptr || outColor == nullptr) return false;
  ColorPickerSource& source = gSource != nullptr ? *gSource : SystemColorPicker();
  // A scratch copy, so what a cancelling source wrote never reaches the caller.
  RGBColor chosen = *inColor;
  if (!source.Pick(where, prompt, *inColor, chosen)) return false;
  *outColor = chosen;
  return true;
}
