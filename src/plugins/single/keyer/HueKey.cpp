/*
 * Keys pixels by hue distance or by luminance: the host's colour callback gives a number, the ramp
 * behind refcon turns it into a matte value, and WriteKeyedPixel puts that into the output.
 * ColorKeyPixel measures against keyHue, which has to lie in 0..255 or the distance could run past
 * the ramp's 256 entries. Both pixel functions need in_data and a finished ramp in their state
 * before iteration starts.
 */
#include "plugins/single/keyer/HueKey.h"

namespace keyer {

namespace {
// The colour callbacks read only red, green and blue.
PF_Pixel ColourOnly(const PF_Pixel* p) { return PF_Pixel{0, p->red, p->green, p->blue}; }
bool HueOutOfRange(int32_t hue) { return hue == kUndefinedHue || hue < 0 || hue > 255; }
}  // namespace

int32_t KeyHueOf(PF_InData* in_data, PF_Pixel color) {
  PF_Pixel p = ColourOnly(&color);
  // Starting from the undefined value means a callback that leaves hue unwritten also ends up at
  // 128.
  int32_t hue = kUndefinedHue;
  in_data->utils->colorCB.Hue(in_data->effect_ref, &p, &hue);
  return HueOutOfRange(hue) ? 128 : hue;
}

void WriteKeyedPixel(const PF_Pixel* in, PF_Pixel* out, uint8_t m, int32_t merge, int32_t view) {
  switch (view) {
    case kViewMatte:
      out->red = out->green = out->blue = m;
      out->alpha = 255;
      break;
    case kViewSource:
      out->red = in->red, out->green = in->green, out->blue = in->blue;
      out->alpha = 255;
      break;
    default:
      out->red = in->red, out->green = in->green, out->blue = in->blue;
      out->alpha = MergeMatte(m, in->alpha, merge, out->alpha);
      break;
  }
}

PF_Err PF_CALL ColorKeyPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const auto* state = static_cast<const ColorKeyState*>(refcon);
  PF_InData* in_data = state->in_data;
  PF_Pixel p = ColourOnly(in);
  int32_t hue = kUndefinedHue, sat = 0;
  const PF_Err hueErr = in_data->utils->colorCB.Hue(in_data->effect_ref, &p, &hue);
  if (hueErr) return hueErr;
  const PF_Err satErr = in_data->utils->colorCB.Saturation(in_data->effect_ref, &p, &sat);
  // Hues do not wrap: 5 and 250 are 245 apart.
  int32_t distance = 255;
  // Near-grey pixels (saturation 0 or 1) and those without a usable hue stay at distance 255, the
  // ramp's last entry.
  if (!HueOutOfRange(hue) && sat >= 2)
    distance = hue > state->keyHue ? hue - state->keyHue : state->keyHue - hue;
  WriteKeyedPixel(in, out, state->ramp->entry[distance], state->merge, state->view);
  return satErr;
}

PF_Err PF_CALL LumiKeyPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const auto* state = static_cast<const LumiKeyState*>(refcon);
  PF_InData* in_data = state->in_data;
  PF_Pixel p = ColourOnly(in);
  int32_t lum = 0;
  const PF_Err err = in_data->utils->colorCB.Luminance(in_data->effect_ref, &p, &lum);
  // The host reports luminance times 100, so 12850 gives entry 128.
  int32_t key = lum / 100;
  key = key < 0 ? 0 : key > 255 ? 255 : key;
  WriteKeyedPixel(in, out, state->ramp->entry[key], state->merge, state->view);
  return err;
}

}  // namespace keyer
