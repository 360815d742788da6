// Byte registers of the rank rows at the two widths; internal linkage.
#pragma once

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>

namespace rank {
namespace {

// Supplies the wide rows with a register type R, its width kBytes and the operations they need.
// Load and Store are the unaligned forms, since a window tap can start at any byte offset.
struct Sse2Bytes {
  using R = __m128i;
  static constexpr int32_t kBytes = 16;
  static R Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Compares bytes as unsigned, so 200 ranks above 100; a signed compare would take 200 as -56.
  static R Min(R a, R b) { return _mm_min_epu8(a, b); }
  static R Max(R a, R b) { return _mm_max_epu8(a, b); }
};

#if defined(__AVX2__)
struct Avx2Bytes {
  using R = __m256i;
  static constexpr int32_t kBytes = 32;
  static R Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R Min(R a, R b) { return _mm256_min_epu8(a, b); }
  static R Max(R a, R b) { return _mm256_max_epu8(a, b); }
};
#endif

}  // namespace
}  // namespace rank
