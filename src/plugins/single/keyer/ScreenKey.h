// GreenScreen Key and BlueScreen Key: the key strength of a pixel is its key channel weighted by
// the absence of red, turned into alpha through the matte ramp. Only alpha (and, with spill
// suppression, the key channel) changes; colours are never premultiplied.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/keyer/MatteRamp.h"

namespace keyer {

// The refcon of the screen keyers' per-pixel functions, built at every render.
struct KeyerRenderState {
  const MatteRamp* ramp;
  int32_t spill;  // 0 or 1
  int32_t merge;  // kMerge...
  int32_t view;   // kView...
};

// key = ((255 - R) * G) >> 8; the spill switch pulls green down to blue.
PF_Err PF_CALL GreenScreenKeyPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);
// key = ((255 - R) * B) >> 8; the spill switch pulls blue down to green.
PF_Err PF_CALL BlueScreenKeyPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);

}  // namespace keyer
