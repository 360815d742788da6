// The wide rows of Normal and Add, one template over the vector width: Sse2 (a byte register is
// four pixels) everywhere, Avx2 (eight) and Avx512 (sixteen) where the including file is compiled
// for them. All give the bytes of the scalar rules in BasicModes.h and XferFrames.h; the tests
// hold every width to it. The transform blit's Normal, the same frame with the effective alpha
// Mul255(sA, sA), runs the same step at whole zooms of 1 and 2.
//
// Channels are widened to 16-bit lanes, a pixel to four lanes; every shuffle stays within a
// 128-bit quarter, so unpacking the low and high bytes of a register and packing them again gives
// the pixels back in their order at any width. Values of one per pixel (alphas, divisors) are held
// one per 32-bit lane, in pixel order, and spread to a pixel's four lanes where a channel needs
// them.
//
// The division. Both modes divide a byte p <= 255 by a result alpha r with the factor 256,
// truncated and clamped to 255, as Unpremultiply does. With r' = max(r, 1), M = floor(fl(2^24 /
// r')) + 1 and p' = min(p, r'), the quotient is floor(p' M / 2^16) = p' Mh + floor(p' Ml / 2^16)
// (Mh, Ml the high and low 16 bits of M), two 16-bit multiplies per channel:
// - fl rounds 2^24 / r' correctly, so it is off by at most half a unit in its last place, which is
//   below 1 / r' unless 2^24 / r' is a power of two and then exact. No integer lies within 1 / r'
//   below a fraction with denominator r', so M = 2^24 / r' + e with 0 < e < 1 + 1 / r'.
// - For p < r', 256 p / r' lies at least 1 / r' below the next integer and the estimate adds
//   p e / 2^16 < (r' - 1) (r' + 1) / (r' 2^16) < 1 / r' to it: the floor is exact.
// - For p >= r' the result is 255: p' = r' gives 256 (at most 256 + r' e / 2^16 < 257), which the
//   byte pack clamps. r = 0 is served by r' = 1: 0 for p = 0, 255 otherwise, as the scalar gives.
// - r = 255 needs no case of its own: floor(256 p / 255) is p below 255 and 256 at 255.
// The exhaustive test walks every p and r.
//
// Everything here has internal linkage, so the copy compiled into the AVX2 file never stands in
// for the plain one.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>

#include "pixel/xfer/XferPixel.h"

namespace xfer {
namespace wide {
namespace {

struct Sse2 {
  using R = __m128i;
  using F = __m128;
  static constexpr int kPixels = 4;  // pixels per byte register

