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

#include "pixel/xfer/XferFrames.h"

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
    const double num = minIsR   ? double(b) - double(g)
                       : minIsG ? double(r) - double(b)
                                : double(g) - double(r);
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
    {0, 1, 0, 2, 1},  {2, -1, 2, 0, 1}, {-2, 1, 1, 0, 2},
    {4, -1, 1, 2, 0}, {-4, 1, 2, 1, 0}, {6, -1, 0, 1, 2},
};

inline Px HlsToRgb(double h, float l, double s) {
  const double ld = l;
  const float m2 = float(l < 0.5f ? ld * (1.0 + s) : ld + s - ld * s);
  const float m1 = float(2.0 * ld - double(m2));
  const double lo = m1, hi = m2, w = hi - lo;
  const HlsSector& sector =
      kHlsSectors[int(h > 1) + int(h > 2) + int(h > 3) + int(h > 4) + int(h > 5)];
  const double ramp = lo + w * (sector.offset + sector.sign * h);
  // Selected one by one rather than from a local array: g++ 12's SLP vectoriser stores m2 into
  // such an array before its rounding to single precision, which changes one byte in a hundred.
  auto pick = [&](uint8_t which) { return which == 0 ? hi : which == 1 ? lo : ramp; };
  return {0, UnitToByte(pick(sector.r)), UnitToByte(pick(sector.g)), UnitToByte(pick(sector.b))};
}

#if PIXEL_LANES_SSE2

