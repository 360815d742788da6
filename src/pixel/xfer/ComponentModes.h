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

#include <cstring>
#include <limits>
#include <type_traits>

#include "pixel/common/HlsLanes.h"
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

// The lowest and highest levels m1 and m2 of the conversion back, each rounded to single precision.
struct HlsLevels {
  float m1, m2;
};
inline HlsLevels LevelsOf(float l, double s) {
  const double ld = l;
  const float m2 = float(l < 0.5f ? ld * (1.0 + s) : ld + s - ld * s);
  return {float(2.0 * ld - double(m2)), m2};
}

// The levels of a colour's own lightness and saturation depend only on its largest and smallest
// bytes mx >= mn (the fractions are increasing in the byte): entry mx (mx + 1) / 2 + mn holds
// m1's bits in its low half and m2's in its high half, worked by LevelsOf. The rows read the
// table at its fixed address (a pointer fetched per register costs more than the lookup saves);
// RunTransferLoop fills it before the first row runs.
constexpr int32_t kExtremesLevelsCount = 256 * 257 / 2;
inline int32_t ExtremesIndex(uint32_t mx, uint32_t mn) { return int32_t(mx * (mx + 1) / 2 + mn); }
extern uint64_t gExtremesLevels[kExtremesLevelsCount];
void PrepareExtremesLevels();  // once per process; later calls return at once

