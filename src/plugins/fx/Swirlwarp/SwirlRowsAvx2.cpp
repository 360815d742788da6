// The positions and the sample of SwirlRows.h built with AVX2 (and without FMA: the operations
// stay those of the scalar form), chosen by SwirlRows.cpp where the processor has it.
#include "pixel/common/Lanes.h"
#include "plugins/fx/Swirlwarp/SwirlRows.h"

#include <cstddef>
#include <cstdint>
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
// its two. The four pixels' edges are settled together: on the last column (where fx is 0) the
// pair read is the one left of the pixel with the left weights moved right, on the last row (fy
// 0) the bottom pair is the top one again; so each pixel is left with its two reads at offsets
// worked four at a time. Returns how many it did: none for a layer whose offsets pass 31 bits.
int32_t SwirlSampleRowAvx2(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height,
                           const int32_t* sx, const int32_t* sy, int32_t count, uint8_t* out) {
  using V = pixel::lanes::Avx2;
  using W = pixel::lanes::Sse2;
  if (rowBytes <= 0 || int64_t(height) * rowBytes > int64_t(INT32_MAX)) return 0;
  const __m128i c255 = _mm_set1_epi32(255), low = _mm_set1_epi16(0x00FF);
  const __m128i lastCol = _mm_set1_epi32(width - 1), lastRow = _mm_set1_epi32(height - 1);
  const __m128i pitch = _mm_set1_epi32(rowBytes);
  // Pixel k's weights spread over its pair's lanes: 16-bit words k (left) and 4 + k (right) of
  // each half, four times each.
  auto spread = [](int k) {
    const char l0 = char(2 * k), l1 = char(2 * k + 1), r0 = char(2 * k + 8), r1 = char(2 * k + 9);
    return _mm256_setr_epi8(l0, l1, l0, l1, l0, l1, l0, l1, r0, r1, r0, r1, r0, r1, r0, r1, l0, l1,
                            l0, l1, l0, l1, l0, l1, r0, r1, r0, r1, r0, r1, r0, r1);
  };
  constexpr int32_t kAhead = 32;
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // The rows read a few steps on asked for early, every pixel's: the reads wander over the
    // layer, and neighbours need not share a line.
    if (i + kAhead + 4 <= count) {
      const __m128i ax =
          _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sx + i + kAhead)), 16);
      const __m128i ay =
          _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + i + kAhead)), 16);
      const __m128i ahead = _mm_add_epi32(_mm_mullo_epi32(ay, pitch), _mm_slli_epi32(ax, 2));
      // Each offset taken out of the register, not stored and read back in a loop: the 32-bit
      // build has too few registers to keep that loop's counters.
      auto fetch = [&](int32_t offset) {
        _mm_prefetch(reinterpret_cast<const char*>(src + offset), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(src + offset + rowBytes), _MM_HINT_T0);
      };
      fetch(_mm_cvtsi128_si32(ahead));
      fetch(_mm_extract_epi32(ahead, 1));
      fetch(_mm_extract_epi32(ahead, 2));
      fetch(_mm_extract_epi32(ahead, 3));
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sx + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + i));
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(x, 8), c255);
    const __m128i fy = _mm_and_si128(_mm_srli_epi32(y, 8), c255);
    const __m128i w11 = pixel::lanes::Mul255V<W>(fx, fy);
    const __m128i w10 = _mm_sub_epi32(fx, w11), w01 = _mm_sub_epi32(fy, w11);
    const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(c255, w10), w01), w11);
    const __m128i col = _mm_srai_epi32(x, 16), row = _mm_srai_epi32(y, 16);
    // On the last column w10 and w11 are 0: the left weights become the right ones.
    const __m128i edge = _mm_cmpeq_epi32(col, lastCol);
    const __m128i top =
        _mm_packs_epi32(_mm_andnot_si128(edge, w00), _mm_or_si128(w10, _mm_and_si128(edge, w00)));
    const __m128i bottom =
        _mm_packs_epi32(_mm_andnot_si128(edge, w01), _mm_or_si128(w11, _mm_and_si128(edge, w01)));
    const __m256i weights = _mm256_set_m128i(bottom, top);
    alignas(16) int32_t at[4], below[4];
    const __m128i offset =
        _mm_add_epi32(_mm_mullo_epi32(row, pitch), _mm_slli_epi32(_mm_add_epi32(col, edge), 2));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offset);
    _mm_store_si128(reinterpret_cast<__m128i*>(below),
                    _mm_add_epi32(offset, _mm_and_si128(_mm_cmpgt_epi32(lastRow, row), pitch)));
    // Pixel k's sixteen terms.
    auto terms = [&](int k) -> __m256i {
      const __m128i pairs =
          _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at[k])),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + below[k])));
      const __m256i w = _mm256_shuffle_epi8(weights, spread(k));
      return pixel::lanes::Div255V<V>(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs), w));
    };
    // Two pixels' four quarters summed: their top sums in the low half, bottom sums in the high.
    auto pair = [](__m256i a, __m256i b) {
      return _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    };
    const __m256i s01 = pair(terms(0), terms(1)), s23 = pair(terms(2), terms(3));
    const __m128i p01 =
        _mm_add_epi16(_mm256_castsi256_si128(s01), _mm256_extracti128_si256(s01, 1));
    const __m128i p23 =
        _mm_add_epi16(_mm256_castsi256_si128(s23), _mm256_extracti128_si256(s23, 1));
    // The byte each channel's sum keeps.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                     _mm_packus_epi16(_mm_and_si128(p01, low), _mm_and_si128(p23, low)));
  }
  return i;
}

}  // namespace fx