// Internal linkage: a copy compiled into an AVX file never stands in for the plain one.
namespace {

// The conversions above for two pixels at once, every operation the same IEEE operation in the
// same precision, so the bytes are the scalar's: singles in lanes 0 and 1 of a __m128, doubles in
// a __m128d. Branches become masks; lanes a mask discards may hold NaN from a division by zero.
struct HlsPairV {
  __m128d h;
  __m128 l;
  __m128d s;
};

// A single-lane mask widened to the double lanes.
inline __m128d WidenMaskV(__m128 m) { return _mm_castps_pd(_mm_unpacklo_ps(m, m)); }

inline __m128d SelectPdV(__m128d mask, __m128d yes, __m128d no) {
  return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}
inline __m128 SelectPsV(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

template <bool kWantHue, bool kWantSaturation>
inline HlsPairV RgbToHlsV(__m128 r, __m128 g, __m128 b) {
  // max and min pick the same value as the comparisons (no NaN, no negative zero here).
  const __m128 mx = _mm_max_ps(_mm_max_ps(r, g), b);
  const __m128 mn = _mm_min_ps(_mm_min_ps(r, g), b);
  const __m128d mxd = _mm_cvtps_pd(mx), mnd = _mm_cvtps_pd(mn);
  HlsPairV out;
  const __m128 sum = _mm_cvtpd_ps(_mm_add_pd(mxd, mnd));
  out.l = _mm_mul_ps(sum, _mm_set1_ps(0.5f));
  const __m128d d = _mm_sub_pd(mxd, mnd);
  const __m128d grey = _mm_cmpeq_pd(d, _mm_setzero_pd());
  out.h = _mm_setzero_pd();
  out.s = _mm_setzero_pd();
  if (kWantHue) {
    const __m128 minIsR = _mm_and_ps(_mm_cmplt_ps(r, g), _mm_cmplt_ps(r, b));
    const __m128 minIsG = _mm_andnot_ps(minIsR, _mm_and_ps(_mm_cmpge_ps(r, g), _mm_cmplt_ps(g, b)));
    const __m128d isR = WidenMaskV(minIsR), isG = WidenMaskV(minIsG);
    const __m128d rd = _mm_cvtps_pd(r), gd = _mm_cvtps_pd(g), bd = _mm_cvtps_pd(b);
    const __m128d base =
        SelectPdV(isR, _mm_set1_pd(3.0), SelectPdV(isG, _mm_set1_pd(5.0), _mm_set1_pd(1.0)));
    const __m128d num =
        SelectPdV(isR, _mm_sub_pd(bd, gd), SelectPdV(isG, _mm_sub_pd(rd, bd), _mm_sub_pd(gd, rd)));
    out.h = _mm_andnot_pd(grey, _mm_add_pd(base, _mm_div_pd(num, d)));
  }
  if (kWantSaturation) {
    const __m128d sumd = _mm_cvtps_pd(sum);
    const __m128d lower = WidenMaskV(_mm_cmplt_ps(out.l, _mm_set1_ps(0.5f)));
    const __m128d den = SelectPdV(lower, sumd, _mm_sub_pd(_mm_set1_pd(2.0), sumd));
    out.s = _mm_andnot_pd(grey, _mm_div_pd(d, den));
  }
  return out;
}

// The two pixels' bytes of one channel, as 32-bit integers in lanes 0 and 1.
struct RgbPairV {
  __m128i r, g, b;
};

inline RgbPairV HlsToRgbV(__m128d h, __m128 l, __m128d s) {
  const __m128d ld = _mm_cvtps_pd(l);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d lower = WidenMaskV(_mm_cmplt_ps(l, _mm_set1_ps(0.5f)));
  const __m128d m2Lower = _mm_mul_pd(ld, _mm_add_pd(one, s));
  const __m128d m2Upper = _mm_sub_pd(_mm_add_pd(ld, s), _mm_mul_pd(ld, s));
  const __m128 m2 = _mm_cvtpd_ps(SelectPdV(lower, m2Lower, m2Upper));
  const __m128d hi = _mm_cvtps_pd(m2);
  const __m128 m1 = _mm_cvtpd_ps(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(2.0), ld), hi));
  const __m128d lo = _mm_cvtps_pd(m1);
  const __m128d w = _mm_sub_pd(hi, lo);
  // The sectors nest (h > 5 implies h > 4 ...), so selecting in order leaves each lane its own.
  __m128d offset = _mm_setzero_pd(), sign = one;
  __m128d gt[5];
  for (int i = 0; i < 5; ++i) gt[i] = _mm_cmpgt_pd(h, _mm_set1_pd(double(i + 1)));
  for (int i = 0; i < 5; ++i) {
    offset = SelectPdV(gt[i], _mm_set1_pd(kHlsSectors[i + 1].offset), offset);
    sign = SelectPdV(gt[i], _mm_set1_pd(kHlsSectors[i + 1].sign), sign);
  }
  const __m128d ramp = _mm_add_pd(lo, _mm_mul_pd(w, _mm_add_pd(offset, _mm_mul_pd(sign, h))));
  auto pick = [&](uint8_t which) { return which == 0 ? hi : which == 1 ? lo : ramp; };
  __m128d r = pick(kHlsSectors[0].r), g = pick(kHlsSectors[0].g), b = pick(kHlsSectors[0].b);
  for (int i = 0; i < 5; ++i) {
    const HlsSector& sector = kHlsSectors[i + 1];
    r = SelectPdV(gt[i], pick(sector.r), r);
    g = SelectPdV(gt[i], pick(sector.g), g);
    b = SelectPdV(gt[i], pick(sector.b), b);
  }
  const __m128d k255 = _mm_set1_pd(255.0);
  return {_mm_cvttpd_epi32(_mm_mul_pd(r, k255)), _mm_cvttpd_epi32(_mm_mul_pd(g, k255)),
          _mm_cvttpd_epi32(_mm_mul_pd(b, k255))};
}

// The colour fractions of two pixels held in F's lane order (16-bit lanes, pixel 1 from lane 4).
struct FractionPairV {
  __m128 r, g, b;
};

template <class F>
inline FractionPairV FractionsV(__m128i x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i p0 = _mm_unpacklo_epi16(x, zero), p1 = _mm_unpackhi_epi16(x, zero);
  const __m128i c01 = _mm_unpacklo_epi32(p0, p1),
                c23 = _mm_unpackhi_epi32(p0, p1);  // channel pairs
  auto channel = [&](int lane) {
    const __m128i pair = lane == 0   ? c01
                         : lane == 1 ? _mm_srli_si128(c01, 8)
                         : lane == 2 ? c23
                                     : _mm_srli_si128(c23, 8);
    return _mm_mul_ps(_mm_cvtepi32_ps(pair), _mm_set1_ps(kUnitByte));
  };
  return {channel(F::kR), channel(F::kG), channel(F::kB)};
}

