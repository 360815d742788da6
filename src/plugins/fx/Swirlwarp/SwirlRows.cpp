#include "plugins/fx/Swirlwarp/SwirlRows.h"

#include "pixel/common/Lanes.h"
#include "pixel/common/PixelMath.h"
#include "plugins/AELib/NoiseRows.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace fx {

#if defined(VISTREL_SWIRL_AVX2)
// SwirlRowsAvx2.cpp: from the first pixel on, as many as they do (a multiple of four).
int32_t SwirlPositionsAvx2(const double* sum, double norm, double offset, double gain, double base,
                           double step, double scale, int32_t size, int32_t count, int32_t* out);
int32_t SwirlSampleRowAvx2(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height,
                           const int32_t* sx, const int32_t* sy, int32_t count, uint8_t* out);
#endif

namespace {

// SourcePosition of SwirlNoise.h.
inline int32_t Position(double v, double hi) {
  const double p = v * 65536.0;
  if (!(p > 0.0)) return 0;
  return p >= hi ? int32_t(hi) : int32_t(p);
}

}  // namespace

void SwirlPositions(const double* sum, double norm, double offset, double gain, double base,
                    double step, double scale, int32_t size, int32_t count, int32_t* out) {
  const double hi = double(size - 1) * 65536.0;
  // base and step are whole pixels, and so is every base + i step: each at below is exact.
  int32_t i = 0;
#if defined(VISTREL_SWIRL_AVX2)
  if (aelib::NoiseRowsAvx2()) {
    i = SwirlPositionsAvx2(sum, norm, offset, gain, base, step, scale, size, count, out);
    if (sum) sum += i;
    out += i, count -= i, base += double(i) * step, i = 0;
  }
#endif
#if defined(__SSE2__)
  // min(p, hi) is hi at and above hi (and for an infinite p), and the mask of p > 0 clears NaN
  // and every p at most 0; the truncation of a value in [0, hi] fits 32 bits.
  const __m128d vhi = _mm_set1_pd(hi), one = _mm_set1_pd(65536.0), zero = _mm_setzero_pd();
  const __m128d vnorm = _mm_set1_pd(norm), voffset = _mm_set1_pd(offset);
  const __m128d vgain = _mm_set1_pd(gain), two = _mm_set1_pd(2.0), vscale = _mm_set1_pd(scale);
  __m128d at = _mm_set_pd(base + step, base), twice = _mm_set1_pd(2.0 * step);
  for (; i + 2 <= count; i += 2, at = _mm_add_pd(at, twice)) {
    __m128d v = at;
    if (sum) {
      const __m128d d = _mm_mul_pd(
          _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(sum + i), vnorm), voffset), vgain), two);
      v = _mm_add_pd(at, _mm_mul_pd(vscale, d));
    }
    const __m128d p = _mm_mul_pd(v, one);
    const __m128d q = _mm_and_pd(_mm_min_pd(p, vhi), _mm_cmpgt_pd(p, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_cvttpd_epi32(q));
  }
#endif
  for (; i < count; ++i) {
    const double at = base + double(i) * step;
    out[i] = Position(sum ? at + scale * ((sum[i] * norm + offset) * gain * 2.0) : at, hi);
  }
}

namespace {

// The program's bilinear sample at one position (ResampleSamplers.h): a neighbour whose weight is
// 0 is not read, and on the layer only the right and bottom ones can lie outside it.
void SampleOne(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height, int32_t x,
               int32_t y, uint8_t* out) {
  const int32_t col = x >> 16, row = y >> 16;
  const uint32_t fx = uint32_t(x >> 8) & 255, fy = uint32_t(y >> 8) & 255;
  const uint32_t w11 = pixel::Div255(fx * fy), w10 = fx - w11, w01 = fy - w11;
  const uint32_t w[4] = {255 - w10 - w01 - w11, w10, w01, w11};
  const bool right = col + 1 < width, bottom = row + 1 < height;
  const uint8_t* at[4] = {src + ptrdiff_t(row) * rowBytes + col * 4, nullptr, nullptr, nullptr};
  if (w[1] && right) at[1] = at[0] + 4;
  if (w[2] && bottom) at[2] = at[0] + rowBytes;
  if (w[3] && right && bottom) at[3] = at[0] + rowBytes + 4;
  if (!w[0]) at[0] = nullptr;
  for (int ch = 0; ch < 4; ++ch) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      if (at[k]) v += pixel::Div255(at[k][ch] * w[k]);
    out[ch] = uint8_t(v);
  }
}

}  // namespace

