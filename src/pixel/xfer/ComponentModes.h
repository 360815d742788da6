// Hue, Saturation, Color and Luminance: the colours split into hue, lightness and saturation of the
// HLS double hexcone, components taken from either side, and put back together. Straight frame.
//
// Precision is part of the result. Expressions are evaluated in double and stored in single
// precision where a bit-exact result depends on it: the colour fractions (byte x u, u the float
// nearest 1/255, which lies just above 1/255 so that trunc(fraction x 255) gives the byte back),
// the sum max + min, the lightness the conversion back uses, and m1 and m2. Saturation, hue and
// max - min are carried in double. Bytes come back truncated, so a channel whose exact value is a
// whole step can land one below it (Hue of (200, 100, 50) over (40, 80, 120) gives blue 39).
#pragma once

#include "XferFrames.h"

namespace xfer {

struct Hls {
  double h = 0;  // sixths of a turn, 0 <= h < 6; grey counts as red
  float l = 0;
  double s = 0;
};

constexpr float kUnitByte = 1.0f / 255.0f;

inline float Fraction(uint32_t v) { return float(v) * kUnitByte; }

// The hexcone hue by sectors, tested in the order r >= g, then g >= b or b >= r, then r >= b or
// b >= g; the first sector that applies gives the formula. The six formulas come in three pairs
// that are the same expression exactly (5 - (b - r) / d is 5 + (r - b) / d, negation being
// exact), one per smallest channel, so the sector reduces to which channel is the smallest, with
// the ties broken as that order breaks them. That keeps the pixel loop free of a six-way branch.
template <bool kWantHue, bool kWantSaturation>
inline Hls RgbToHls(float r, float g, float b) {
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  Hls out;
  const float sum = float(double(mx) + double(mn));
  out.l = sum * 0.5f;  // exact
  const double d = double(mx) - double(mn);
  if (d == 0) return out;  // grey: h = 0, s = 0, no division
  if (kWantHue) {
    const bool minIsR = r < g && r < b;
    const bool minIsG = !minIsR && r >= g && g < b;
    const double base = minIsR ? 3.0 : minIsG ? 5.0 : 1.0;
    const double num = minIsR ? double(b) - double(g) : minIsG ? double(r) - double(b) : double(g) - double(r);
    out.h = base + num / d;
  }
  if (kWantSaturation) out.s = out.l < 0.5f ? d / double(sum) : d / (2.0 - double(sum));
  return out;
}

inline uint32_t UnitToByte(double x) { return uint32_t(x * 255.0); }  // truncates; 0 <= x <= 1

// Sector table of the conversion back: sector i covers (i, i + 1], sector 0 also 0. In each
// sector every channel is the largest value m2, the smallest m1, or the ramp m1 + w x t with
// t = offset + sign x h (h, 2 - h, h - 2, 4 - h, h - 4, 6 - h; multiplying by -1 is exact).
struct HlsSector {
  double offset, sign;
  uint8_t r, g, b;  // 0 = m2, 1 = m1, 2 = ramp
};
constexpr HlsSector kHlsSectors[6] = {
    {0, 1, 0, 2, 1}, {2, -1, 2, 0, 1}, {-2, 1, 1, 0, 2}, {4, -1, 1, 2, 0}, {-4, 1, 2, 1, 0}, {6, -1, 0, 1, 2},
};

inline Px HlsToRgb(double h, float l, double s) {
  const double ld = l;
  const float m2 = float(l < 0.5f ? ld * (1.0 + s) : ld + s - ld * s);
  const float m1 = float(2.0 * ld - double(m2));
  const double lo = m1, hi = m2, w = hi - lo;
  const HlsSector& sector = kHlsSectors[int(h > 1) + int(h > 2) + int(h > 3) + int(h > 4) + int(h > 5)];
  const double ramp = lo + w * (sector.offset + sector.sign * h);
  // Selected one by one rather than from a local array: g++ 12's SLP vectoriser stores m2 into
  // such an array before its rounding to single precision, which changes one byte in a hundred.
  auto pick = [&](uint8_t which) { return which == 0 ? hi : which == 1 ? lo : ramp; };
  return {0, UnitToByte(pick(sector.r)), UnitToByte(pick(sector.g)), UnitToByte(pick(sector.b))};
}

struct Hue : StraightBlend<Hue> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, dst.s);
  }
};

struct Saturation : StraightBlend<Saturation> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, dst.l, src.s);
  }
};

struct Color : StraightBlend<Color> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, src.s);
  }
};

struct Luminance : StraightBlend<Luminance> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, src.l, dst.s);
  }
};

}  // namespace xfer
