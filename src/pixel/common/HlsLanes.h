// The lane sets of the HLS conversions' vector forms (the compositor's component modes and the
// brush's HLS modes), their way in from widened pixels and out again, and the hexcone's sector
// walk back to bytes they share. A conversion is written once over a lane set T: Pair (two
// pixels: singles in lanes 0 and 1 of a __m128, doubles in a __m128d) everywhere, Four (four
// singles in a __m128, doubles in a __m256d) where the including file is compiled for AVX2. Each
// operation is the same IEEE operation in the same precision as the scalar one it stands for, so
// the bytes are the scalar's; branches become masks, and lanes a mask discards may hold NaN from
// a division by zero.
//
// Everything here has internal linkage (see Lanes.h).
#pragma once

#include "pixel/common/Lanes.h"

#if PIXEL_LANES_SSE2
#include <type_traits>

namespace pixel {
namespace lanes {
namespace {

// The float nearest 1/255, just above it: trunc(byte x u x 255) gives the byte back.
constexpr float kHlsUnitByte = 1.0f / 255.0f;

struct Pair {
  using F = __m128;
  using D = __m128d;
  using I = __m128i;  // 32-bit results in the first lanes
  static D ToD(F x) { return _mm_cvtps_pd(x); }
  static F ToF(D x) { return _mm_cvtpd_ps(x); }
  static D Widen(F mask) { return _mm_castps_pd(_mm_unpacklo_ps(mask, mask)); }
  static D Set(double v) { return _mm_set1_pd(v); }
  static D Zero() { return _mm_setzero_pd(); }
  static D Add(D a, D b) { return _mm_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D Div(D a, D b) { return _mm_div_pd(a, b); }
  static D Eq(D a, D b) { return _mm_cmpeq_pd(a, b); }
  static D Gt(D a, D b) { return _mm_cmpgt_pd(a, b); }
  static D Lt(D a, D b) { return _mm_cmplt_pd(a, b); }
  static D AndNot(D mask, D x) { return _mm_andnot_pd(mask, x); }
  static D Select(D mask, D yes, D no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
  }
  static I Trunc(D x) { return _mm_cvttpd_epi32(x); }
};

#if defined(__AVX2__)
struct Four {
  using F = __m128;
  using D = __m256d;
  using I = __m128i;
  static D ToD(F x) { return _mm256_cvtps_pd(x); }
  static F ToF(D x) { return _mm256_cvtpd_ps(x); }
  static D Widen(F mask) {
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(mask)));
  }
  static D Set(double v) { return _mm256_set1_pd(v); }
  static D Zero() { return _mm256_setzero_pd(); }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D Div(D a, D b) { return _mm256_div_pd(a, b); }
  static D Eq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static D Gt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static D Lt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static D AndNot(D mask, D x) { return _mm256_andnot_pd(mask, x); }
  static D Select(D mask, D yes, D no) { return _mm256_blendv_pd(no, yes, mask); }
  static I Trunc(D x) { return _mm256_cvttpd_epi32(x); }
};
#endif

// The pixels' bytes of one channel, as 32-bit integers in the first lanes.
struct RgbLanes {
  __m128i r, g, b;
};

// The hexcone's way back from hue h (sixths of a turn) between the lowest and highest levels lo
// and hi: sector i covers (i, i + 1], sector 0 also 0; in each, every channel is hi, lo or the
// ramp lo + (hi - lo) t with t = offset + sign x h (h, 2 - h, h - 2, 4 - h, h - 4, 6 - h), and the
// bytes are the channels x 255 truncated. The sectors nest (h > 5 implies h > 4 ...), so
// selecting from the first sector up leaves each lane its own.
template <class T>
PIXEL_LANES_INLINE RgbLanes SectorBytes(typename T::D h, typename T::D lo, typename T::D hi) {
  using D = typename T::D;
  const D one = T::Set(1.0);
  const D w = T::Sub(hi, lo);
  const D gt1 = T::Gt(h, one), gt2 = T::Gt(h, T::Set(2.0)), gt3 = T::Gt(h, T::Set(3.0)),
          gt4 = T::Gt(h, T::Set(4.0)), gt5 = T::Gt(h, T::Set(5.0));
  auto bySector = [&](D v0, D v1, D v2, D v3, D v4, D v5) PIXEL_LANES_INLINE_LAMBDA {
    return T::Select(
        gt5, v5,
        T::Select(gt4, v4, T::Select(gt3, v3, T::Select(gt2, v2, T::Select(gt1, v1, v0)))));
  };
  const D plus = one, minus = T::Set(-1.0);
  const D offset =
      bySector(T::Zero(), T::Set(2.0), T::Set(-2.0), T::Set(4.0), T::Set(-4.0), T::Set(6.0));
  const D sign = bySector(plus, minus, plus, minus, plus, minus);
  const D ramp = T::Add(lo, T::Mul(w, T::Add(offset, T::Mul(sign, h))));
  const D k255 = T::Set(255.0);
  const D r = bySector(hi, ramp, lo, lo, ramp, hi);
  const D g = bySector(ramp, hi, hi, ramp, lo, lo);
  const D b = bySector(lo, lo, ramp, hi, hi, ramp);
  return {T::Trunc(T::Mul(r, k255)), T::Trunc(T::Mul(g, k255)), T::Trunc(T::Mul(b, k255))};
}

// The colour fractions of the pixels, 32-bit lanes in pixel order.
struct FractionLanes {
  __m128 r, g, b;
};

// Two pixels held in F's lane order (16-bit lanes, pixel 1 from lane 4).
template <class F>
PIXEL_LANES_INLINE FractionLanes FractionsV(__m128i x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i p0 = _mm_unpacklo_epi16(x, zero), p1 = _mm_unpackhi_epi16(x, zero);
  const __m128i c01 = _mm_unpacklo_epi32(p0, p1),
                c23 = _mm_unpackhi_epi32(p0, p1);  // channel pairs
  auto channel = [&](int lane) {
    const __m128i pair = lane == 0   ? c01
                         : lane == 1 ? _mm_srli_si128(c01, 8)
                         : lane == 2 ? c23
                                     : _mm_srli_si128(c23, 8);
    return _mm_mul_ps(_mm_cvtepi32_ps(pair), _mm_set1_ps(kHlsUnitByte));
  };
  return {channel(F::kR), channel(F::kG), channel(F::kB)};
}

// Bytes of two pixels back into F's lane order; the alpha lanes are 0.
template <class F>
PIXEL_LANES_INLINE __m128i PackRgbV(const RgbLanes& c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i r = _mm_slli_epi64(_mm_unpacklo_epi32(c.r, zero), 16 * F::kR);
  const __m128i g = _mm_slli_epi64(_mm_unpacklo_epi32(c.g, zero), 16 * F::kG);
  const __m128i b = _mm_slli_epi64(_mm_unpacklo_epi32(c.b, zero), 16 * F::kB);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

#if defined(__AVX2__)
// Four pixels held in F's lane order in 16-bit lanes of a __m256i (two in each half), and back.
template <class F>
PIXEL_LANES_INLINE FractionLanes FractionsV(__m256i x) {
  auto channel = [&](int lane) PIXEL_LANES_INLINE_LAMBDA {
    const char z = char(0x80), a = char(2 * lane), b = char(2 * lane + 1);
    // The channel of a half's two pixels into its first two 32-bit lanes, then the halves' first
    // 64 bits side by side.
    const __m256i picked = _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(a, b, z, z, char(a + 8), char(b + 8), z, z, z, z, z, z, z, z, z, z, a,
                            b, z, z, char(a + 8), char(b + 8), z, z, z, z, z, z, z, z, z, z));
    const __m128i four =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(picked, _MM_SHUFFLE(3, 1, 2, 0)));
    return _mm_mul_ps(_mm_cvtepi32_ps(four), _mm_set1_ps(kHlsUnitByte));
  };
  return {channel(F::kR), channel(F::kG), channel(F::kB)};
}

template <class F>
PIXEL_LANES_INLINE __m256i PackRgbV4(const RgbLanes& c) {
  const __m256i r = _mm256_slli_epi64(_mm256_cvtepu32_epi64(c.r), 16 * F::kR);
  const __m256i g = _mm256_slli_epi64(_mm256_cvtepu32_epi64(c.g), 16 * F::kG);
  const __m256i b = _mm256_slli_epi64(_mm256_cvtepu32_epi64(c.b), 16 * F::kB);
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}
#endif

#if defined(__AVX2__)
// SectorBytes of four pixels packed straight into F's 16-bit lanes (alpha lanes 0), with fewer
// selections: the sector k = min(max(ceil(h) - 1, 0), 5) is the count of h > 1 .. h > 5 (NaN
// gives 0 either way); e = h - k is exact (k <= h <= k + 1 <= 2k, Sterbenz, or k = 0), so the
// ramp's t is 0 + e in the even sectors, as (-k) + h rounds, and 1 - e in the odd ones, the same
// real number as (k + 1) - h and so the same rounding. The bytes of hi, lo and the ramp then go
// to their channels by a byte shuffle looked up by sector.
// What SectorPacked4 takes from the hue alone: the ramp's t and the byte shuffle.
struct Sector4 {
  __m256d t;
  __m128i control;
};

// By sector (lanes 0 to 5), the byte shuffle that puts the bytes hi (0), lo (1) and the ramp (2)
// of a pixel's 32 bits in F's channels (the table of SectorBytes), before the pixel's offset.
template <class F>
PIXEL_LANES_INLINE __m256i SectorControls() {
  constexpr int kHi = 0, kLo = 1, kRamp = 2;
  constexpr int kRed[6] = {kHi, kRamp, kLo, kLo, kRamp, kHi};
  constexpr int kGreen[6] = {kRamp, kHi, kHi, kRamp, kLo, kLo};
  constexpr int kBlue[6] = {kLo, kLo, kRamp, kHi, kHi, kRamp};
  auto pick = [&](int at) {
    uint32_t word = 0x80808080u;
    auto put = [&](int channel, int from) {
      word = (word & ~(0xFFu << (8 * channel))) | uint32_t(from) << (8 * channel);
    };
    put(F::kR, kRed[at]);
    put(F::kG, kGreen[at]);
    put(F::kB, kBlue[at]);
    return int(word);
  };
  return _mm256_setr_epi32(pick(0), pick(1), pick(2), pick(3), pick(4), pick(5), int(0x80808080u),
                           int(0x80808080u));
}

template <class F>
PIXEL_LANES_INLINE Sector4 SectorOf4(__m256d h) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d k =
      _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(_mm256_ceil_pd(h), one), _mm256_setzero_pd()),
                    _mm256_set1_pd(5.0));
  const __m128i sector = _mm256_cvttpd_epi32(k);
  const __m128i odd = _mm_and_si128(sector, _mm_set1_epi32(1));
  const __m256d e = _mm256_sub_pd(h, k);
  const __m256d flip = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepu32_epi64(odd), 63));
  const __m256i table = SectorControls<F>();
  return {_mm256_add_pd(_mm256_cvtepi32_pd(odd), _mm256_xor_pd(e, flip)),
          _mm_add_epi32(_mm256_castsi256_si128(
                            _mm256_permutevar8x32_epi32(table, _mm256_castsi128_si256(sector))),
                        _mm_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C))};
}