inline Px HlsToRgb(double h, float l, double s) {
  const HlsLevels levels = LevelsOf(l, s);
  const double lo = levels.m1, hi = levels.m2, w = hi - lo;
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

// The conversions above for several pixels at once over the lane sets of pixel/common/HlsLanes.h.
using pixel::lanes::FractionLanes;
using pixel::lanes::FractionsV;
using pixel::lanes::PackRgbL;
using pixel::lanes::PackRgbV;
using pixel::lanes::Pair;
using pixel::lanes::RgbLanes;
using pixel::lanes::SectorBytes;
using pixel::lanes::SectorPackedL;
#if defined(__AVX2__)
using pixel::lanes::Sector4;
using pixel::lanes::SectorControls;
using pixel::lanes::SectorLevels4;
using pixel::lanes::SectorWords8;
#endif
#if defined(__AVX2__)
using pixel::lanes::Four;
#endif

// The stretch of the component modes' blends (ComponentBlend::PackedStretch) at AVX2 on the 32-bit
// build is a function of its own, compiled without GCC's scheduling ahead of register allocation:
// with eight vector registers that scheduling spills more than it overlaps there (measured; on
// the 64-bit build both cost time). Nor are its loops vectorised: that would move Hue's table
// loads, meant for the integer unit, into vector inserts.
#if defined(__i386__) && defined(__AVX2__) && defined(__GNUC__) && !defined(__clang__)
#define XFER_PACKED_STRETCH \
  __attribute__((noinline, optimize("no-schedule-insns", "no-tree-loop-vectorize")))
#else
#define XFER_PACKED_STRETCH PIXEL_LANES_INLINE
#endif

template <class T>
struct HlsLanes {
  typename T::D h;
  typename T::F l;
  typename T::D s;
};

// The single-precision part of RgbToHlsL, at kN float lanes (4 in a __m128 everywhere, 8 in a
// __m256 at AVX2): the extremes, the sum (one rounding of the exact sum, as float(double + double)
// rounds it) and lightness, the hue's case and the two channels its difference takes.
template <int kN>
struct FloatOps;
template <>
struct FloatOps<4> {
  using W = __m128;
  static __m128 Max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
  static __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
  static __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
  static __m128 Sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
  static __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
  static __m128 Lt(__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); }
  static __m128 Ge(__m128 a, __m128 b) { return _mm_cmpge_ps(a, b); }
  static __m128 And(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
  static __m128 AndNot(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
  static __m128 Select(__m128 m, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(m, yes), _mm_andnot_ps(m, no));
  }
  static __m128 Set(float v) { return _mm_set1_ps(v); }
};
#if defined(__AVX2__)
template <>
struct FloatOps<8> {
  using W = __m256;
  static __m256 Max(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
  static __m256 Min(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
  static __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
  static __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
  static __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
  static __m256 Lt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static __m256 Ge(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static __m256 And(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
  static __m256 AndNot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
  static __m256 Select(__m256 m, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, m); }
  static __m256 Set(float v) { return _mm256_set1_ps(v); }
};
#endif

template <int kN>
struct HlsInputs {
  typename FloatOps<kN>::W mx, mn, sum, l, lower, minIsR, minIsG, first, second, base, den;
};

template <int kN, class W>
PIXEL_LANES_INLINE HlsInputs<kN> HlsInputsOf(W r, W g, W b) {
  using O = FloatOps<kN>;
  HlsInputs<kN> x;
  // max and min pick the same value as the comparisons (no NaN, no negative zero here).
  x.mx = O::Max(O::Max(r, g), b);
  x.mn = O::Min(O::Min(r, g), b);
  x.sum = O::Add(x.mx, x.mn);
  x.l = O::Mul(x.sum, O::Set(0.5f));
  x.lower = O::Lt(x.l, O::Set(0.5f));
  x.minIsR = O::And(O::Lt(r, g), O::Lt(r, b));
  x.minIsG = O::AndNot(x.minIsR, O::And(O::Ge(r, g), O::Lt(g, b)));
  // Widening is exact, so picking the difference's channels first gives the same doubles.
  x.first = O::Select(x.minIsR, b, O::Select(x.minIsG, r, g));
  x.second = O::Select(x.minIsR, g, O::Select(x.minIsG, b, r));
  // The hue's base and the saturation's denominator picked here too, where a selection takes
  // eight lanes: both widen exactly (2 - sum is exact for 1 <= sum <= 2, Sterbenz).
  x.base = O::Select(x.minIsR, O::Set(3.0f), O::Select(x.minIsG, O::Set(5.0f), O::Set(1.0f)));
  // Grey colours alone have d = 0, and of them black and white a denominator 0: held at the
  // smallest normal float, where no other colour's lies, the quotient is 0 for every grey, as the
  // scalar rule's, with no mask after the division.
  x.den = O::Max(O::Select(x.lower, x.sum, O::Sub(O::Set(2.0f), x.sum)),
                 O::Set(std::numeric_limits<float>::min()));
  return x;
}

// The double-precision rest, four lanes at most.
template <class T, bool kWantHue, bool kWantSaturation>
PIXEL_LANES_INLINE HlsLanes<T> HlsFromInputs(const HlsInputs<4>& x) {
  using D = typename T::D;
  const D mxd = T::ToD(x.mx), mnd = T::ToD(x.mn);
  HlsLanes<T> out;
  out.l = x.l;
  const D d = T::Sub(mxd, mnd);
  const D grey = T::Eq(d, T::Zero());
  out.h = T::Zero();
  out.s = T::Zero();
  if (kWantHue) {
    const D num = T::Sub(T::ToD(x.first), T::ToD(x.second));
    out.h = T::AndNot(grey, T::Add(T::ToD(x.base), T::Div(num, d)));
  }
  if (kWantSaturation) out.s = T::Div(d, T::ToD(x.den));
  return out;
}

template <class T, bool kWantHue, bool kWantSaturation>
PIXEL_LANES_INLINE HlsLanes<T> RgbToHlsL(__m128 r, __m128 g, __m128 b) {
  return HlsFromInputs<T, kWantHue, kWantSaturation>(HlsInputsOf<4>(r, g, b));
}

// m2 and m1 rounded to single precision where HlsToRgb rounds them.
template <class T>
PIXEL_LANES_INLINE void HlsLevelsL(__m128 l, typename T::D s, typename T::D& lo, typename T::D& hi,
                                   __m128& loF, __m128& hiF) {
  using D = typename T::D;
  const D ld = T::ToD(l);
  const D one = T::Set(1.0);
  const D m2Lower = T::Mul(ld, T::Add(one, s));
  const D m2Upper = T::Sub(T::Add(ld, s), T::Mul(ld, s));
#if defined(__AVX2__)
  if constexpr (std::is_same_v<T, Four>) {
    // The blend reads the sign bits alone: l - 1/2 is negative exactly where l < 1/2.
    hiF = _mm256_cvtpd_ps(_mm256_blendv_pd(m2Upper, m2Lower, _mm256_sub_pd(ld, T::Set(0.5))));
  } else
#endif
  {
    hiF = T::ToF(T::Select(T::Widen(_mm_cmplt_ps(l, _mm_set1_ps(0.5f))), m2Lower, m2Upper));
  }
  hi = T::ToD(hiF);
  // 2l - m2 is exact in double (both are floats of [2^-9, 2] or 0), so its rounding to single
  // precision is the single-precision difference.
  loF = _mm_sub_ps(_mm_add_ps(l, l), hiF);
  lo = T::ToD(loF);
}
template <class T>
PIXEL_LANES_INLINE void HlsLevelsL(__m128 l, typename T::D s, typename T::D& lo,
                                   typename T::D& hi) {
  __m128 loF, hiF;
  HlsLevelsL<T>(l, s, lo, hi, loF, hiF);
}

// The levels, then the sector walk.
template <class T>
PIXEL_LANES_INLINE RgbLanes HlsToRgbL(typename T::D h, __m128 l, typename T::D s) {
  typename T::D lo, hi;
  HlsLevelsL<T>(l, s, lo, hi);
  return SectorBytes<T>(h, lo, hi);
}

// The same bytes straight into a widened register of F's pixels.
template <class T, class F>
PIXEL_LANES_INLINE auto HlsToRgbPackedL(typename T::D h, __m128 l, typename T::D s) {
  typename T::D lo, hi;
  HlsLevelsL<T>(l, s, lo, hi);
  return SectorPackedL<T, F>(h, lo, hi);
}

// The table index of each pixel held as 32 bits of bytes in F's order (ExtremesIndex of its
// largest and smallest colour bytes), in the pixel's 32-bit lane.
template <class F>
PIXEL_LANES_INLINE __m128i ExtremesIndexV(__m128i words) {
  const __m128i alpha = _mm_set1_epi32(int(0xFFu << (8 * F::kA)));
  // The alpha byte made 0 for the largest and 255 for the smallest; two steps fold each word's
  // four bytes into its lowest.
  __m128i mx = _mm_andnot_si128(alpha, words), mn = _mm_or_si128(alpha, words);
  mx = _mm_max_epu8(mx, _mm_srli_epi32(mx, 8));
  mn = _mm_min_epu8(mn, _mm_srli_epi32(mn, 8));
  mx = _mm_max_epu8(mx, _mm_srli_epi32(mx, 16));
  mn = _mm_min_epu8(mn, _mm_srli_epi32(mn, 16));
  const __m128i low = _mm_set1_epi32(0xFF);
  mx = _mm_and_si128(mx, low);
  mn = _mm_and_si128(mn, low);
  // mx (mx + 1) is at most 65280: the 16-bit product is exact.
  const __m128i triangle =
      _mm_srli_epi32(_mm_mullo_epi16(mx, _mm_add_epi32(mx, _mm_set1_epi32(1))), 1);
  return _mm_add_epi32(triangle, mn);
}

#if defined(__AVX2__)
// ExtremesIndexV of eight pixels' words.
template <class F>
PIXEL_LANES_INLINE __m256i ExtremesIndex8(__m256i words) {
  const __m256i alpha = _mm256_set1_epi32(int(0xFFu << (8 * F::kA)));
  __m256i mx = _mm256_andnot_si256(alpha, words), mn = _mm256_or_si256(alpha, words);
  mx = _mm256_max_epu8(mx, _mm256_srli_epi32(mx, 8));
  mn = _mm256_min_epu8(mn, _mm256_srli_epi32(mn, 8));
  mx = _mm256_max_epu8(mx, _mm256_srli_epi32(mx, 16));
  mn = _mm256_min_epu8(mn, _mm256_srli_epi32(mn, 16));
  const __m256i low = _mm256_set1_epi32(0xFF);
  mx = _mm256_and_si256(mx, low);
  mn = _mm256_and_si256(mn, low);
  const __m256i triangle =
      _mm256_srli_epi32(_mm256_mullo_epi16(mx, _mm256_add_epi32(mx, _mm256_set1_epi32(1))), 1);
  return _mm256_add_epi32(triangle, mn);
}
#endif

// The table indexes of two pixels in 16-bit lanes and, at AVX2, of four.
template <class F>
PIXEL_LANES_INLINE __m128i ExtremesIndexL(__m128i x) {
  return ExtremesIndexV<F>(_mm_packus_epi16(x, x));
}
#if defined(__AVX2__)
template <class F>
PIXEL_LANES_INLINE __m128i ExtremesIndexL(__m256i x) {
  const __m256i packed = _mm256_packus_epi16(x, x);  // pixels 0, 1 | 0, 1 | 2, 3 | 2, 3
  return ExtremesIndexV<F>(
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
}
#endif

// Entries of the table by T's indexes, one load each (a gather was slower on the processor
// measured), and m1 and m2 from them. Tables of the saturation and the lightness alone were tried
// for the other modes and lost: their lookups cost more than the arithmetic they replace.
template <class T>
struct ExtremesLoads;

template <>
struct ExtremesLoads<Pair> {
  static PIXEL_LANES_INLINE __m128i Load64(const uint64_t* table, __m128i index) {
    return _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + _mm_cvtsi128_si32(index))),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + _mm_extract_epi16(index, 2))));
  }
  // m1 and m2 from entries of gExtremesLevels.
  static PIXEL_LANES_INLINE void Levels(__m128i entries, __m128d& lo, __m128d& hi, __m128& loF,
                                        __m128& hiF) {
    const __m128 levels = _mm_castsi128_ps(_mm_shuffle_epi32(entries, _MM_SHUFFLE(3, 1, 2, 0)));
    loF = levels;
    hiF = _mm_movehl_ps(levels, levels);
    lo = _mm_cvtps_pd(loF);
    hi = _mm_cvtps_pd(hiF);
  }
};

