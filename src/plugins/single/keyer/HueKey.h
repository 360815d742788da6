// ColorKey and LumiKey: the key value comes from the host's colour callbacks (hue distance to the
// key colour, or luminance), then the matte ramp and the merge as in the screen keyers. Their Matte
// and Source views are opaque and the Matte view shows the ramp value before the merge.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/keyer/MatteRamp.h"

namespace keyer {

struct ColorKeyState {
  PF_InData* in_data;
  const MatteRamp* ramp;
  int32_t merge;
  int32_t view;
  int32_t keyHue;  // 0..255 on the host's hue scale
};

struct LumiKeyState {
  PF_InData* in_data;
  const MatteRamp* ramp;
  int32_t merge;
  int32_t view;
};

// The host's undefined hue.
constexpr int32_t kUndefinedHue = int32_t(0x80000000u);

// The key colour's hue as the render uses it: 128 when the host's answer is out of 0..255.
int32_t KeyHueOf(PF_InData* in_data, PF_Pixel color);

// The matte m written by view, the alpha merged: shared by ColorKey, LumiKey and Difference Matte.
// A merge mode outside the list leaves the alpha already in the output pixel.
void WriteKeyedPixel(const PF_Pixel* in, PF_Pixel* out, uint8_t m, int32_t merge, int32_t view);

PF_Err PF_CALL ColorKeyPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);
PF_Err PF_CALL LumiKeyPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);

}  // namespace keyer