void SwirlSampleRow(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height,
                    const int32_t* sx, const int32_t* sy, int32_t count, uint8_t* out) {
  int32_t i = 0;
#if defined(VISTREL_SWIRL_AVX2)
  if (width >= 2 && aelib::NoiseRowsAvx2())
    i = SwirlSampleRowAvx2(src, rowBytes, width, height, sx, sy, count, out);
#endif
#if defined(__SSE2__)
  if (width >= 2) {
    using V = pixel::lanes::Sse2;
    using pixel::lanes::Div255V;
    using pixel::lanes::Mul255V;
    const __m128i c255 = _mm_set1_epi32(255), low = _mm_set1_epi16(0x00FF);
    // Four pixels' weights at a time in 32-bit lanes; then each pixel on its own: its two rows
    // read as one pair of neighbours each. A pixel on the last column has no right weight; it
    // reads the pair left of it with the left weight moved onto the pair's right pixel. On the
    // last row the bottom weights are 0 and the bottom pair is the top one again.
    for (; i + 4 <= count; i += 4) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sx + i));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + i));
      const __m128i fx = _mm_and_si128(_mm_srli_epi32(x, 8), c255);
      const __m128i fy = _mm_and_si128(_mm_srli_epi32(y, 8), c255);
      const __m128i w11 = Mul255V<V>(fx, fy);  // fx fy < 2^16: the high halves stay 0
      const __m128i w10 = _mm_sub_epi32(fx, w11), w01 = _mm_sub_epi32(fy, w11);
      const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(c255, w10), w01), w11);
      // 16-bit weights: the top pair's in lanes 0-3 (left) and 4-7 (right), the bottom's alike.
      const __m128i top = _mm_packs_epi32(w00, w10), bottom = _mm_packs_epi32(w01, w11);
      alignas(16) int32_t col[4], row[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(col), _mm_srai_epi32(x, 16));
      _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm_srai_epi32(y, 16));
      // Pixel j of the four: its weights spread over its pair's lanes.
      auto one = [&](auto j) -> __m128i {
        constexpr int k = decltype(j)::value, spread = k * 0x55;
        __m128i wt = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, spread), spread);
        __m128i wb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bottom, spread), spread);
        int32_t c = col[k];
        if (c == width - 1) {
          // fx is 0 here: the right weights are 0, the left ones go right.
          --c;
          wt = _mm_slli_si128(wt, 8), wb = _mm_slli_si128(wb, 8);
        }
        const uint8_t* p = src + ptrdiff_t(row[k]) * rowBytes + c * 4;
        const uint8_t* q = row[k] + 1 < height ? p + rowBytes : p;
        const __m128i a = V::Lo8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        const __m128i b = V::Lo8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
        const __m128i s =
            _mm_add_epi16(Div255V<V>(_mm_mullo_epi16(a, wt)), Div255V<V>(_mm_mullo_epi16(b, wb)));
        // Left plus right in the low four lanes.
        return _mm_add_epi16(s, _mm_srli_si128(s, 8));
      };
      const __m128i p01 = _mm_unpacklo_epi64(one(std::integral_constant<int, 0>()),
                                             one(std::integral_constant<int, 1>()));
      const __m128i p23 = _mm_unpacklo_epi64(one(std::integral_constant<int, 2>()),
                                             one(std::integral_constant<int, 3>()));
      // The byte each channel's sum keeps.
      const __m128i result[2] = {_mm_and_si128(p01, low), _mm_and_si128(p23, low)};
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                       _mm_packus_epi16(result[0], result[1]));
    }
  }
#endif
  for (; i < count; ++i) SampleOne(src, rowBytes, width, height, sx[i], sy[i], out + 4 * i);
}

}  // namespace fx
