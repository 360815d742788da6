/*
 * Turns the closeness of a pixel to the key colour into a selection from 0 to 255 and uses it to
 * recolour the pixel, replace its alpha or show a grey mask. FillRecolorState converts the
 * settings, and BuildSelectionTables then turns tolerances, softness and inversion into lookup
 * tables. The key's keyH, keyL and keyS must also be set before SelectionOf runs. The three pixel
 * functions share that selection step and only read the state.
 */
#include "plugins/single/Huesubstitute/RecolorRender.h"

#include <cstdlib>

namespace recolor {

namespace {

constexpr PF_Fixed kDeg180 = 180 << 16, kDeg360 = 360 << 16;

// Expects c from 0 to 1 and rounds to the nearest integer: c = 0.5 with scale 256 gives 128.
uint16_t Smoothstep(float c, float scale) {
  return uint16_t(int32_t(c * c * (3.0f - 2.0f * c) * scale + 0.5f));
}

// A colour value in 0..1 as a byte, truncated; single-precision round-off may leave the range.
int32_t ChannelOf(float v) {
  const float x = v * 255.0f;
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return int32_t(x);
}

PF_Err HlsOf(const RecolorState& state, const PF_Pixel* in, PF_HLS_Pixel hls) {
  PF_Pixel p{0, in->red, in->green, in->blue};
  // Cleared first because the callers go on to use hls before they return the error.
  hls[0] = hls[1] = hls[2] = 0;
  return state.in_data->utils->colorCB.RGBtoHLS(state.in_data->effect_ref, &p, hls);
}

// Maps a 16.16 difference to a table index, ignoring its sign: 0.5 is 32768 and gives 128, while
// 1.0 gives 256, the last entry.
int32_t Index256(PF_Fixed diff) {
  int32_t i = std::abs(diff) >> 8;
  return i > 256 ? 256 : i;
}

}  // namespace

PF_Fixed NormalizeAngle(PF_Fixed angle) {
  if (angle >= kDeg360) return angle % kDeg360;
  if (angle < 0) {
    const PF_Fixed r = angle % kDeg360;  // toward zero: -kDeg360 < r <= 0
    return r == 0 ? 0 : r + kDeg360;
  }
  return angle;
}

void FillRecolorState(RecolorState& state, PF_InData* in_data, const RecolorSettings& s) {
  state.in_data = in_data;
  // Percent becomes a fraction in 16.16: 20 percent is 1310720, and a hundredth of that is 13107,
  // about 0.2.
  state.tolH = s.hueTolerance / 100;
  state.tolL = s.lightnessTolerance / 100;
  state.tolS = s.saturationTolerance / 100;
  state.softness = s.softness / 100;
  state.invert = s.invert;
  state.hueShift = float(double(NormalizeAngle(s.hueTransform)) / 65536.0);
  state.lightT = float(s.lightnessTransform) / 65536.0f * 0.01f;
  state.satT = float(s.saturationTransform) / 65536.0f * 0.01f;
}

void BuildSelectionTables(RecolorState& state) {
  // Tolerances in table steps: 13107 >> 8 is 51, so entries above 51 get no weight. A tolerance of
  // 0 leaves only entry 0 and is handled apart to avoid dividing by zero.
  const int32_t th = state.tolH >> 8, tl = state.tolL >> 8, ts = state.tolS >> 8;
  for (int32_t i = 0; i <= 256; ++i) {
    if (i > th)
      state.hueWeight[i] = 0;
    else if (th == 0)
      state.hueWeight[i] = 256;
    else
      state.hueWeight[i] = Smoothstep(float(th - i) / float(th), 256.0f);

    // The upper half of the smoothstep: 255 at no difference, 128 at the tolerance, then nothing.
    if (i > tl)
      state.lightWeight[i] = 0;
    else if (tl == 0)
      state.lightWeight[i] = 255;
    else
      state.lightWeight[i] = Smoothstep((float(tl - i) / float(tl) + 1.0f) * 0.5f, 255.0f);

    if (i > ts)
      state.satWeight[i] = 0;
    else if (ts == 0)
      state.satWeight[i] = 256;
    else
      state.satWeight[i] = uint16_t(256 - (i * 256) / ts);
  }
  // Softness 0 makes a hard step between 127 and 128; full softness is the identity.
  const float softness = float(state.softness) / 65536.0f;
  // The slope is 255 at softness 0, sending 127 to 0 and 128 to 255, and 1 at full softness. The
  // added 1/255 keeps the divisor above zero.
  const float k = 1.0f / (softness * (254.0f / 255.0f) + (1.0f / 255.0f));
  for (int32_t i = 0; i < 256; ++i) {
    const float v = (float(i) - 127.5f) * k + 127.5f;
    int32_t e = v < 0.0f ? 0 : v > 255.0f ? 255 : int32_t(v + 0.5f);
    if (state.invert) e = 255 - e;
    state.selection[i] = uint8_t(e);
  }
}

uint8_t SelectionOf(const RecolorState& state, const PF_HLS_Pixel hls) {
  int32_t wh = 256;
  // A grey has no meaningful hue, so if the key or the pixel is grey the hue gets full weight, and
  // lightness and saturation decide alone.
  if (state.keyS != 0 && hls[2] != 0) {
    // The shorter way round the circle, so |d| <= 180 degrees, which maps to index 256.
    int32_t d = hls[0] - state.keyH;
    if (d > kDeg180)
      d -= kDeg360;
    else if (d < -kDeg180)
      d += kDeg360;
    // Dividing by 180 first makes 180 degrees equal 65536 and so index 256; 90 degrees gives 128.
    int32_t index = (std::abs(d) / 180) >> 8;
    wh = state.hueWeight[index > 256 ? 256 : index];
  }
  const int32_t wl = state.lightWeight[Index256(hls[1] - state.keyL)];
  const int32_t ws = state.satWeight[Index256(hls[2] - state.keyS)];
  // Full weights give 256 * 255 * 256 >> 16 = 255, and any weight of 0 clears the product.
  const int32_t m = (ws * wl * wh) >> 16;
  return state.selection[m > 255 ? 255 : m];
}

PF_Err PF_CALL SelectionMaskPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const auto& state = *static_cast<const RecolorState*>(refcon);
  PF_HLS_Pixel hls;
  const PF_Err err = HlsOf(state, in, hls);
  const uint8_t sel = SelectionOf(state, hls);
  out->red = out->green = out->blue = sel;
  out->alpha = 255;
  return err;
}

