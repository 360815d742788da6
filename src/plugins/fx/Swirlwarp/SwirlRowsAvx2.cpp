// The positions and the sample of SwirlRows.h built with AVX2 (and without FMA: the operations
// stay those of the scalar form), chosen by SwirlRows.cpp where the processor has it.
#include "pixel/common/Lanes.h"
#include "plugins/fx/Swirlwarp/SwirlRows.h"

#include <cstddef>
#include <type_traits>

namespace fx {

// SwirlPositions four at a time; returns how many it did.
int32_t SwirlPositionsAvx2(const double* sum, double norm, double offset, double gain, double base,
                           double step, double scale, int32_t size, int32_t count, int32_t* out) {
  const double hi = double(size - 1) * 65536.0;
  const __m256d vhi = _mm256_set1_pd(hi), one = _mm256_set1_pd(65536.0);
  const __m256d zero = _mm256_setzero_pd(), vnorm = _mm256_set1_pd(norm);
  const __m256d voffset = _mm256_set1_pd(offset), vgain = _mm256_set1_pd(gain);
  const __m256d two = _mm256_set1_pd(2.0), vscale = _mm256_set1_pd(scale);
  __m256d at = _mm256_set_pd(base + 3.0 * step, base + 2.0 * step, base + step, base);
  const __m256d fourSteps = _mm256_set1_pd(4.0 * step);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4, at = _mm256_add_pd(at, fourSteps)) {
    __m256d v = at;
    if (sum) {
      const __m256d d = _mm256_mul_pd(
          _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(sum + i), vnorm), voffset),
                        vgain),
          two);
      v = _mm256_add_pd(at, _mm256_mul_pd(vscale, d));
    }
    const __m256d p = _mm256_mul_pd(v, one);
    const __m256d q = _mm256_and_pd(_mm256_min_pd(p, vhi), _mm256_cmp_pd(p, zero, _CMP_GT_OQ));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvttpd_epi32(q));
  }
  return i;
}

// SwirlSampleRow four pixels at a time for width >= 2: each pixel's four neighbours in one
// register (the top pair in the low half, the bottom pair in the high), as the SSE2 form lays out
// its two. Returns how many it did.
int32_t SwirlSampleRowAvx2(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height,
                           const int32_t* sx, const int32_t* sy, int32_t count, uint8_t* out) {
  using V = pixel::lanes::Avx2;
  using W = pixel::lanes::Sse2;
  const __m128i c255 = _mm_set1_epi32(255), low = _mm_set1_epi16(0x00FF);
  constexpr int32_t kAhead = 32;
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // The rows read a few steps on asked for early: the reads wander over the layer.
    if (i + kAhead < count) {
      const uint8_t* ahead =
          src + ptrdiff_t(sy[i + kAhead] >> 16) * rowBytes + (sx[i + kAhead] >> 16) * 4;
      _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(ahead + rowBytes), _MM_HINT_T0);
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sx + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + i));
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(x, 8), c255);
    const __m128i fy = _mm_and_si128(_mm_srli_epi32(y, 8), c255);
    const __m128i w11 = pixel::lanes::Mul255V<W>(fx, fy);
    const __m128i w10 = _mm_sub_epi32(fx, w11), w01 = _mm_sub_epi32(fy, w11);
    const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(c255, w10), w01), w11);
    const __m256i weights = _mm256_set_m128i(_mm_packs_epi32(w01, w11), _mm_packs_epi32(w00, w10));
    alignas(16) int32_t col[4], row[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(col), _mm_srai_epi32(x, 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm_srai_epi32(y, 16));
    auto one = [&](auto j) -> __m128i {
      constexpr int k = decltype(j)::value, spread = k * 0x55;
      __m256i w = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(weights, spread), spread);
      int32_t c = col[k];
      if (c == width - 1) {
        // fx is 0 here: the right weights are 0, the left ones go right.
        --c;
        w = _mm256_slli_si256(w, 8);
      }
      const uint8_t* p = src + ptrdiff_t(row[k]) * rowBytes + c * 4;
      const uint8_t* q = row[k] + 1 < height ? p + rowBytes : p;
      const __m128i pairs =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
      const __m256i terms =
          pixel::lanes::Div255V<V>(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs), w));
      const __m128i s =
          _mm_add_epi16(_mm256_castsi256_si128(terms), _mm256_extracti128_si256(terms, 1));
      return _mm_add_epi16(s, _mm_srli_si128(s, 8));
    };
    const __m128i p01 = _mm_unpacklo_epi64(one(std::integral_constant<int, 0>()),
                                           one(std::integral_constant<int, 1>()));
    const __m128i p23 = _mm_unpacklo_epi64(one(std::integral_constant<int, 2>()),
                                           one(std::integral_constant<int, 3>()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                     _mm_packus_epi16(_mm_and_si128(p01, low), _mm_and_si128(p23, low)));
  }
  return i;
}

}  // namespace fx