#if defined(__AVX2__)
template <>
struct ExtremesLoads<Four> {
  // The lane a template constant: the extraction takes only a constant, which a lambda's
  // argument is only once inlined (not at every optimisation level of every compiler).
  template <int I>
  static PIXEL_LANES_INLINE __m128i At(const uint64_t* table, __m128i index) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + _mm_extract_epi32(index, I)));
  }
  static PIXEL_LANES_INLINE __m256i Load64(const uint64_t* table, __m128i index) {
    return _mm256_setr_m128i(_mm_unpacklo_epi64(At<0>(table, index), At<1>(table, index)),
                             _mm_unpacklo_epi64(At<2>(table, index), At<3>(table, index)));
  }
  static PIXEL_LANES_INLINE void Levels(__m256i entries, __m256d& lo, __m256d& hi, __m128& loF,
                                        __m128& hiF) {
    const __m256 levels = _mm256_castsi256_ps(
        _mm256_permutevar8x32_epi32(entries, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    loF = _mm256_castps256_ps128(levels);
    hiF = _mm256_extractf128_ps(levels, 1);
    lo = _mm256_cvtps_pd(loF);
    hi = _mm256_cvtps_pd(hiF);
  }
};
#endif

// m1 and m2 of the own lightness and saturation of the pixels of x (16-bit lanes in F's order),
// from the table.
template <class T, class F, class R>
PIXEL_LANES_INLINE void ExtremesLevelsL(R x, typename T::D& lo, typename T::D& hi) {
  __m128 loF, hiF;
  ExtremesLoads<T>::Levels(ExtremesLoads<T>::Load64(gExtremesLevels, ExtremesIndexL<F>(x)), lo, hi,
                           loF, hiF);
}

// The pixels' 32-bit words (bytes in F's order) of two pixels in 16-bit lanes and, at AVX2, of
// four, in their lanes' order.
PIXEL_LANES_INLINE __m128i WordsL(__m128i x) { return _mm_packus_epi16(x, x); }

// The single-precision part of four pixels' words in F's order at once, and the part of the
// last two in the first lanes, where the pair's lane set reads it.
template <class F>
PIXEL_LANES_INLINE HlsInputs<4> PackedInputs(__m128i w) {
  auto channel = [&](int at) PIXEL_LANES_INLINE_LAMBDA {
    const __m128i bytes = _mm_and_si128(_mm_srli_epi32(w, 8 * at), _mm_set1_epi32(0xFF));
    return _mm_mul_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(pixel::lanes::kHlsUnitByte));
  };
  return HlsInputsOf<4>(channel(F::kR), channel(F::kG), channel(F::kB));
}