// The bytes of the levels lo and hi and the ramp between them, each pixel's in its channels.
PIXEL_LANES_INLINE __m256i SectorLevels4(const Sector4& sector, __m256d lo, __m256d hi) {
  const __m256d ramp = _mm256_add_pd(lo, _mm256_mul_pd(_mm256_sub_pd(hi, lo), sector.t));
  const __m256d k255 = _mm256_set1_pd(255.0);
  // Each pixel's 32 bits: hi, lo and the ramp's bytes from the bottom.
  const __m128i levels =
      _mm_or_si128(_mm_or_si128(_mm256_cvttpd_epi32(_mm256_mul_pd(hi, k255)),
                                _mm_slli_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(lo, k255)), 8)),
                   _mm_slli_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(ramp, k255)), 16));
  return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(levels, sector.control));
}

// The same with lo and hi given in single precision too, as they are held: their bytes from the
// products in single precision, which truncate to the same bytes as the exact products for every
// float of the range the levels lie in, just beyond [0, 1] (XferExhaustive walks them all).
PIXEL_LANES_INLINE __m256i SectorLevels4(const Sector4& sector, __m256d lo, __m256d hi, __m128 loF,
                                         __m128 hiF) {
  const __m256d ramp = _mm256_add_pd(lo, _mm256_mul_pd(_mm256_sub_pd(hi, lo), sector.t));
  const __m128 k255 = _mm_set1_ps(255.0f);
  const __m128i levels = _mm_or_si128(
      _mm_or_si128(_mm_cvttps_epi32(_mm_mul_ps(hiF, k255)),
                   _mm_slli_epi32(_mm_cvttps_epi32(_mm_mul_ps(loF, k255)), 8)),
      _mm_slli_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(ramp, _mm256_set1_pd(255.0))), 16));
  return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(levels, sector.control));
}

