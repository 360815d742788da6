// The two lane widths of the convolution rows: doubles for the separable passes, 16-bit words for
// the custom kernel. Internal linkage, so the AVX2 file's copy never stands in for the SSE2 one.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>

namespace convolve {
namespace {

struct Sse2Lanes {
  using D = __m128d;
  using I = __m128i;
  using F = __m128;
  static constexpr int32_t kDoubles = 2;
  static constexpr int32_t kWords = 8;
  static D ZeroD() { return _mm_setzero_pd(); }
  static D SetD(double v) { return _mm_set1_pd(v); }
  static D LoadD(const double* p) { return _mm_loadu_pd(p); }
  static void StoreD(double* p, D v) { _mm_storeu_pd(p, v); }
  static D AddD(D a, D b) { return _mm_add_pd(a, b); }
  static D MulD(D a, D b) { return _mm_mul_pd(a, b); }
  static I ZeroI() { return _mm_setzero_si128(); }
  static I SetI16(int16_t v) { return _mm_set1_epi16(v); }
  static F SetF(float v) { return _mm_set1_ps(v); }
  static I LoadBytesAsWords(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  }
  static I AddI16(I a, I b) { return _mm_add_epi16(a, b); }
  static I MulI16(I a, I b) { return _mm_mullo_epi16(a, b); }
  static I DivideTrunc16(I v, F d) {
    const I lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    const I hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    const I qlo = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(lo), d));
    const I qhi = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(hi), d));
    return _mm_packs_epi32(qlo, qhi);
  }
  static void StoreWordsAsBytesClamped(uint8_t* p, I v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
  }
};

// Bytes of all ones where a and b are equal, and as bits (bit i for byte i): the byte rows'
// bookkeeping of open lanes, at either width.
inline __m128i EqualBytes(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
inline uint32_t EqualByteBits(__m128i a, __m128i b) {
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}
#if defined(__AVX2__)
inline __m256i EqualBytes(__m256i a, __m256i b) { return _mm256_cmpeq_epi8(a, b); }
inline uint32_t EqualByteBits(__m256i a, __m256i b) {
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
}
#endif

#if defined(__AVX2__)
struct Avx2Lanes {
  using D = __m256d;
  using I = __m256i;
  using F = __m256;
  static constexpr int32_t kDoubles = 4;
  static constexpr int32_t kWords = 16;
  static D ZeroD() { return _mm256_setzero_pd(); }
  static D SetD(double v) { return _mm256_set1_pd(v); }
  static D LoadD(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreD(double* p, D v) { _mm256_storeu_pd(p, v); }
  static D AddD(D a, D b) { return _mm256_add_pd(a, b); }
  static D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
  static I ZeroI() { return _mm256_setzero_si256(); }
  static I SetI16(int16_t v) { return _mm256_set1_epi16(v); }
  static F SetF(float v) { return _mm256_set1_ps(v); }
  static I LoadBytesAsWords(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static I AddI16(I a, I b) { return _mm256_add_epi16(a, b); }
  static I MulI16(I a, I b) { return _mm256_mullo_epi16(a, b); }
  static I DivideTrunc16(I v, F d) {
    const I lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    const I hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    const I qlo = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(lo), d));
    const I qhi = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(hi), d));
    // packs works within 128-bit halves; put the quarters back in order.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(qlo, qhi), 0xD8);
  }
  static void StoreWordsAsBytesClamped(uint8_t* p, I v) {
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
  }
};
#endif

}  // namespace
}  // namespace convolve