PIXEL_LANES_INLINE HlsInputs<4> UpperPairOf(const HlsInputs<4>& x) {
  auto upper = [](__m128 v) PIXEL_LANES_INLINE_LAMBDA { return _mm_movehl_ps(v, v); };
  return {upper(x.mx),     upper(x.mn),     upper(x.sum),    upper(x.l),
          upper(x.lower),  upper(x.minIsR), upper(x.minIsG), upper(x.first),
          upper(x.second), upper(x.base),   upper(x.den)};
}
#if defined(__AVX2__)
PIXEL_LANES_INLINE __m128i WordsL(__m256i x) {
  const __m256i packed = _mm256_packus_epi16(x, x);  // pixels 0, 1 | 0, 1 | 2, 3 | 2, 3
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
}

// The single-precision part of eight pixels' words in F's order at once, and its halves. With
// kShuffle each channel's bytes come by one byte shuffle in place of a shift and a mask: faster
// where the row's other work leaves the shuffle unit room (measured, not for Hue, whose table
// index and levels already shuffle).
template <class F, bool kShuffle = false>
PIXEL_LANES_INLINE HlsInputs<8> PackedInputs(__m256i w) {
  auto channel = [&](int at) PIXEL_LANES_INLINE_LAMBDA {
    const char z = char(0x80);
    const __m256i bytes =
        kShuffle
            ? _mm256_shuffle_epi8(
                  w, _mm256_setr_epi8(char(at), z, z, z, char(4 + at), z, z, z, char(8 + at), z, z,
                                      z, char(12 + at), z, z, z, char(at), z, z, z, char(4 + at), z,
                                      z, z, char(8 + at), z, z, z, char(12 + at), z, z, z))
            : _mm256_and_si256(_mm256_srli_epi32(w, 8 * at), _mm256_set1_epi32(0xFF));
    return _mm256_mul_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(pixel::lanes::kHlsUnitByte));
  };
  return HlsInputsOf<8>(channel(F::kR), channel(F::kG), channel(F::kB));
}

template <int kHalf>
PIXEL_LANES_INLINE HlsInputs<4> HalfOf(const HlsInputs<8>& x) {
  auto half = [](__m256 v) PIXEL_LANES_INLINE_LAMBDA {
    return kHalf == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
  };
  return {half(x.mx),     half(x.mn),     half(x.sum),    half(x.l),
          half(x.lower),  half(x.minIsR), half(x.minIsG), half(x.first),
          half(x.second), half(x.base),   half(x.den)};
}
#endif

// What the sector walk takes: the hue and the levels m1 and m2, widened.
template <class T>
struct HueLevels {
  typename T::D h, lo, hi;
  __m128 loF, hiF;  // lo and hi as they are held, in single precision
};