// The same for eight pixels as stored, their 32-bit words (bytes in F's channels, alpha 0): the
// ramps' t and the levels in double precision by halves (pixels 0 to 3 and 4 to 7), the levels in
// single precision and the byte shuffles of all eight at once, where the shuffles and the
// products of the levels take one instruction for the eight.
PIXEL_LANES_INLINE __m256i SectorWords8(__m256d t0, __m256d lo0, __m256d hi0, __m256d t1,
                                        __m256d lo1, __m256d hi1, __m256 loF, __m256 hiF,
                                        __m256i control) {
  const __m256d k255d = _mm256_set1_pd(255.0);
  const __m256d ramp0 = _mm256_add_pd(lo0, _mm256_mul_pd(_mm256_sub_pd(hi0, lo0), t0));
  const __m256d ramp1 = _mm256_add_pd(lo1, _mm256_mul_pd(_mm256_sub_pd(hi1, lo1), t1));
  const __m256i ramp = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm256_cvttpd_epi32(_mm256_mul_pd(ramp0, k255d))),
      _mm256_cvttpd_epi32(_mm256_mul_pd(ramp1, k255d)), 1);
  const __m256 k255 = _mm256_set1_ps(255.0f);
  const __m256i levels = _mm256_or_si256(
      _mm256_or_si256(_mm256_cvttps_epi32(_mm256_mul_ps(hiF, k255)),
                      _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(loF, k255)), 8)),
      _mm256_slli_epi32(ramp, 16));
  return _mm256_shuffle_epi8(levels, control);
}

