// The lane types of the pixel engines' vector rows: one vocabulary of operations at three widths,
// Sse2 (a byte register is four pixels) everywhere, Avx2 (eight) and Avx512 (sixteen) where the
// including file is compiled for them. A rule or row written once against V gives all three.
//
// Channels are widened to 16-bit lanes, a pixel to four lanes; every shuffle stays within a
// 128-bit quarter, so unpacking the low and high bytes of a register and packing them again gives
// the pixels back in their order at any width. Values of one per pixel (alphas, divisors) are held
// one per 32-bit lane, in pixel order, and spread to a pixel's four lanes where a channel needs
// them.
//
// The division by alpha, the one of every vector row. A byte p <= 255 is divided by r with the
// factor 256, truncated and clamped to 255, as Unpremultiply does. With r' = max(r, 1), M =
// floor(fl((2^24 + 256) / r')) and p' = min(p, r'), the quotient is floor(p' M / 2^16) = p' Mh +
// floor(p' Ml / 2^16) (Mh, Ml the high and low 16 bits of M), two 16-bit multiplies per channel:
// - 2^24 + 256 and r' are exact floats and x = (2^24 + 256) / r' < 2^25 / r', so fl(x) is within
//   half an ulp of x, which is below 2 / r'. ceil(2^24 / r') <= 2^24 / r' + (r' - 1) / r' lies at
//   least (257 - r') / r' >= 2 / r' below x, so M = 2^24 / r' + e with 0 <= e < 258 / r'.
// - For p < r', 256 p / r' lies at least 1 / r' below the next integer and the estimate adds
//   p e / 2^16 < (r' - 1) 258 / (r' 2^16) < 1 / r' to it (254 * 258 < 2^16): the floor is exact.
// - For p >= r' the result is 255: p' = r' gives 256 (below 256 + 258 / 2^16), which the byte
//   pack (or the clamp) brings to 255. r = 0 is served by r' = 1: 0 for p = 0, 255 otherwise, as
//   the scalar gives.
// - r = 255 needs no case of its own: floor(256 p / 255) is p below 255 and 256 at 255.
// Ops::Multiplier computes M; the entries below differ in where the divisors sit (one per pixel,
// one per 32-bit lane, a pixel's channels in pairs in its 32-bit lane); where each 16-bit lane has
// its own, no multiplier is shared and UnpremultiplyV divides directly. The exhaustive test walks
// every p and r.
//
// Everything here has internal linkage, so a copy compiled into an AVX2 or AVX-512 file never
// stands in for the plain one, and a template instantiated on these types is the file's own.
#pragma once

#if defined(__SSE2__)
#define PIXEL_LANES_SSE2 1
#include <emmintrin.h>
#if defined(__AVX2__) || defined(__AVX512F__)
#include <immintrin.h>
#endif

#include <cstdint>

// The vector helpers must fold into the row: a call would spill every register of the step. A
// row's rare path stays out of it, so that it takes none of the registers of the common one.
#if defined(__GNUC__)
#define PIXEL_LANES_INLINE inline __attribute__((always_inline))
#define PIXEL_LANES_INLINE_LAMBDA __attribute__((always_inline))
#define PIXEL_LANES_NOINLINE __attribute__((noinline))
#else
#define PIXEL_LANES_INLINE inline
#define PIXEL_LANES_INLINE_LAMBDA
#define PIXEL_LANES_NOINLINE
#endif

namespace pixel {
namespace lanes {
namespace {

struct Sse2 {
  using R = __m128i;
  using F = __m128;
  static constexpr int kPixels = 4;  // pixels per byte register