PIXEL_LANES_INLINE void StoreD(double* p, __m128d v) { _mm_storeu_pd(p, v); }
PIXEL_LANES_INLINE void LoadD(const double* p, __m128d& v) { v = _mm_loadu_pd(p); }
#if defined(__AVX2__)
PIXEL_LANES_INLINE void StoreD(double* p, __m256d v) { _mm256_storeu_pd(p, v); }
PIXEL_LANES_INLINE void LoadD(const double* p, __m256d& v) { v = _mm256_loadu_pd(p); }
#endif

#if defined(__AVX2__)
// The sector walk's sector of eight hues from the single-precision part of their colours: with
// q = num / d in [-1, 1] and h = base + q, the sector is base - 1, one more where q > 0
// (first > second) and one less where q = -1 (second = mx and first = mn), at least 0 (grey
// lanes, whose hue is 0, come to 0). The conversion's quotients lie at least 1/255 from 0 and
// from -1, so h is then beyond the sector's ends as rounded (XferExhaustive checks every
// colour).
PIXEL_LANES_INLINE __m256i HueSectorOf(const HlsInputs<8>& x) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 up = _mm256_and_ps(_mm256_cmp_ps(x.first, x.second, _CMP_GT_OQ), one);
  const __m256 down = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(x.second, x.mx, _CMP_EQ_OQ),
                                                  _mm256_cmp_ps(x.first, x.mn, _CMP_EQ_OQ)),
                                    one);
  const __m256 k = _mm256_max_ps(_mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(x.base, one), up), down),
                                 _mm256_setzero_ps());
  return _mm256_cvttps_epi32(k);
}

// The ramp's t of the sector walk, offset + sign x h, as |h - c| with c the even whole number
// nearest h: in every sector offset + sign x h is h - c exactly or its negation (the subtraction
// is exact there, Sterbenz), where c is k in the even sectors and k + 1 in the odd ones, and c is
// also the even number nearest h (at a tie both give |h - c| = 1). Worked as 2 |h/2 - round(h/2)|,
// each step exact, so that no sector's offset and sign need widening (XferExhaustive compares
// every colour's).
PIXEL_LANES_INLINE __m256d RampOfHue(__m256d h) {
  const __m256d half = _mm256_mul_pd(h, _mm256_set1_pd(0.5));
  const __m256d e =
      _mm256_sub_pd(half, _mm256_round_pd(half, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), e);
  return _mm256_add_pd(magnitude, magnitude);
}
#endif

// The SSE2 pair's names, which the exhaustive tests call.
using HlsPairV = HlsLanes<Pair>;
using RgbPairV = RgbLanes;
template <bool kWantHue, bool kWantSaturation>
inline HlsPairV RgbToHlsV(__m128 r, __m128 g, __m128 b) {
  return RgbToHlsL<Pair, kWantHue, kWantSaturation>(r, g, b);
}
inline RgbPairV HlsToRgbV(__m128d h, __m128 l, __m128d s) { return HlsToRgbL<Pair>(h, l, s); }

}  // namespace

#endif

// The four component modes: their vector rule is written once over a lane set and the register
// of widened pixels it reads (Rule::Lanes): two pixels of 128 bits at SSE2, four of 256 at AVX2
// and above (AVX-512 runs each half).
template <class Rule>
struct ComponentBlend : StraightBlend<Rule> {
  static constexpr bool kPackedBlend = true;
#if PIXEL_LANES_SSE2
  // T's pixels of F's channel order in 16-bit lanes of R, through the rule's Components.
  template <class T, class F>
  static PIXEL_LANES_INLINE auto Components(const HlsInputs<4>& s, const HlsInputs<4>& d,
                                            __m128i dWords) {
    const HueLevels<T> x = Rule::template Levels<T, F>(s, d, dWords);
    return SectorPackedL<T, F>(x.h, x.lo, x.hi, x.loF, x.hiF);
  }

  template <class T, class F, class R>
  static PIXEL_LANES_INLINE R Lanes(R s, R d) {
    const FractionLanes sf = FractionsV<F>(s), df = FractionsV<F>(d);
    return Rule::template Components<T, F>(HlsInputsOf<4>(sf.r, sf.g, sf.b),
                                           HlsInputsOf<4>(df.r, df.g, df.b), WordsL(d));
  }