template <class F>
PIXEL_LANES_INLINE __m256i SectorPacked4(__m256d h, __m256d lo, __m256d hi) {
  return SectorLevels4(SectorOf4<F>(h), lo, hi);
}
#endif

// SectorBytes packed into a widened register of T's pixels.
template <class T, class F>
PIXEL_LANES_INLINE auto SectorPackedL(typename T::D h, typename T::D lo, typename T::D hi) {
#if defined(__AVX2__)
  if constexpr (std::is_same_v<T, Four>) {
    return SectorPacked4<F>(h, lo, hi);
  } else
#endif
  {
    return PackRgbV<F>(SectorBytes<T>(h, lo, hi));
  }
}

// The same with the levels in single precision too (lanes 0 to 3 at Four; Pair ignores them).
template <class T, class F>
PIXEL_LANES_INLINE auto SectorPackedL(typename T::D h, typename T::D lo, typename T::D hi,
                                      __m128 loF, __m128 hiF) {
#if defined(__AVX2__)
  if constexpr (std::is_same_v<T, Four>) {
    return SectorLevels4(SectorOf4<F>(h), lo, hi, loF, hiF);
  } else
#endif
  {
    (void)loF, (void)hiF;
    return PackRgbV<F>(SectorBytes<T>(h, lo, hi));
  }
}

// The bytes of T's pixels back into a widened register.
template <class T, class F>
PIXEL_LANES_INLINE auto PackRgbL(const RgbLanes& c) {
#if defined(__AVX2__)
  if constexpr (std::is_same_v<T, Four>) {
    return PackRgbV4<F>(c);
  } else
#endif
  {
    return PackRgbV<F>(c);
  }
}

}  // namespace
}  // namespace lanes
}  // namespace pixel

#endif