// Bytes of two pixels back into F's lane order; the alpha lanes are 0.
template <class F>
inline __m128i PackRgbV(const RgbPairV& c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i r = _mm_slli_epi64(_mm_unpacklo_epi32(c.r, zero), 16 * F::kR);
  const __m128i g = _mm_slli_epi64(_mm_unpacklo_epi32(c.g, zero), 16 * F::kG);
  const __m128i b = _mm_slli_epi64(_mm_unpacklo_epi32(c.b, zero), 16 * F::kB);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

}  // namespace

#endif

// The four component modes: their vector rule is written for two pixels of 128 bits (Quarter), and
// wider registers run it on each quarter.
template <class Rule>
struct ComponentBlend : StraightBlend<Rule> {
#if PIXEL_LANES_SSE2
  template <class V, class F>
  static Reg<V> Vector(Reg<V> s, Reg<V> d, F) {
    return V::ByQuarter(s, d,
                        [](__m128i s, __m128i d) { return Rule::template Quarter<V, F>(s, d); });
  }
#endif
};

struct Hue : ComponentBlend<Hue> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, dst.s);
  }
#if PIXEL_LANES_SSE2
  // Two pixels of F's channel order in 16-bit lanes; a template of V too, so that each file's copy
  // is its own.
  template <class V, class F>
  static __m128i Quarter(__m128i s, __m128i d) {
    const FractionPairV sf = FractionsV<F>(s), df = FractionsV<F>(d);
    const HlsPairV src = RgbToHlsV<true, false>(sf.r, sf.g, sf.b);
    const HlsPairV dst = RgbToHlsV<false, true>(df.r, df.g, df.b);
    return PackRgbV<F>(HlsToRgbV(src.h, dst.l, dst.s));
  }
#endif
};

struct Saturation : ComponentBlend<Saturation> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, dst.l, src.s);
  }
#if PIXEL_LANES_SSE2
  // Two pixels of F's channel order in 16-bit lanes; a template of V too, so that each file's copy
  // is its own.
  template <class V, class F>
  static __m128i Quarter(__m128i s, __m128i d) {
    const FractionPairV sf = FractionsV<F>(s), df = FractionsV<F>(d);
    const HlsPairV src = RgbToHlsV<false, true>(sf.r, sf.g, sf.b);
    const HlsPairV dst = RgbToHlsV<true, false>(df.r, df.g, df.b);
    return PackRgbV<F>(HlsToRgbV(dst.h, dst.l, src.s));
  }
#endif
};

struct Color : ComponentBlend<Color> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, src.s);
  }
#if PIXEL_LANES_SSE2
  // Two pixels of F's channel order in 16-bit lanes; a template of V too, so that each file's copy
  // is its own.
  template <class V, class F>
  static __m128i Quarter(__m128i s, __m128i d) {
    const FractionPairV sf = FractionsV<F>(s), df = FractionsV<F>(d);
    const HlsPairV src = RgbToHlsV<true, true>(sf.r, sf.g, sf.b);
    const HlsPairV dst = RgbToHlsV<false, false>(df.r, df.g, df.b);
    return PackRgbV<F>(HlsToRgbV(src.h, dst.l, src.s));
  }
#endif
};

struct Luminance : ComponentBlend<Luminance> {
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, src.l, dst.s);
  }
#if PIXEL_LANES_SSE2
  // Two pixels of F's channel order in 16-bit lanes; a template of V too, so that each file's copy
  // is its own.
  template <class V, class F>
  static __m128i Quarter(__m128i s, __m128i d) {
    const FractionPairV sf = FractionsV<F>(s), df = FractionsV<F>(d);
    const HlsPairV src = RgbToHlsV<false, false>(sf.r, sf.g, sf.b);
    const HlsPairV dst = RgbToHlsV<true, true>(df.r, df.g, df.b);
    return PackRgbV<F>(HlsToRgbV(dst.h, src.l, dst.s));
  }
#endif
};

}  // namespace xfer