  // The blends of a stretch of count pixels (whole registers of V's pixels as they are stored,
  // the source in S's order, the destination in F's) into out in F's order, skipping the
  // registers whose source alpha bytes are all skip: at SSE2 each register's as the two halves
  // V::Lo8 and V::Hi8 widen (pixels 0, 1 and 2, 3), at AVX2 as 32-bit words in the pixels' order
  // (alpha bytes 0, and 0 throughout for a skipped register), which the steps read as they need
  // them, widened or in channel planes. The single-precision part of a register's four (SSE2) or
  // eight (AVX2) pixels is worked at once, the rest two or four at a time. The hue and the
  // levels, with the divisions, and the sector walk are loops of their own: one step of both is
  // a chain longer than the processor overlaps with the next. At AVX2 the eight pixels are worked
  // in the order they are stored, pixels 0 to 3 and 4 to 7 as halves: a permutation ahead of the
  // first loop would lengthen its chain.
  // Pixels at most. Twice as many on the 32-bit build, whose Hue then takes 0.15 to 0.2 ms less
  // of a 1080p frame at AVX2 (the other modes about the same); on the 64-bit build Hue loses as
  // much (measured).
  static constexpr int32_t kStretch = sizeof(void*) == 4 ? 128 : 64;
  template <class V, class S, class F>
  static XFER_PACKED_STRETCH void PackedStretch(const uint8_t* s, const uint8_t* d, int32_t count,
                                                Reg<V> skip, uint8_t* out) {
    const Reg<V> srcAlphaBytes = V::Set32(0xFFu << (8 * S::kA));
    if constexpr (V::kPixels == 4) {
      double levels[3 * kStretch];
      for (int32_t i = 0; i < count; i += 4) {
        const Reg<V> sw = V::Load(s + 4 * i);
        if (V::Equal(V::And(sw, srcAlphaBytes), skip)) continue;
        const Reg<V> dw = V::Load(d + 4 * i);
        const HlsInputs<4> si = PackedInputs<S>(sw), di = PackedInputs<F>(dw);
        const HueLevels<Pair> x0 = Rule::template Levels<Pair, F>(si, di, dw);
        const HueLevels<Pair> x1 =
            Rule::template Levels<Pair, F>(UpperPairOf(si), UpperPairOf(di), _mm_srli_si128(dw, 8));
        double* at = levels + 3 * i;
        StoreD(at, x0.h), StoreD(at + 2, x1.h), StoreD(at + 4, x0.lo), StoreD(at + 6, x1.lo);
        StoreD(at + 8, x0.hi), StoreD(at + 10, x1.hi);
      }
      for (int32_t i = 0; i < count; i += 4) {
        if (V::Equal(V::And(V::Load(s + 4 * i), srcAlphaBytes), skip)) continue;
        const double* at = levels + 3 * i;
        HueLevels<Pair> x0, x1;
        LoadD(at, x0.h), LoadD(at + 2, x1.h), LoadD(at + 4, x0.lo), LoadD(at + 6, x1.lo);
        LoadD(at + 8, x0.hi), LoadD(at + 10, x1.hi);
        V::Store(out + 8 * i, SectorPackedL<Pair, F>(x0.h, x0.lo, x0.hi));
        V::Store(out + 8 * i + 16, SectorPackedL<Pair, F>(x1.h, x1.lo, x1.hi));
      }
    }
#if defined(__AVX2__)
    if constexpr (V::kPixels == 8) {
      // The hues, whose ramps' t the second loop works: the first loop's chain through the
      // division is the longer one, and the work after it is better taken off.
      double hues[kStretch];
      int32_t sectors[kStretch];
      float levels[2 * kStretch];
      if constexpr (kLightnessFirst) {
        LightnessFirst<V, S, F>(s, d, count, skip, hues, sectors, levels);
      } else {
        for (int32_t i = 0; i < count; i += 8) {
          const Reg<V> sw = V::Load(s + 4 * i);
          if (V::Equal(V::And(sw, srcAlphaBytes), skip)) continue;
          const __m256i dw = V::Load(d + 4 * i);
          constexpr bool kShuffle = !Rule::kLevelsOfDestination;
          const HlsInputs<8> si = PackedInputs<S, kShuffle>(sw), di = PackedInputs<F, kShuffle>(dw);
          HueLevels<Four> x0, x1;
          if constexpr (Rule::kLevelsOfDestination) {
            // The levels of all eight pixels from the table at once.
            x0.h = HlsFromInputs<Four, true, false>(HalfOf<0>(si)).h;
            x1.h = HlsFromInputs<Four, true, false>(HalfOf<1>(si)).h;
            int32_t index[8];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(index), ExtremesIndex8<F>(dw));
            // Each entry split by the integer unit, which the vector work leaves idle, into the
            // places the other modes store their levels at, so that the next loop reads them alike.
            float* at = levels + 2 * i;
            if constexpr (sizeof(void*) == 4) {
              // Without 64-bit integer registers the halves are loaded apart: a whole entry goes
              // through vector registers, whose extractions cost more than the loads.
              const uint32_t* table = reinterpret_cast<const uint32_t*>(gExtremesLevels);
              for (int j = 0; j < 8; ++j) {
                std::memcpy(at + j, table + 2 * index[j], 4);
                std::memcpy(at + 8 + j, table + 2 * index[j] + 1, 4);
              }
            } else {
              for (int j = 0; j < 8; ++j) {
                const uint64_t entry = gExtremesLevels[index[j]];
                const uint32_t m1 = uint32_t(entry), m2 = uint32_t(entry >> 32);
                std::memcpy(at + j, &m1, 4);
                std::memcpy(at + 8 + j, &m2, 4);
              }
            }
          } else {
            x0 = Rule::template Levels<Four, F>(HalfOf<0>(si), HalfOf<0>(di),
                                                _mm256_castsi256_si128(dw));
            x1 = Rule::template Levels<Four, F>(HalfOf<1>(si), HalfOf<1>(di),
                                                _mm256_extracti128_si256(dw, 1));
          }
          StoreD(hues + i, x0.h), StoreD(hues + i + 4, x1.h);
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(sectors + i),
                              HueSectorOf(Rule::kHueOfSource ? si : di));
          // The levels kept in single precision, as they are held.
          if constexpr (!Rule::kLevelsOfDestination) {
            float* at = levels + 2 * i;
            _mm_storeu_ps(at, x0.loF), _mm_storeu_ps(at + 4, x1.loF);
            _mm_storeu_ps(at + 8, x0.hiF), _mm_storeu_ps(at + 12, x1.hiF);
          }
        }
      }
      const __m256i controls = SectorControls<F>();
      for (int32_t i = 0; i < count; i += 8) {
        if (V::Equal(V::And(V::Load(s + 4 * i), srcAlphaBytes), skip)) {
          // Defined bytes for the steps that mix two registers at once, which read them.
          V::Store(out + 4 * i, V::Zero());
          continue;
        }
        const float* at = levels + 2 * i;
        const __m256i control = _mm256_add_epi32(
            _mm256_permutevar8x32_epi32(
                controls, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sectors + i))),
            _mm256_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0, 0x04040404, 0x08080808,
                              0x0C0C0C0C));
        __m256d h0, h1;
        LoadD(hues + i, h0), LoadD(hues + i + 4, h1);
        // The levels in single precision as they are held, pixels 0 to 7, and widened by halves.
        const __m256 loF = _mm256_loadu_ps(at), hiF = _mm256_loadu_ps(at + 8);
        const __m256d lo0 = _mm256_cvtps_pd(_mm_loadu_ps(at)),
                      lo1 = _mm256_cvtps_pd(_mm_loadu_ps(at + 4));
        const __m256d hi0 = _mm256_cvtps_pd(_mm_loadu_ps(at + 8)),
                      hi1 = _mm256_cvtps_pd(_mm_loadu_ps(at + 12));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + 4 * i),
            SectorWords8(RampOfHue(h0), lo0, hi0, RampOfHue(h1), lo1, hi1, loF, hiF, control));
      }
    }