  static R Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static R Zero() { return _mm_setzero_si128(); }
  static R Set16(uint32_t v) { return _mm_set1_epi16(int16_t(v)); }
  static R Set32(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
  static R Set64(uint64_t v) { return _mm_set1_epi64x(int64_t(v)); }
  static R Lo8(R x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
  static R Hi8(R x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }
  static R PackBytes(R a, R b) { return _mm_packus_epi16(a, b); }
  static R Pack32(R a, R b) { return _mm_packs_epi32(a, b); }
  static R PackMasks(R a, R b) { return _mm_packs_epi16(a, b); }
  static R And(R a, R b) { return _mm_and_si128(a, b); }
  static R Or(R a, R b) { return _mm_or_si128(a, b); }
  static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static R AddsU8(R a, R b) { return _mm_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
  static R Eq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
  template <int n>
  static R Srl32(R x) { return _mm_srli_epi32(x, n); }
  template <int n>
  static R Sll32(R x) { return _mm_slli_epi32(x, n); }
  static bool Same(R a, R b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }
  // Whether the bits of x under mask are all clear, or all set.
  static bool NoneUnder(R x, R mask) { return Same(_mm_and_si128(x, mask), _mm_setzero_si128()); }
  static bool AllUnder(R x, R mask) { return Same(_mm_and_si128(x, mask), mask); }
  // mask ? yes : no, the mask whole bytes of all ones or zeros
  static R Select(R mask, R yes, R no) { return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no)); }
  // Per pixel (32-bit lane): x == 0 ? yes : no.
  static R SelectZero32(R x, R yes, R no) { return Select(_mm_cmpeq_epi32(x, _mm_setzero_si128()), yes, no); }
  template <int lane>
  static R Broadcast16(R x) {
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(lane, lane, lane, lane));
    return _mm_shufflehi_epi16(x, _MM_SHUFFLE(lane, lane, lane, lane));
  }
  // The four channels of each widened pixel reversed: one layout to the other.
  static R Reverse16(R x) {
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static R ReverseBytes(R x) { return PackBytes(Reverse16(Lo8(x)), Reverse16(Hi8(x))); }

  static F CvtF(R x) { return _mm_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm_cvttps_epi32(x); }
  static F SetF(float v) { return _mm_set1_ps(v); }
  static F DivF(F a, F b) { return _mm_div_ps(a, b); }
  // m holds one 32-bit value per pixel: the pixels of the first register, then the second. Gives
  // the low and the high 16 bits of each in every lane of its pixel, per register.
  // Pixels 0 and 2 of a, then 0 and 2 of b; each pixel of x twice, the low two, then the high.
  static R EvenPixels(R a, R b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static R TwiceLow(R x) { return _mm_unpacklo_epi32(x, x); }
  static R TwiceHigh(R x) { return _mm_unpackhi_epi32(x, x); }

  static void Spread(R m, R& lo0, R& hi0, R& lo1, R& hi1) {
    const R m0 = _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 1, 0, 0));
    const R m1 = _mm_shuffle_epi32(m, _MM_SHUFFLE(3, 3, 2, 2));
    lo0 = Broadcast16<0>(m0), hi0 = Broadcast16<1>(m0);
    lo1 = Broadcast16<0>(m1), hi1 = Broadcast16<1>(m1);
  }
  // The low 16 bits of each pixel's value only, in the layouts of Lo8 and Hi8.
  static void SpreadLow(R m, R& lo0, R& lo1) {
    const R twice = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    lo0 = _mm_unpacklo_epi32(twice, twice), lo1 = _mm_unpackhi_epi32(twice, twice);
  }
  // Byte kPos of each pixel of w in every lane of its pixel, in the layouts of Lo8 and Hi8.
  template <int kPos>
  static void SpreadByte(R w, R& lo0, R& lo1) {
    if constexpr (kPos == 3) {
      SpreadLow(_mm_srli_epi32(w, 24), lo0, lo1);
    } else {
      SpreadLow(_mm_and_si128(_mm_srli_epi32(w, 8 * kPos), _mm_set1_epi32(0xFF)), lo0, lo1);
    }
  }
};

#if defined(__AVX2__)
struct Avx2 {
  using R = __m256i;
  using F = __m256;
  static constexpr int kPixels = 8;

  static R Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R Zero() { return _mm256_setzero_si256(); }
  static R Set16(uint32_t v) { return _mm256_set1_epi16(int16_t(v)); }
  static R Set32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
  static R Set64(uint64_t v) { return _mm256_set1_epi64x(int64_t(v)); }
  static R Lo8(R x) { return _mm256_unpacklo_epi8(x, _mm256_setzero_si256()); }
  static R Hi8(R x) { return _mm256_unpackhi_epi8(x, _mm256_setzero_si256()); }
  static R PackBytes(R a, R b) { return _mm256_packus_epi16(a, b); }
  static R Pack32(R a, R b) { return _mm256_packs_epi32(a, b); }
  static R PackMasks(R a, R b) { return _mm256_packs_epi16(a, b); }
  static R And(R a, R b) { return _mm256_and_si256(a, b); }
  static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm256_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm256_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm256_min_epu16(a, b); }
  static R AddsU8(R a, R b) { return _mm256_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
  static R Eq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
  template <int n>
  static R Srl32(R x) { return _mm256_srli_epi32(x, n); }
  template <int n>
  static R Sll32(R x) { return _mm256_slli_epi32(x, n); }
  static bool NoneUnder(R x, R mask) { return _mm256_testz_si256(x, mask) != 0; }
  static bool AllUnder(R x, R mask) { return _mm256_testc_si256(x, mask) != 0; }
  static R Select(R mask, R yes, R no) { return _mm256_blendv_epi8(no, yes, mask); }
  static R SelectZero32(R x, R yes, R no) { return Select(_mm256_cmpeq_epi32(x, _mm256_setzero_si256()), yes, no); }
  template <int lane>
  static R Broadcast16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1), c0 = char(8 + 2 * lane), c1 = char(9 + 2 * lane);
    return _mm256_shuffle_epi8(x, _mm256_setr_epi8(b0, b1, b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1, b0,
                                                   b1, b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1));
  }
  static R Reverse16(R x) {
    x = _mm256_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static R ReverseBytes(R x) {
    const R order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11,
                                     10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(x, order);
  }

  static F CvtF(R x) { return _mm256_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm256_cvttps_epi32(x); }
  static F SetF(float v) { return _mm256_set1_ps(v); }
  static F DivF(F a, F b) { return _mm256_div_ps(a, b); }
  static void Spread(R m, R& lo0, R& hi0, R& lo1, R& hi1) {
    lo0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0,
                                                  1, 4, 5, 4, 5, 4, 5, 4, 5));
    hi0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7, 2, 3, 2, 3, 2, 3, 2,
                                                  3, 6, 7, 6, 7, 6, 7, 6, 7));
    lo1 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                  8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    hi1 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15, 10,
                                                  11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
  }
  static void SpreadLow(R m, R& lo0, R& lo1) {
    lo0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0,
                                                  1, 4, 5, 4, 5, 4, 5, 4, 5));
    lo1 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                  8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  }
  template <int kPos>
  static void SpreadByte(R w, R& lo0, R& lo1) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos), p3 = char(12 + kPos);
    lo0 = _mm256_shuffle_epi8(w, _mm256_setr_epi8(p0, z, p0, z, p0, z, p0, z, p1, z, p1, z, p1, z, p1, z, p0, z, p0, z,
                                                  p0, z, p0, z, p1, z, p1, z, p1, z, p1, z));
    lo1 = _mm256_shuffle_epi8(w, _mm256_setr_epi8(p2, z, p2, z, p2, z, p2, z, p3, z, p3, z, p3, z, p3, z, p2, z, p2, z,
                                                  p2, z, p2, z, p3, z, p3, z, p3, z, p3, z));
  }
};
#endif