  static R Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // For filters over 16-bit samples: lines of them loaded and summed by pairs, a 32-bit shift by
  // a count known at run time, and two registers of consecutive 16-bit lanes packed to bytes in
  // that order (PackBytes keeps each quarter's own).
  static R Load16(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static R Zip16Lo(R a, R b) { return _mm_unpacklo_epi16(a, b); }
  static R Zip16Hi(R a, R b) { return _mm_unpackhi_epi16(a, b); }
  static R Madd16(R a, R b) { return _mm_madd_epi16(a, b); }
  static R Sra32By(R x, int n) { return _mm_sra_epi32(x, _mm_cvtsi32_si128(n)); }
  static R PackBytesLinear(R a, R b) { return _mm_packus_epi16(a, b); }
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
  static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static R AddsU8(R a, R b) { return _mm_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
  static R Eq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
  static R Gt32(R a, R b) { return _mm_cmpgt_epi32(a, b); }
  // The low 32 bits of each lane's product: SSE2 multiplies the even lanes, then the odd ones.
  static R MulLo32(R a, R b) {
    const R even = _mm_mul_epu32(a, b);
    const R odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  }
  template <int n>
  static R Srl32(R x) {
    return _mm_srli_epi32(x, n);
  }
  template <int n>
  static R Sll32(R x) {
    return _mm_slli_epi32(x, n);
  }
  static bool Same(R a, R b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }
  // Whether the bits of x under mask are all clear, or all set.
  static bool NoneUnder(R x, R mask) { return Same(_mm_and_si128(x, mask), _mm_setzero_si128()); }
  static bool AllUnder(R x, R mask) { return Same(_mm_and_si128(x, mask), mask); }
  // mask ? yes : no, the mask whole bytes of all ones or zeros
  static R Select(R mask, R yes, R no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  }
  // Per pixel (32-bit lane): x == 0 ? yes : no.
  static R SelectZero32(R x, R yes, R no) {
    return Select(_mm_cmpeq_epi32(x, _mm_setzero_si128()), yes, no);
  }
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
  // 16-bit lane `lane` (0 or 1) of each 32-bit lane in both of its 16-bit lanes.
  template <int lane>
  static R BroadcastInPair16(R x) {
    constexpr int kOrder = _MM_SHUFFLE(2 + lane, 2 + lane, lane, lane);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, kOrder), kOrder);
  }

  static F CvtF(R x) { return _mm_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm_cvttps_epi32(x); }
  static F SetF(float v) { return _mm_set1_ps(v); }
  static F DivF(F a, F b) { return _mm_div_ps(a, b); }
  // m holds one 32-bit value per pixel: the pixels of the first register, then the second. Gives
  // the low and the high 16 bits of each in every lane of its pixel, per register.
  // Pixels 0 and 2 of a, then 0 and 2 of b; each pixel of x twice, the low two, then the high.
  static R EvenPixels(R a, R b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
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
    const R twice = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(2, 2, 0, 0)),
                                        _MM_SHUFFLE(2, 2, 0, 0));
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
  static R Lt16(R a, R b) { return _mm_cmplt_epi16(a, b); }
  template <int n>
  static R Srai16(R x) {
    return _mm_srai_epi16(x, n);
  }
  template <int n>
  static R Sll16(R x) {
    return _mm_slli_epi16(x, n);
  }
  template <int n>
  static R Srl16(R x) {
    return _mm_srli_epi16(x, n);
  }
  template <int n>
  static R Sra32(R x) {
    return _mm_srai_epi32(x, n);
  }
  // The 16-bit lanes of the low and the high half of each quarter, widened to 32 bits.
  static R Lo16(R x) { return _mm_unpacklo_epi16(x, _mm_setzero_si128()); }
  static R Hi16(R x) { return _mm_unpackhi_epi16(x, _mm_setzero_si128()); }
  static bool Equal(R a, R b) { return Same(a, b); }
  // f(a, b) on each 128-bit quarter: for rules whose vector form is written for one quarter.
  template <class Fn>
  static R ByQuarter(R a, R b, Fn f) {
    return f(a, b);
  }
};

#if defined(__AVX2__)
struct Avx2 {
  using R = __m256i;
  using F = __m256;
  static constexpr int kPixels = 8;