#endif
  }

#if defined(__AVX2__)
  // Where the source gives the lightness alone (Luminance), the 32-bit build works the first
  // loop of PackedStretch as two: the sources' lightness, then the destinations' hue, saturation
  // and sector and the levels. With eight vector registers the one loop carries the source's part
  // through the destination's; the two loops take 0.2 to 0.3 ms less of a 1080p frame (measured;
  // the other modes' sources give a hue or a saturation, whose divisions the one loop overlaps
  // better).
  static constexpr bool kLightnessOfSource = false;
  static constexpr bool kLightnessFirst = Rule::kLightnessOfSource && sizeof(void*) == 4;
  template <class V, class S, class F>
  static PIXEL_LANES_INLINE void LightnessFirst(const uint8_t* s, const uint8_t* d, int32_t count,
                                                Reg<V> skip, double* hues, int32_t* sectors,
                                                float* levels) {
    const Reg<V> srcAlphaBytes = V::Set32(0xFFu << (8 * S::kA));
    float lightness[kStretch];
    for (int32_t i = 0; i < count; i += 8) {
      const Reg<V> sw = V::Load(s + 4 * i);
      if (V::Equal(V::And(sw, srcAlphaBytes), skip)) continue;
      _mm256_storeu_ps(lightness + i, PackedInputs<S, true>(sw).l);
    }
    for (int32_t i = 0; i < count; i += 8) {
      if (V::Equal(V::And(V::Load(s + 4 * i), srcAlphaBytes), skip)) continue;
      const HlsInputs<8> di = PackedInputs<F, true>(V::Load(d + 4 * i));
      const HlsLanes<Four> x0 = HlsFromInputs<Four, true, true>(HalfOf<0>(di));
      const HlsLanes<Four> x1 = HlsFromInputs<Four, true, true>(HalfOf<1>(di));
      StoreD(hues + i, x0.h), StoreD(hues + i + 4, x1.h);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sectors + i), HueSectorOf(di));
      __m256d lo, hi;
      __m128 lo0, hi0, lo1, hi1;
      HlsLevelsL<Four>(_mm_loadu_ps(lightness + i), x0.s, lo, hi, lo0, hi0);
      HlsLevelsL<Four>(_mm_loadu_ps(lightness + i + 4), x1.s, lo, hi, lo1, hi1);
      float* at = levels + 2 * i;
      _mm_storeu_ps(at, lo0), _mm_storeu_ps(at + 4, lo1);
      _mm_storeu_ps(at + 8, hi0), _mm_storeu_ps(at + 12, hi1);
    }
  }
