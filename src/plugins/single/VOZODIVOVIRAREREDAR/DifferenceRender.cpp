#include "plugins/single/VOZODIVOVIRAREREDAR/DifferenceRender.h"

#include "plugins/single/keyer/HueKey.h"
#include "plugins/single/keyer/MatteRamp.h"

#include <cstring>

namespace keyer {

namespace {

PF_Pixel* PixelAt(const PF_EffectWorld& w, int32_t x, int32_t y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w.data) +
                                     intptr_t(y) * w.rowbytes) +
         x;
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

int32_t Limit255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

struct Hsl {
  int32_t hue, saturation, lightness;
};

// The hue's result decides; the other two callbacks' results are not looked at.
PF_Err HostHsl(PF_InData* in_data, const PF_Pixel& px, Hsl& out) {
  PF_Pixel p{0, px.red, px.green, px.blue};
  const PF_ColorCallbacks& cb = in_data->utils->colorCB;
  out = Hsl{0, 0, 0};
  const PF_Err err = cb.Hue(in_data->effect_ref, &p, &out.hue);
  cb.Saturation(in_data->effect_ref, &p, &out.saturation);
  cb.Lightness(in_data->effect_ref, &p, &out.lightness);
  // The scales are 0..255; the undefined hue and anything else outside counts as its nearest end,
  // so the differences below stay in range.
  out.hue = Limit255(out.hue), out.saturation = Limit255(out.saturation),
  out.lightness = Limit255(out.lightness);
  return err;
}

}  // namespace

PF_Err RenderDifferenceMatte(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                             const DifferenceSettings& s) {
  MatteRamp ramp;
  BuildMatteRamp(ramp, s.minTolerance, s.maxTolerance);
  if (!s.invert) InvertMatteRamp(ramp);

  PF_ParamDef reference;
  std::memset(&reference, 0, sizeof reference);
  const PF_Err checkout =
      in_data->inter.checkout_param(in_data->effect_ref, kLayerToMatch, in_data->current_time,
                                    in_data->time_step, in_data->time_scale, &reference);
  const PF_EffectWorld& ref = reference.u.ld;
  if (!ref.data) {
    const PF_Err err = in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
    in_data->inter.checkin_param(in_data->effect_ref, &reference);
    return err;
  }
  if (checkout) {
    in_data->inter.checkin_param(in_data->effect_ref, &reference);
    return checkout;
  }

  // The extent, kept inside both the input and the output.
  const PF_Rect& e = in_data->extent_hint;
  const int32_t top = e.top < 0 ? 0 : e.top, left = e.left < 0 ? 0 : e.left;
  int32_t bottom = e.bottom, right = e.right;
  if (bottom > input->height) bottom = input->height;
  if (bottom > output->height) bottom = output->height;
  if (right > input->width) right = input->width;
  if (right > output->width) right = output->width;
  const int32_t rows = e.bottom - e.top;

  PF_Err result = PF_Err_NONE;
  for (int32_t y = top; y < bottom && !result; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const PF_Pixel in = *PixelAt(*input, x, y);
      const bool inside = x < ref.width && y < ref.height;
      const PF_Pixel rp = inside ? *PixelAt(ref, x, y) : PF_Pixel{0, 0, 0, 0};
      PF_Pixel* out = PixelAt(*output, x, y);
      out->alpha = in.alpha;
      int32_t d;
      if (s.mode == kDiffRGB) {
        d = (Abs(in.red - rp.red) + Abs(in.green - rp.green) + Abs(in.blue - rp.blue)) / 3;
      } else {
        Hsl a, b;
        const PF_Err ea = HostHsl(in_data, in, a);
        const PF_Err eb = ea ? ea : HostHsl(in_data, rp, b);
        if (ea || eb) {
          in_data->inter.checkin_param(in_data->effect_ref, &reference);
          return ea ? ea : eb;
        }
        // Hues do not wrap around.
        d = (Abs(a.hue - b.hue) + Abs(a.saturation - b.saturation) +
             Abs(a.lightness - b.lightness)) /
            3;
      }
      const uint8_t m = ramp.entry[d];
      if (s.view == kViewReference) {
        out->red = rp.red, out->green = rp.green, out->blue = rp.blue;
        out->alpha = 255;
      } else {
        WriteKeyedPixel(&in, out, m, s.merge, s.view);
      }
    }
    result = in_data->inter.progress(in_data->effect_ref, y - top + 1, rows);
  }
  in_data->inter.checkin_param(in_data->effect_ref, &reference);
  return result;
}

}  // namespace keyer