PF_Err PF_CALL SelectionAlphaPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const auto& state = *static_cast<const RecolorState*>(refcon);
  PF_HLS_Pixel hls;
  const PF_Err err = HlsOf(state, in, hls);
  const uint8_t sel = SelectionOf(state, hls);
  out->red = in->red, out->green = in->green, out->blue = in->blue;
  out->alpha = sel;
  return err;
}

// Converts the shifted HLS colour to a hue, saturation and value form, rebuilds RGB from it and
// blends that over the source by the selection. Alpha is kept.
PF_Err PF_CALL RecolorPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const auto& state = *static_cast<const RecolorState*>(refcon);
  PF_HLS_Pixel hls;
  const PF_Err err = HlsOf(state, in, hls);
  const int32_t sel = SelectionOf(state, hls);
  if (sel == 0) {
    *out = *in;
    return err;
  }
  const float s = float(hls[2]) / 65536.0f, l = float(hls[1]) / 65536.0f;
  float h = float(hls[0]) / 65536.0f + state.hueShift;
  if (h >= 360.0f)
    h -= 360.0f;
  else if (h < 0.0f)
    h += 360.0f;

  const float satT = state.satT, lightT = state.lightT;
  // A positive shift closes part of the gap to 1, a negative one scales towards 0: s = 0.4 becomes
  // 0.7 at satT = 0.5 and 0.2 at -0.5.
  const float s2 = satT > 0.0f ? s + (1.0f - s) * satT : s * (1.0f + satT);
  float v = 0.0f, a = 0.0f;
  if (l > 0.0f) {
    float m1;
    if (l < 0.5f) {
      // v is the largest channel and m1 the smallest: l = 0.25 and s2 = 0.5 give 0.375 and 0.125,
      // so a is about 0.67.
      v = l * (1.0f + s2);
      m1 = l - l * s2;
    } else {
      v = l + s2 - l * s2;
      m1 = 2.0f * l - v;
    }
    a = v != 0.0f ? (v - m1) / v : 0.0f;
  }
  float v2, floorB;
  // Lightening raises the floor along with the top, so lightT = 1 gives white; darkening scales
  // the top only, and -1 gives black.
  if (lightT > 0.0f) {
    v2 = v + (1.0f - v) * lightT;
    floorB = lightT;
  } else {
    v2 = v * (1.0f + lightT);
    floorB = 0.0f;
  }
  const float h60 = h / 60.0f;
  const int32_t i = int32_t(state.in_data->utils->ansi.floor(double(h60)));
  const float f = h60 - float(i);
  const float d = v2 - floorB;
  const float p = floorB + d * (1.0f - a);
  const float q = floorB + d * (1.0f - f * a);
  const float t = floorB + d * (1.0f - (1.0f - f) * a);
  float r, g, b;
  switch (i) {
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
      break;  // 0, and 6 at exactly 360
  }
  auto mix = [sel](uint8_t from, int32_t to) {
    // The weights sum to 255, so the result stays within a byte; sel = 255 takes the new colour
    // entirely.
    return uint8_t((from * (255 - sel) + to * sel) / 255);
  };
  out->red = mix(in->red, ChannelOf(r));
  out->green = mix(in->green, ChannelOf(g));
  out->blue = mix(in->blue, ChannelOf(b));
  out->alpha = in->alpha;
  return err;
}

}  // namespace recolor