#endif

  template <class V, class F>
  static PIXEL_LANES_INLINE Reg<V> Vector(Reg<V> s, Reg<V> d, F) {
    if constexpr (V::kPixels == 4) {
      return V::ByQuarter(s, d, [](__m128i s, __m128i d) PIXEL_LANES_INLINE_LAMBDA {
        return Rule::template Lanes<Pair, F>(s, d);
      });
#if defined(__AVX2__)
    } else if constexpr (V::kPixels == 8) {
      return Rule::template Lanes<Four, F>(s, d);
#if defined(__AVX512F__) && defined(__AVX512BW__)
    } else {
      const __m256i lo =
          Rule::template Lanes<Four, F>(_mm512_castsi512_si256(s), _mm512_castsi512_si256(d));
      const __m256i hi = Rule::template Lanes<Four, F>(_mm512_extracti64x4_epi64(s, 1),
                                                       _mm512_extracti64x4_epi64(d, 1));
      return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
#endif
#endif
    }
  }
#endif
};

struct Hue : ComponentBlend<Hue> {
  static constexpr bool kLevelsOfDestination = true;
  static constexpr bool kHueOfSource = true;
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, dst.s);
  }
#if PIXEL_LANES_SSE2
  // The single-precision parts of T's source and destination pixels and the destination's
  // words in F's order; the destination gives lightness and saturation alone, so its levels come
  // from the table.
  template <class T, class F>
  static PIXEL_LANES_INLINE HueLevels<T> Levels(const HlsInputs<4>& s, const HlsInputs<4>&,
                                                __m128i dWords) {
    HueLevels<T> out;
    out.h = HlsFromInputs<T, true, false>(s).h;
    ExtremesLoads<T>::Levels(ExtremesLoads<T>::Load64(gExtremesLevels, ExtremesIndexV<F>(dWords)),
                             out.lo, out.hi, out.loF, out.hiF);
    return out;
  }
#endif
};

struct Saturation : ComponentBlend<Saturation> {
  static constexpr bool kLevelsOfDestination = false;
  static constexpr bool kHueOfSource = false;
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, dst.l, src.s);
  }
#if PIXEL_LANES_SSE2
  // The single-precision parts of T's source and destination pixels (see Hue).
  template <class T, class F>
  static PIXEL_LANES_INLINE HueLevels<T> Levels(const HlsInputs<4>& s, const HlsInputs<4>& d,
                                                __m128i) {
    const HlsLanes<T> src = HlsFromInputs<T, false, true>(s);
    const HlsLanes<T> dst = HlsFromInputs<T, true, false>(d);
    HueLevels<T> out;
    out.h = dst.h;
    HlsLevelsL<T>(dst.l, src.s, out.lo, out.hi, out.loF, out.hiF);
    return out;
  }
#endif
};

struct Color : ComponentBlend<Color> {
  static constexpr bool kLevelsOfDestination = false;
  static constexpr bool kHueOfSource = true;
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<true, true>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<false, false>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(src.h, dst.l, src.s);
  }
#if PIXEL_LANES_SSE2
  // The single-precision parts of T's source and destination pixels (see Hue).
  template <class T, class F>
  static PIXEL_LANES_INLINE HueLevels<T> Levels(const HlsInputs<4>& s, const HlsInputs<4>& d,
                                                __m128i) {
    const HlsLanes<T> src = HlsFromInputs<T, true, true>(s);
    const HlsLanes<T> dst = HlsFromInputs<T, false, false>(d);
    HueLevels<T> out;
    out.h = src.h;
    HlsLevelsL<T>(dst.l, src.s, out.lo, out.hi, out.loF, out.hiF);
    return out;
  }
#endif
};

struct Luminance : ComponentBlend<Luminance> {
  static constexpr bool kLevelsOfDestination = false;
  static constexpr bool kHueOfSource = false;
  static constexpr bool kLightnessOfSource = true;
  static Px Blend(const Px& s, const Px& d) {
    const Hls src = RgbToHls<false, false>(Fraction(s.r), Fraction(s.g), Fraction(s.b));
    const Hls dst = RgbToHls<true, true>(Fraction(d.r), Fraction(d.g), Fraction(d.b));
    return HlsToRgb(dst.h, src.l, dst.s);
  }
#if PIXEL_LANES_SSE2
  // The single-precision parts of T's source and destination pixels (see Hue).
  template <class T, class F>
  static PIXEL_LANES_INLINE HueLevels<T> Levels(const HlsInputs<4>& s, const HlsInputs<4>& d,
                                                __m128i) {
    const HlsLanes<T> src = HlsFromInputs<T, false, false>(s);
    const HlsLanes<T> dst = HlsFromInputs<T, true, true>(d);
    HueLevels<T> out;
    out.h = dst.h;
    HlsLevelsL<T>(src.l, dst.s, out.lo, out.hi, out.loF, out.hiF);
    return out;
  }
#endif
};

}  // namespace xfer