#if defined(__AVX512F__) && defined(__AVX512BW__)
// Sixteen pixels a register; every shuffle, unpack and pack works within each 128-bit quarter as at
// the narrower widths, so the same steps give the same pixels in the same order.
struct Avx512 {
  using R = __m512i;
  using F = __m512;
  static constexpr int kPixels = 16;

  // A byte pattern for _mm512_shuffle_epi8, the same in every quarter.
  static R Quarters(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9,
                    char b10, char b11, char b12, char b13, char b14, char b15) {
    return _mm512_broadcast_i32x4(
        _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15));
  }
  static R Ones(__mmask32 m) { return _mm512_movm_epi16(m); }

  static R Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint8_t* p, R v) { _mm512_storeu_si512(p, v); }
  static R Zero() { return _mm512_setzero_si512(); }
  static R Set16(uint32_t v) { return _mm512_set1_epi16(int16_t(v)); }
  static R Set32(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
  static R Set64(uint64_t v) { return _mm512_set1_epi64(int64_t(v)); }
  static R Lo8(R x) { return _mm512_unpacklo_epi8(x, _mm512_setzero_si512()); }
  static R Hi8(R x) { return _mm512_unpackhi_epi8(x, _mm512_setzero_si512()); }
  static R PackBytes(R a, R b) { return _mm512_packus_epi16(a, b); }
  static R Pack32(R a, R b) { return _mm512_packs_epi32(a, b); }
  static R PackMasks(R a, R b) { return _mm512_packs_epi16(a, b); }
  static R And(R a, R b) { return _mm512_and_si512(a, b); }
  static R Or(R a, R b) { return _mm512_or_si512(a, b); }
  static R Xor(R a, R b) { return _mm512_xor_si512(a, b); }
  static R Add16(R a, R b) { return _mm512_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm512_sub_epi16(a, b); }
  static R Add32(R a, R b) { return _mm512_add_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm512_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm512_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm512_min_epu16(a, b); }
  static R AddsU8(R a, R b) { return _mm512_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static R Eq32(R a, R b) { return _mm512_maskz_set1_epi32(_mm512_cmpeq_epi32_mask(a, b), -1); }
  template <int n>
  static R Srl32(R x) { return _mm512_srli_epi32(x, n); }
  template <int n>
  static R Sll32(R x) { return _mm512_slli_epi32(x, n); }
  static bool NoneUnder(R x, R mask) {
    const __mmask16 set = _mm512_test_epi32_mask(x, mask);
    return _kortestz_mask16_u8(set, set) != 0;
  }
  static bool AllUnder(R x, R mask) {
    const R missing = _mm512_andnot_si512(x, mask);
    const __mmask16 set = _mm512_test_epi32_mask(missing, missing);
    return _kortestz_mask16_u8(set, set) != 0;
  }
  // Bitwise mask ? yes : no in one instruction.
  static R Select(R mask, R yes, R no) { return _mm512_ternarylogic_epi32(mask, yes, no, 0xCA); }
  static R SelectZero32(R x, R yes, R no) { return _mm512_mask_blend_epi32(_mm512_testn_epi32_mask(x, x), no, yes); }
  template <int lane>
  static R Broadcast16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1), c0 = char(8 + 2 * lane), c1 = char(9 + 2 * lane);
    return _mm512_shuffle_epi8(x, Quarters(b0, b1, b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1));
  }
  static R Reverse16(R x) {
    x = _mm512_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm512_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static R ReverseBytes(R x) {
    return _mm512_shuffle_epi8(x, Quarters(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  }

  static F CvtF(R x) { return _mm512_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm512_cvttps_epi32(x); }
  static F SetF(float v) { return _mm512_set1_ps(v); }
  static F DivF(F a, F b) { return _mm512_div_ps(a, b); }
  static void Spread(R m, R& lo0, R& hi0, R& lo1, R& hi1) {
    lo0 = _mm512_shuffle_epi8(m, Quarters(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    hi0 = _mm512_shuffle_epi8(m, Quarters(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    lo1 = _mm512_shuffle_epi8(m, Quarters(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    hi1 = _mm512_shuffle_epi8(m, Quarters(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
  }
  static void SpreadLow(R m, R& lo0, R& lo1) {
    lo0 = _mm512_shuffle_epi8(m, Quarters(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    lo1 = _mm512_shuffle_epi8(m, Quarters(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  }
  template <int kPos>
  static void SpreadByte(R w, R& lo0, R& lo1) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos), p3 = char(12 + kPos);
    lo0 = _mm512_shuffle_epi8(w, Quarters(p0, z, p0, z, p0, z, p0, z, p1, z, p1, z, p1, z, p1, z));
    lo1 = _mm512_shuffle_epi8(w, Quarters(p2, z, p2, z, p2, z, p2, z, p3, z, p3, z, p3, z, p3, z));
  }
};
#endif

// Hides a value from the optimiser. The row constants of the AVX2 and AVX-512 rows pass through it
// once per row, so that they stay in registers instead of being rebuilt from immediates on every
// pass of the loop (which GCC does for constants used only on some paths). The SSE2 rows' sixteen
// registers (eight on the 32-bit build) are left to the compiler.
template <class V, class T>
inline T KeepInRegister(T x) {
#if defined(__GNUC__) || defined(__clang__)
  if constexpr (V::kPixels > 4) __asm__("" : "+v"(x));
#endif
  return x;
}

// The constants of the steps and the arithmetic that uses them.
template <class V>
struct Ops {
  using R = typename V::R;
  using F = typename V::F;
  R c128, c257, c255;  // per 16-bit lane
  R one32, c255x32;    // per 32-bit lane
  F f2p24;

  Ops()
      : c128(KeepInRegister<V>(V::Set16(128))),
        c257(KeepInRegister<V>(V::Set16(257))),
        c255(KeepInRegister<V>(V::Set16(255))),
        one32(KeepInRegister<V>(V::Set32(1))),
        c255x32(KeepInRegister<V>(V::Set32(255))),
        f2p24(KeepInRegister<V>(V::SetF(16777216.0f))) {}

  // Div255 and Mul255 of XferPixel.h per 16-bit lane (the equality is proved at Div255V).
  R Mul(R x, R y) const { return V::MulHiU16(V::Add16(V::MulLo16(x, y), c128), c257); }
  R Inv(R x) const { return V::Sub16(c255, x); }
  // 255 - x for values held one per 32-bit lane (the high halves stay 0).
  R InvLanes(R x) const { return V::Sub16(c255x32, x); }
  // floor(2^24 / max(r, 1)) + 1 per 32-bit lane: the multiplier of the header's division.
  R Multiplier(R r) const { return V::Add32(V::CvtI(V::DivF(f2p24, V::CvtF(V::Max16(r, one32)))), one32); }

  // The division with the result alphas one per 32-bit lane, in pixel order (the layout
  // AlphaBytes gives): as p' M / 2^16 for p' = min(p, r') there, with p itself here. For p < r'
  // the quotient is the same; for p >= r' it is at least 256, and below 2^16 since p M / 2^16 <
  // 255 (2^24 + 2) / 2^16, so the unsigned clamp to 255 (kClamp) gives the scalar's 255. Without
  // kClamp a quotient above 32767 would pack as 0: callers whose p never exceeds r except in lanes
  // they replace skip it.
  template <bool kClamp>
  void DivideLanes(R& p0, R& p1, R r) const {
    R lo0, hi0, lo1, hi1;
    V::Spread(Multiplier(r), lo0, hi0, lo1, hi1);
    p0 = V::Add16(V::MulLo16(p0, hi0), V::MulHiU16(p0, lo0));
    p1 = V::Add16(V::MulLo16(p1, hi1), V::MulHiU16(p1, lo1));
    if constexpr (kClamp) p0 = V::MinU16(p0, c255), p1 = V::MinU16(p1, c255);
  }
};

// p0, p1 (bytes in 16-bit lanes) divided by their pixels' result alphas r0, r1 (each in every
// lane of its pixel) as the header says; quotients above 255 are left for the pack.
template <class V>
inline void DivideByAlpha(typename V::R& p0, typename V::R& p1, typename V::R r0, typename V::R r1) {
  using R = typename V::R;
  const Ops<V> o;
  const R one = V::Set16(1);
  r0 = V::Max16(r0, one), r1 = V::Max16(r1, one);
  // One divisor per 32-bit lane: the pixels of p0, then those of p1, within each half.
  const R firstLane = V::Set64(0xFFFF);
  const R m = o.Multiplier(V::Pack32(V::And(r0, firstLane), V::And(r1, firstLane)));
  R lo0, hi0, lo1, hi1;
  V::Spread(m, lo0, hi0, lo1, hi1);
  const R q0 = V::Min16(p0, r0), q1 = V::Min16(p1, r1);
  p0 = V::Add16(V::MulLo16(q0, hi0), V::MulHiU16(q0, lo0));
  p1 = V::Add16(V::MulLo16(q1, hi1), V::MulHiU16(q1, lo1));
}

template <class V, bool kClamp>
inline void DivideByAlphaLanes(typename V::R& p0, typename V::R& p1, typename V::R r) {
  Ops<V>().template DivideLanes<kClamp>(p0, p1, r);
}

// The byte at position kPos of each pixel of w, one value per 32-bit lane (the pixels in order).
template <class V, int kPos>
inline typename V::R AlphaBytes(typename V::R w, typename V::R lowBytes) {
  if constexpr (kPos == 3) {
    return V::template Srl32<24>(w);
  } else if constexpr (kPos == 0) {
    return V::And(w, lowBytes);
  } else {
    return V::And(V::template Srl32<8 * kPos>(w), lowBytes);
  }
}

// What a row needs of the call, as vectors.
template <class V, int kSrcA, int kDstA>
struct Context : Ops<V> {
  using R = typename V::R;
  R k;          // opacity byte per lane
  R dstAlpha;   // the alpha byte of every pixel in the destination's layout
  R srcAlpha;   // the alpha byte of every pixel in the source's layout
  R lowBytes;   // 0xFF per 32-bit lane
  bool invert, full;

  explicit Context(const XferParams& p)
      : k(KeepInRegister<V>(V::Set16(p.k))),
        dstAlpha(KeepInRegister<V>(V::Set32(0xFFu << (8 * kDstA)))),
        srcAlpha(KeepInRegister<V>(V::Set32(0xFFu << (8 * kSrcA)))),
        lowBytes(KeepInRegister<V>(V::Set32(0xFF))),
        invert(p.invert),
        full(p.k == 255) {}
  // Whether every (possibly inverted) source alpha of sw is 0, or 255.
  bool ClearSource(R sw) const { return invert ? V::AllUnder(sw, srcAlpha) : V::NoneUnder(sw, srcAlpha); }
  bool OpaqueSource(R sw) const { return invert ? V::NoneUnder(sw, srcAlpha) : V::AllUnder(sw, srcAlpha); }
  // As a test of the flipped alpha bits, which the clear-over-opaque test shares.
  bool OpaqueDestination(R dw) const { return V::NoneUnder(V::Xor(dw, dstAlpha), dstAlpha); }
  // The (possibly inverted) source alpha of each pixel in every lane of the pixel, in the layouts
  // of Lo8 and Hi8: straight from the bytes where nothing is inverted.
  template <int kPos>
  void SourceAlphaSpread(R sw, R& a0, R& a1) const {
    if (invert) {
      V::SpreadLow(this->InvLanes(Alphas<kPos>(sw)), a0, a1);
    } else {
      V::template SpreadByte<kPos>(sw, a0, a1);
    }
  }
  template <int kPos>
  R Alphas(R w) const { return AlphaBytes<V, kPos>(w, lowBytes); }
};

// One register of Normal: kPixels source pixels over the destination pixels dw, the result in dw.
// False when every pixel keeps its destination. kSquare takes the effective alpha as
// Mul255(sA, sA) (the transform blit's Normal) instead of Mul255(sA, k). The per-pixel values (a,
// dA, rA) are worked one per 32-bit lane and spread to the channel lanes only where a channel
// needs them.
template <class V, class Src, class Dst, bool kSquare>
inline bool NormalStep(typename V::R sw, typename V::R& dw, const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  if (c.ClearSource(sw)) return false;  // a = 0 throughout
  if (c.full && c.OpaqueSource(sw)) {  // a = 255 throughout: the source, opaque
    dw = V::Or(kSwap ? V::ReverseBytes(sw) : sw, c.dstAlpha);
    return true;
  }
  R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
  if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
  R a = c.template Alphas<Src::kA>(sw);
  if (c.invert) a = c.InvLanes(a);
  if (kSquare) {
    a = c.Mul(a, a);
  } else if (!c.full) {
    a = c.Mul(a, c.k);
  }
  R a0, a1;
  if (!kSquare && c.full) {
    c.template SourceAlphaSpread<Src::kA>(sw, a0, a1);
  } else {
    V::SpreadLow(a, a0, a1);
  }
  const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
  const R na0 = c.Inv(a0), na1 = c.Inv(a1);
  if (c.OpaqueDestination(dw)) {
    // An opaque destination keeps rA = 255 and nothing divides: Mul255(s, a) + Mul255(d, 255 - a)
    // is every case of the frame, a = 0 and a = 255 included.
    const R r0 = V::Add16(c.Mul(s0, a0), c.Mul(d0, na0));
    const R r1 = V::Add16(c.Mul(s1, a1), c.Mul(d1, na1));
    dw = V::Or(V::PackBytes(r0, r1), c.dstAlpha);
    return true;
  }
  const R dA = c.template Alphas<kA>(dw);
  const R rA = V::Add16(a, c.Mul(c.InvLanes(a), dA));
  R dA0, dA1;
  V::template SpreadByte<kA>(dw, dA0, dA1);
  R p0 = V::Add16(c.Mul(s0, a0), c.Mul(c.Mul(d0, dA0), na0));
  R p1 = V::Add16(c.Mul(s1, a1), c.Mul(c.Mul(d1, dA1), na1));
  // p <= rA in every colour lane (Mul255(s, a) <= a, Mul255(P, 255 - a) <= Mul255(dA, 255 - a)),
  // so no clamp: the alpha lanes and the pixels with rA = 0 (a = 0) are replaced below.
  c.template DivideLanes<false>(p0, p1, rA);
  // The cases, on whole bytes: the divided colour with rA as alpha; the source colour with alpha
  // a where dA = 0 (rA is a there); the destination where a = 0.
  const R s = kSwap ? V::PackBytes(s0, s1) : sw;
  R out = V::PackBytes(p0, p1);
  out = V::SelectZero32(dA, s, out);
  out = V::Select(c.dstAlpha, V::template Sll32<8 * kA>(rA), out);
  dw = V::SelectZero32(a, dw, out);
  return true;
}

// One register of Add: X = min(255, Mul255(s, sA) + Mul255(d, dA)), rA = a + Mul255(255 - a, dA),
// the colour X divided by rA. Every pixel is written; false when every pixel's bytes stay as they
// were (a clear source over an opaque destination), so the store can be skipped.
template <class V, class Src, class Dst>
inline bool AddStep(typename V::R sw, typename V::R& dw, const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  // A clear source over an opaque destination (the surround of most layers) in one test where
  // both alphas share a byte and nothing is inverted: no stored source alpha bit and no cleared
  // destination alpha bit. Not at SSE2 width, where the extra test costs more than it saves.
  const bool oneTest = Src::kA == Dst::kA && V::kPixels > 4 && !c.invert;
  if (oneTest && V::NoneUnder(V::Or(V::Xor(dw, c.dstAlpha), sw), c.dstAlpha)) return false;
  const bool opaqueDestination = c.OpaqueDestination(dw);
  if (opaqueDestination) {
    // rA = 255 whatever a is, so X is the result: d where sA = 0, the saturating byte sum where
    // sA = 255.
    if (!oneTest && c.ClearSource(sw)) return false;
    if (c.OpaqueSource(sw)) {
      dw = V::Or(V::AddsU8(kSwap ? V::ReverseBytes(sw) : sw, dw), c.dstAlpha);
      return true;
    }
  }
  R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
  if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
  R sA0, sA1;
  c.template SourceAlphaSpread<Src::kA>(sw, sA0, sA1);
  const R S0 = c.Mul(s0, sA0), S1 = c.Mul(s1, sA1);
  if (opaqueDestination) {
    dw = V::Or(V::AddsU8(V::PackBytes(S0, S1), dw), c.dstAlpha);
    return true;
  }
  const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
  const R dA = c.template Alphas<kA>(dw);
  R dA0, dA1;
  V::SpreadLow(dA, dA0, dA1);
  R x0 = V::Min16(V::Add16(S0, c.Mul(d0, dA0)), c.c255);
  R x1 = V::Min16(V::Add16(S1, c.Mul(d1, dA1)), c.c255);
  R sA = c.template Alphas<Src::kA>(sw);
  if (c.invert) sA = c.InvLanes(sA);
  const R a = c.full ? sA : c.Mul(sA, c.k);
  const R rA = V::Add16(a, c.Mul(c.InvLanes(a), dA));
  c.template DivideLanes<true>(x0, x1, rA);
  dw = V::Select(c.dstAlpha, V::template Sll32<8 * kA>(rA), V::PackBytes(x0, x1));
  return true;
}

// Whole registers of a row; returns the pixels done, which the caller's narrower row finishes.
template <class V, class Src, class Dst>
int32_t NormalRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  if (p.k == 0) return width;  // a = Mul255(sA, 0) = 0 keeps every destination pixel
  const Context<V, Src::kA, Dst::kA> c(p);
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    typename V::R dw = V::Load(d + 4 * x);
    if (NormalStep<V, Src, Dst, false>(V::Load(s + 4 * x), dw, c)) V::Store(d + 4 * x, dw);
  }
  return x;
}

template <class V, class Src, class Dst>
int32_t AddRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const Context<V, Src::kA, Dst::kA> c(p);
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    typename V::R dw = V::Load(d + 4 * x);
    if (AddStep<V, Src, Dst>(V::Load(s + 4 * x), dw, c)) V::Store(d + 4 * x, dw);
  }
  return x;
}

// The transform blit's Normal along a row at a whole zoom of 1 or 2: source pixel i over
// destination pixel kRepeat i, where the effective alpha is Mul255(sA, sA); at zoom 2 the result
// (or the pixel left as it was) is copied to the next destination pixel. Returns the source
// pixels done.
template <class V, class Src, class Dst, int kRepeat>
int32_t SquareAlphaNormalRun(const uint8_t* s, uint8_t* d, int32_t samples) {
  static_assert(kRepeat == 1 || kRepeat == 2, "runs of one or two pixels");
  XferParams p;
  p.k = 255;
  p.invert = false;
  const Context<V, Src::kA, Dst::kA> c(p);
  int32_t i = 0;
  for (; i + V::kPixels <= samples; i += V::kPixels) {
    if constexpr (kRepeat == 1) {
      typename V::R dw = V::Load(d + 4 * i);
      if (NormalStep<V, Src, Dst, true>(V::Load(s + 4 * i), dw, c)) V::Store(d + 4 * i, dw);
    } else {
      uint8_t* out = d + 8 * i;
      typename V::R dw = V::EvenPixels(V::Load(out), V::Load(out + 4 * V::kPixels));
      NormalStep<V, Src, Dst, true>(V::Load(s + 4 * i), dw, c);
      V::Store(out, V::TwiceLow(dw));
      V::Store(out + 4 * V::kPixels, V::TwiceHigh(dw));
    }
  }
  return i;
}

}  // namespace
}  // namespace wide
}  // namespace xfer
