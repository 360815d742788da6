/*
 * Keys green and blue screens with one template: the member pointers pick the screen channel and
 * the channel that limits its spill, and the two exported functions bind them in opposite order.
 */
#include "plugins/single/keyer/ScreenKey.h"

namespace keyer {

namespace {

// keyChannel is the byte the screen is made of; it is the only colour the spill switch touches.
template <uint8_t PF_Pixel::*Key, uint8_t PF_Pixel::*Other>
PF_Err ScreenKeyPixel(void* refcon, const PF_Pixel* in, PF_Pixel* out) {
  const auto* state = static_cast<const KeyerRenderState*>(refcon);
  // Red 55 with key channel 200 gives 200 * 200 >> 8 = 156; even 255 * 255 gives 254, so the index
  // stays inside the ramp.
  const uint32_t key = ((255u - in->red) * uint32_t(in->*Key)) >> 8;
  const uint8_t m =
      MergeMatte(state->ramp->entry[key], in->alpha, state->merge, state->ramp->entry[key]);
  switch (state->view) {
    case kViewMatte:
      out->alpha = out->red = out->green = out->blue = m;
      break;
    case kViewSource:
      *out = *in;
      out->alpha = m;
      break;
    default: {
      const uint8_t k = in->*Key, o = in->*Other;
      *out = *in;
      out->alpha = m;
      // Key 200 beside other 120 becomes 120, while key 90 stays 90.
      if (state->spill) out->*Key = k < o ? k : o;
      break;
    }
  }
  return PF_Err_NONE;
}

}  // namespace

PF_Err PF_CALL GreenScreenKeyPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  return ScreenKeyPixel<&PF_Pixel::green, &PF_Pixel::blue>(refcon, in, out);
}

PF_Err PF_CALL BlueScreenKeyPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  return ScreenKeyPixel<&PF_Pixel::blue, &PF_Pixel::green>(refcon, in, out);
}

}  // namespace keyer
