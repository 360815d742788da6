// "Color Balance (HLS)": turns the hue and pushes saturation and lightness toward their ends.
// Lightening mixes every channel toward white by l (a floor F = l under the six-sector values),
// darkening scales toward black; saturation likewise moves toward 1 or toward grey.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("Tonetrim");
constexpr const char* kDescription = VISTREL_ABOUT(
    "Color Balance HLS changes the color of your clip by independently adding or subtracting from "
    "the Hue, Lightness, "
    "or Saturation values.");

struct Shift {
  PF_InData* in_data;
  float hue;         // degrees, 0 <= hue < 360
  float lightness;   // -1 to 1
  float saturation;  // -1 to 1
};

uint8_t ByteOf(float v) {
  const int32_t x = int32_t(v * 255.0f);
  return ClampByte(x);
}

PF_Err PF_CALL BalancePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Shift& k = *static_cast<const Shift*>(refcon);
  PF_InData* in_data = k.in_data;
  PF_HLS_Pixel hls;
  const PF_Err err = in_data->utils->colorCB.RGBtoHLS(in_data->effect_ref, in, hls);
  const float h = float(hls[0]) / 65536.0f, l0 = float(hls[1]) / 65536.0f,
              s0 = float(hls[2]) / 65536.0f;

  float hue = h + k.hue;
  if (hue >= 360.0f)
    hue -= 360.0f;
  else if (hue < 0.0f)
    hue += 360.0f;

  const float s1 =
      k.saturation > 0.0f ? s0 + k.saturation * (1.0f - s0) : s0 * (1.0f + k.saturation);

  // Lightness and saturation as a value and a value-saturation.
  float v = 0.0f, sv = 0.0f;
  if (l0 > 0.0f) {
    float m1;
    if (l0 < 0.5f) {
      m1 = l0 - l0 * s1;
      v = 2.0f * l0 - m1;
    } else {
      v = l0 + s1 * (1.0f - l0);
      m1 = 2.0f * l0 - v;
    }
    sv = (v - m1) / v;
  }

  float v2, floorValue;
  if (k.lightness > 0.0f) {
    v2 = v + k.lightness * (1.0f - v);
    floorValue = k.lightness;
  } else {
    v2 = v * (1.0f + k.lightness);
    floorValue = 0.0f;
  }

  const float u = hue * 0.016666668f;
  const int32_t sector = int32_t(in_data->utils->ansi.floor(u));
  const float f = u - float(sector);
  const float d = v2 - floorValue;
  const float p = floorValue + d * (1.0f - sv);
  const float q = floorValue + d * (1.0f - sv * f);
  const float t = floorValue + d * (1.0f - sv * (1.0f - f));
  float r, g, b;
  switch (sector) {
    case 1:
      r = q, g = v2, b = p;
      break;
    case 2:
      r = p, g = v2, b = t;
      break;
    case 3:
      r = p, g = q, b = v2;
      break;
    case 4:
      r = t, g = p, b = v2;
      break;
    case 5:
      r = v2, g = p, b = q;
      break;
    default:
      r = v2, g = t, b = p;
      break;  // 0, and 6 for a hue that rounds up to 360
  }
  out->red = ByteOf(r);
  out->green = ByteOf(g);
  out->blue = ByteOf(b);
  out->alpha = in->alpha;
  return err;
}

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Angle("Hue", 0)) return err;
  if (PF_Err err = p.FixedSlider("Lightness", -100, 100, -100, 100, 0, 1)) return err;
  if (PF_Err err = p.FixedSlider("Saturation", -100, 100, -100, 100, 0, 1)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  float hue = float(AngleValue(params, 1)) / 65536.0f;
  // Angles far outside one turn come from keyframes; a bounded number of steps either way.
  if (hue >= 360.0f || hue < 0.0f) hue -= 360.0f * float(int32_t(hue / 360.0f));
  while (hue >= 360.0f) hue -= 360.0f;
  while (hue < 0.0f) hue += 360.0f;
  Shift shift{in_data, hue, float(FixedValue(params, 2)) / 65536.0f * 0.01f,
              float(FixedValue(params, 3)) / 65536.0f * 0.01f};
  return IterateAndBlend(in_data, params, output, &shift, BalancePixel, 4);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