  static R Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R Load16(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static R Zip16Lo(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
  static R Zip16Hi(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
  static R Madd16(R a, R b) { return _mm256_madd_epi16(a, b); }
  static R Sra32By(R x, int n) { return _mm256_sra_epi32(x, _mm_cvtsi32_si128(n)); }
  // The pack leaves the halves' 64-bit pieces as a0 b0 a1 b1.
  static R PackBytesLinear(R a, R b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
  }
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
  // ~a & b
  static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm256_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm256_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm256_min_epu16(a, b); }
  static R AddsU8(R a, R b) { return _mm256_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
  static R Eq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
  static R Gt32(R a, R b) { return _mm256_cmpgt_epi32(a, b); }
  static R MulLo32(R a, R b) { return _mm256_mullo_epi32(a, b); }
  template <int n>
  static R Srl32(R x) {
    return _mm256_srli_epi32(x, n);
  }
  template <int n>
  static R Sll32(R x) {
    return _mm256_slli_epi32(x, n);
  }
  static bool NoneUnder(R x, R mask) { return _mm256_testz_si256(x, mask) != 0; }
  static bool AllUnder(R x, R mask) { return _mm256_testc_si256(x, mask) != 0; }
  static R Select(R mask, R yes, R no) { return _mm256_blendv_epi8(no, yes, mask); }
  static R SelectZero32(R x, R yes, R no) {
    return Select(_mm256_cmpeq_epi32(x, _mm256_setzero_si256()), yes, no);
  }
  template <int lane>
  static R Broadcast16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1), c0 = char(8 + 2 * lane),
                   c1 = char(9 + 2 * lane);
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(b0, b1, b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1, b0, b1,
                            b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1));
  }
  static R Reverse16(R x) {
    x = _mm256_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static R ReverseBytes(R x) {
    const R order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1,
                                     0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(x, order);
  }
  template <int lane>
  static R BroadcastInPair16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1);
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(b0, b1, b0, b1, b0 + 4, b1 + 4, b0 + 4, b1 + 4, b0 + 8, b1 + 8, b0 + 8,
                            b1 + 8, b0 + 12, b1 + 12, b0 + 12, b1 + 12, b0, b1, b0, b1, b0 + 4,
                            b1 + 4, b0 + 4, b1 + 4, b0 + 8, b1 + 8, b0 + 8, b1 + 8, b0 + 12,
                            b1 + 12, b0 + 12, b1 + 12));
  }
  template <int kPos>
  static R PairByte(R w) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos),
                   p3 = char(12 + kPos);
    return _mm256_shuffle_epi8(
        w, _mm256_setr_epi8(p0, z, p0, z, p1, z, p1, z, p2, z, p2, z, p3, z, p3, z, p0, z, p0, z,
                            p1, z, p1, z, p2, z, p2, z, p3, z, p3, z));
  }
  static R PackEvenOdd(R even, R odd) {
    return _mm256_shuffle_epi8(
        _mm256_packus_epi16(even, odd),
        _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3,
                         11, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  // Channel planes: the bytes at positions k0 and k1 of each quarter's four pixels as 16-bit
  // lanes, k0's then k1's; the 64-bit interleaves join two registers' halves into planes, and the
  // byte interleaves bring planes packed to bytes back to pixels.
  template <int k0, int k1>
  static R WidenPositions(R w) {
    constexpr char z = char(0x80);
    return _mm256_shuffle_epi8(
        w, _mm256_setr_epi8(k0, z, 4 + k0, z, 8 + k0, z, 12 + k0, z, k1, z, 4 + k1, z, 8 + k1, z,
                            12 + k1, z, k0, z, 4 + k0, z, 8 + k0, z, 12 + k0, z, k1, z, 4 + k1, z,
                            8 + k1, z, 12 + k1, z));
  }
  static R Zip64Lo(R a, R b) { return _mm256_unpacklo_epi64(a, b); }
  static R Zip64Hi(R a, R b) { return _mm256_unpackhi_epi64(a, b); }
  static R Zip8Lo(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  static R Zip8Hi(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  // The even 16-bit lanes of a with the odd ones of b.
  static R EvenOdd16(R a, R b) { return _mm256_blend_epi16(a, b, 0xAA); }

  static F CvtF(R x) { return _mm256_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm256_cvttps_epi32(x); }
  static F SetF(float v) { return _mm256_set1_ps(v); }
  static F DivF(F a, F b) { return _mm256_div_ps(a, b); }
  static void Spread(R m, R& lo0, R& hi0, R& lo1, R& hi1) {
    lo0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0,
                                                  1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    hi0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7, 2,
                                                  3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    lo1 = _mm256_shuffle_epi8(
        m, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                            9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    hi1 = _mm256_shuffle_epi8(
        m, _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15, 10, 11,
                            10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
  }
  static void SpreadLow(R m, R& lo0, R& lo1) {
    lo0 = _mm256_shuffle_epi8(m, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0,
                                                  1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    lo1 = _mm256_shuffle_epi8(
        m, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                            9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  }
  template <int kPos>
  static void SpreadByte(R w, R& lo0, R& lo1) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos),
                   p3 = char(12 + kPos);
    lo0 = _mm256_shuffle_epi8(
        w, _mm256_setr_epi8(p0, z, p0, z, p0, z, p0, z, p1, z, p1, z, p1, z, p1, z, p0, z, p0, z,
                            p0, z, p0, z, p1, z, p1, z, p1, z, p1, z));
    lo1 = _mm256_shuffle_epi8(
        w, _mm256_setr_epi8(p2, z, p2, z, p2, z, p2, z, p3, z, p3, z, p3, z, p3, z, p2, z, p2, z,
                            p2, z, p2, z, p3, z, p3, z, p3, z, p3, z));
  }
  static R Lt16(R a, R b) { return _mm256_cmpgt_epi16(b, a); }
  template <int n>
  static R Srai16(R x) {
    return _mm256_srai_epi16(x, n);
  }
  template <int n>
  static R Sll16(R x) {
    return _mm256_slli_epi16(x, n);
  }
  template <int n>
  static R Srl16(R x) {
    return _mm256_srli_epi16(x, n);
  }
  template <int n>
  static R Sra32(R x) {
    return _mm256_srai_epi32(x, n);
  }
  static R Lo16(R x) { return _mm256_unpacklo_epi16(x, _mm256_setzero_si256()); }
  static R Hi16(R x) { return _mm256_unpackhi_epi16(x, _mm256_setzero_si256()); }
  static bool Equal(R a, R b) {
    const R x = _mm256_xor_si256(a, b);
    return _mm256_testz_si256(x, x) != 0;
  }
  template <class Fn>
  static R ByQuarter(R a, R b, Fn f) {
    const __m128i lo = f(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b));
    const __m128i hi = f(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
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
  static R Quarters(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8,
                    char b9, char b10, char b11, char b12, char b13, char b14, char b15) {
    return _mm512_broadcast_i32x4(
        _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15));
  }
  static R Ones(__mmask32 m) { return _mm512_movm_epi16(m); }

  static R Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint8_t* p, R v) { _mm512_storeu_si512(p, v); }
  static R Load16(const int16_t* p) { return _mm512_loadu_si512(p); }
  static R Zip16Lo(R a, R b) { return _mm512_unpacklo_epi16(a, b); }
  static R Zip16Hi(R a, R b) { return _mm512_unpackhi_epi16(a, b); }
  static R Madd16(R a, R b) { return _mm512_madd_epi16(a, b); }
  static R Sra32By(R x, int n) { return _mm512_sra_epi32(x, _mm_cvtsi32_si128(n)); }
  // The pack leaves the quarters' 64-bit pieces as a0 b0 a1 b1 a2 b2 a3 b3.
  static R PackBytesLinear(R a, R b) {
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                    _mm512_packus_epi16(a, b));
  }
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
  static R Sub32(R a, R b) { return _mm512_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  static R Max16(R a, R b) { return _mm512_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm512_min_epi16(a, b); }
  static R MinU16(R a, R b) { return _mm512_min_epu16(a, b); }
  static R AddsU8(R a, R b) { return _mm512_adds_epu8(a, b); }
  static R Eq16(R a, R b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static R Eq32(R a, R b) { return _mm512_maskz_set1_epi32(_mm512_cmpeq_epi32_mask(a, b), -1); }
  static R Gt32(R a, R b) { return _mm512_maskz_set1_epi32(_mm512_cmpgt_epi32_mask(a, b), -1); }
  static R MulLo32(R a, R b) { return _mm512_mullo_epi32(a, b); }
  template <int n>
  static R Srl32(R x) {
    return _mm512_srli_epi32(x, n);
  }
  template <int n>
  static R Sll32(R x) {
    return _mm512_slli_epi32(x, n);
  }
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
  static R SelectZero32(R x, R yes, R no) {
    return _mm512_mask_blend_epi32(_mm512_testn_epi32_mask(x, x), no, yes);
  }
  template <int lane>
  static R Broadcast16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1), c0 = char(8 + 2 * lane),
                   c1 = char(9 + 2 * lane);
    return _mm512_shuffle_epi8(
        x, Quarters(b0, b1, b0, b1, b0, b1, b0, b1, c0, c1, c0, c1, c0, c1, c0, c1));
  }
  static R Reverse16(R x) {
    x = _mm512_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm512_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  }
  static R ReverseBytes(R x) {
    return _mm512_shuffle_epi8(x, Quarters(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  }
  template <int lane>
  static R BroadcastInPair16(R x) {
    constexpr char b0 = char(2 * lane), b1 = char(2 * lane + 1);
    return _mm512_shuffle_epi8(
        x, Quarters(b0, b1, b0, b1, b0 + 4, b1 + 4, b0 + 4, b1 + 4, b0 + 8, b1 + 8, b0 + 8, b1 + 8,
                    b0 + 12, b1 + 12, b0 + 12, b1 + 12));
  }
  template <int kPos>
  static R PairByte(R w) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos),
                   p3 = char(12 + kPos);
    return _mm512_shuffle_epi8(w, Quarters(p0, z, p0, z, p1, z, p1, z, p2, z, p2, z, p3, z, p3, z));
  }
  static R PackEvenOdd(R even, R odd) {
    return _mm512_shuffle_epi8(_mm512_packus_epi16(even, odd),
                               Quarters(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
  }

  static F CvtF(R x) { return _mm512_cvtepi32_ps(x); }
  static R CvtI(F x) { return _mm512_cvttps_epi32(x); }
  static F SetF(float v) { return _mm512_set1_ps(v); }
  static F DivF(F a, F b) { return _mm512_div_ps(a, b); }
  static void Spread(R m, R& lo0, R& hi0, R& lo1, R& hi1) {
    lo0 = _mm512_shuffle_epi8(m, Quarters(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    hi0 = _mm512_shuffle_epi8(m, Quarters(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    lo1 = _mm512_shuffle_epi8(m, Quarters(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    hi1 = _mm512_shuffle_epi8(
        m, Quarters(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
  }
  static void SpreadLow(R m, R& lo0, R& lo1) {
    lo0 = _mm512_shuffle_epi8(m, Quarters(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    lo1 = _mm512_shuffle_epi8(m, Quarters(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
  }
  template <int kPos>
  static void SpreadByte(R w, R& lo0, R& lo1) {
    constexpr char z = char(0x80), p0 = char(kPos), p1 = char(4 + kPos), p2 = char(8 + kPos),
                   p3 = char(12 + kPos);
    lo0 = _mm512_shuffle_epi8(w, Quarters(p0, z, p0, z, p0, z, p0, z, p1, z, p1, z, p1, z, p1, z));
    lo1 = _mm512_shuffle_epi8(w, Quarters(p2, z, p2, z, p2, z, p2, z, p3, z, p3, z, p3, z, p3, z));
  }
  static R Lt16(R a, R b) { return _mm512_movm_epi16(_mm512_cmplt_epi16_mask(a, b)); }
  template <int n>
  static R Srai16(R x) {
    return _mm512_srai_epi16(x, n);
  }
  template <int n>
  static R Sll16(R x) {
    return _mm512_slli_epi16(x, n);
  }
  template <int n>
  static R Srl16(R x) {
    return _mm512_srli_epi16(x, n);
  }
  template <int n>
  static R Sra32(R x) {
    return _mm512_srai_epi32(x, n);
  }
  static R Lo16(R x) { return _mm512_unpacklo_epi16(x, _mm512_setzero_si512()); }
  static R Hi16(R x) { return _mm512_unpackhi_epi16(x, _mm512_setzero_si512()); }
  static bool Equal(R a, R b) { return _mm512_cmpneq_epi32_mask(a, b) == 0; }
  template <class Fn>
  static R ByQuarter(R a, R b, Fn f) {
    R out = _mm512_castsi128_si512(f(_mm512_castsi512_si128(a), _mm512_castsi512_si128(b)));
    out = _mm512_inserti32x4(
        out, f(_mm512_extracti32x4_epi32(a, 1), _mm512_extracti32x4_epi32(b, 1)), 1);
    out = _mm512_inserti32x4(
        out, f(_mm512_extracti32x4_epi32(a, 2), _mm512_extracti32x4_epi32(b, 2)), 2);
    return _mm512_inserti32x4(
        out, f(_mm512_extracti32x4_epi32(a, 3), _mm512_extracti32x4_epi32(b, 3)), 3);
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
  F dividend;          // 2^24 + 256
  F pairDividend;      // fl((2^24 + 256) 65537)

  Ops()
      : c128(KeepInRegister<V>(V::Set16(128))),
        c257(KeepInRegister<V>(V::Set16(257))),
        c255(KeepInRegister<V>(V::Set16(255))),
        one32(KeepInRegister<V>(V::Set32(1))),
        c255x32(KeepInRegister<V>(V::Set32(255))),
        dividend(KeepInRegister<V>(V::SetF(16777472.0f))),
        pairDividend(KeepInRegister<V>(V::SetF(1099545182208.0f))) {}
  // The same constants left to the compiler, for helpers called inside a row's loop, where it
  // hoists them itself.
  struct Plain {};
  explicit Ops(Plain)
      : c128(V::Set16(128)),
        c257(V::Set16(257)),
        c255(V::Set16(255)),
        one32(V::Set32(1)),
        c255x32(V::Set32(255)),
        dividend(V::SetF(16777472.0f)),
        pairDividend(V::SetF(1099545182208.0f)) {}

  // Div255 and Mul255 per 16-bit lane (the equality is proved at Div255V).
  R Mul(R x, R y) const { return V::MulHiU16(V::Add16(V::MulLo16(x, y), c128), c257); }
  // The same with (t + (t >> 8)) >> 8 for the high multiply: two instructions more but none on
  // the multiplier, for loops that multiply more than anything else.
  R MulByShifts(R x, R y) const {
    const R t = V::Add16(V::MulLo16(x, y), c128);
    return V::template Srl16<8>(V::Add16(t, V::template Srl16<8>(t)));
  }
  R Inv(R x) const { return V::Sub16(c255, x); }
  // 255 - x for values held one per 32-bit lane (the high halves stay 0).
  R InvLanes(R x) const { return V::Sub16(c255x32, x); }
  // floor(fl((2^24 + 256) / max(r, 1))) per 32-bit lane: the multiplier of the header's division.
  R Multiplier(R r) const { return MultiplierOfNonzero(V::Max16(r, one32)); }
  // The same without the max, for callers that replace every lane where r is 0 (whatever the
  // conversion of the infinite quotient gives there).
  R MultiplierOfNonzero(R r) const { return V::CvtI(V::DivF(dividend, V::CvtF(r))); }
  // The same for r >= 1 held in both 16-bit lanes of its 32-bit lane, as r 65537 (below 2^24, so
  // its float is exact): with the dividend scaled alike, the quotient is Multiplier(r) for every
  // such r (the exhaustive test compares them), and the high lanes need no clearing first.
  R MultiplierOfPairs(R r) const { return V::CvtI(V::DivF(pairDividend, V::CvtF(r))); }

  // The division with the result alphas one per 32-bit lane, in pixel order (the layout
  // AlphaBytes gives): as p' M / 2^16 for p' = min(p, r') there, with p itself here. For p < r'
  // the quotient is the same; for p >= r' it is at least 256, and below 2^16 since p M / 2^16 <
  // 255 (2^24 + 258) / 2^16, so the unsigned clamp to 255 (kClamp) gives the scalar's 255. Without
  // kClamp a quotient above 32767 would pack as 0: callers whose p never exceeds r except in lanes
  // they replace skip it.
  template <bool kClamp>
  void DivideLanes(R& p0, R& p1, R r) const {
    DivideByMultipliers<kClamp>(p0, p1, Multiplier(r));
  }
  // The same with the multipliers Multiplier(r) worked before, one per 32-bit lane.
  template <bool kClamp>
  void DivideByMultipliers(R& p0, R& p1, R m) const {
    R lo0, hi0, lo1, hi1;
    V::Spread(m, lo0, hi0, lo1, hi1);
    p0 = V::Add16(V::MulLo16(p0, hi0), V::MulHiU16(p0, lo0));
    p1 = V::Add16(V::MulLo16(p1, hi1), V::MulHiU16(p1, lo1));
    if constexpr (kClamp) p0 = V::MinU16(p0, c255), p1 = V::MinU16(p1, c255);
  }
  // The same where each pixel's channels sit in its own 32-bit lane of both registers, two a
  // lane (the even and the odd bytes of the pixel), without the clamp.
  void DividePairsByMultipliers(R& p0, R& p1, R m) const {
    const R lo = V::template BroadcastInPair16<0>(m), hi = V::template BroadcastInPair16<1>(m);
    p0 = V::Add16(V::MulLo16(p0, hi), V::MulHiU16(p0, lo));
    p1 = V::Add16(V::MulLo16(p1, hi), V::MulHiU16(p1, lo));
  }
};

// p0, p1 (bytes in 16-bit lanes) divided by their pixels' result alphas r0, r1 (each in every
// lane of its pixel) as the header says; quotients above 255 are left for the pack.
template <class V>
PIXEL_LANES_INLINE void DivideByAlpha(typename V::R& p0, typename V::R& p1, typename V::R r0,
                                      typename V::R r1) {
  using R = typename V::R;
  const Ops<V> o{typename Ops<V>::Plain()};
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
PIXEL_LANES_INLINE void DivideByAlphaLanes(typename V::R& p0, typename V::R& p1, typename V::R r) {
  Ops<V>().template DivideLanes<kClamp>(p0, p1, r);
}

template <class V>
using Reg = typename V::R;

// Div255, Mul255 and 255 - x of pixel/common/PixelMath.h per 16-bit lane, for x <= 65025 - 128.
// With t = x + 128 = 256q + r, (t + (t >> 8)) >> 8 is q + floor((q + r) / 256) and (t 257) >> 16
// is q + floor((q + r + r / 256) / 256); the two differ only if q + r + r / 256 reached a multiple
// of 256 that q + r does not, which r < 256 rules out. So one high multiply replaces the
// shift-and-add.
template <class V>
PIXEL_LANES_INLINE Reg<V> Div255V(Reg<V> x) {
  return V::MulHiU16(V::Add16(x, V::Set16(128)), V::Set16(257));
}
template <class V>
PIXEL_LANES_INLINE Reg<V> Mul255V(Reg<V> x, Reg<V> y) {
  return Div255V<V>(V::MulLo16(x, y));
}
template <class V>
PIXEL_LANES_INLINE Reg<V> Inv255V(Reg<V> x) {
  return V::Sub16(V::Set16(255), x);
}
// Mask of channel lane `lane` of every pixel (all ones there, zero elsewhere).
template <class V, int lane>
PIXEL_LANES_INLINE Reg<V> LaneMaskV() {
  return V::Set64(uint64_t(0xFFFF) << (16 * lane));
}

// Unpremultiply of pixel/common/PixelMath.h per 16-bit lane, each lane its own divisor
// (p, r <= 255). With a divisor per lane no multiplier is shared, so the header's form would cost
// a division and its splitting per lane; one division of 256 p by r' = max(r, 1) in single
// precision is cheaper and as exact. Both are whole and below 2^24, so the quotient q is correctly
// rounded: a whole q is exact, and any other lies at least 1 / r' from the next integer, which the
// rounding, at most q 2^-24 <= 2^16 / (r' 2^24) < 1 / r', cannot cross, so truncation is the
// floor. A q above 255 packs to at least 256 (the signed pack saturates) and the min gives 255.
// Exact forms without the division were timed against it and lost: rcpps with a Newton step, or
// with an integer correction of the floor, costs eight or ten more instructions per register (the
// Color Dodge and Color Burn rows up to 1.6 times slower), and a 256-entry reciprocal table
// sixteen lane moves more.
template <class V>
PIXEL_LANES_INLINE Reg<V> UnpremultiplyV(Reg<V> p, Reg<V> r) {
  using R = Reg<V>;
  using F = typename V::F;
  const R c255 = V::Set16(255);
  // r = 255 keeps p; a register of it (a clear source under Color Dodge) skips the division.
  if (V::Equal(r, c255)) return p;
  const R p256 = V::template Sll16<8>(p), rr = V::Max16(r, V::Set16(1));
  const F qLo = V::DivF(V::CvtF(V::Lo16(p256)), V::CvtF(V::Lo16(rr)));
  const F qHi = V::DivF(V::CvtF(V::Hi16(p256)), V::CvtF(V::Hi16(rr)));
  return V::Min16(V::Pack32(V::CvtI(qLo), V::CvtI(qHi)), c255);
}

}  // namespace
}  // namespace lanes
}  // namespace pixel

#endif
