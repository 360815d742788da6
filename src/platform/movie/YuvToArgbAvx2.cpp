#include "platform/movie/YuvToArgbAvx2.h"

#include <immintrin.h>

namespace {

template <int sx, bool bgra, bool stream>
int Rows(const Yuv8Lanes& m, int lines, const uint8_t* const ys[2], const uint8_t* us,
         const uint8_t* vs, const uint8_t* const as[2], int width, uint8_t* const out[2]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i yOffset = _mm256_set1_epi16(m.yOffset), cOffset = _mm256_set1_epi16(128);
  const __m256i cy = _mm256_set1_epi16(m.cy), crv = _mm256_set1_epi16(m.crv);
  const __m256i cbuRest = _mm256_set1_epi16(m.cbuRest), cgu = _mm256_set1_epi16(m.cgu);
  const __m256i cgv = _mm256_set1_epi16(m.cgv);
  const __m256i round = _mm256_set1_epi16(16), top = _mm256_set1_epi16(255);
  auto bytes16 = [](const uint8_t* p) {  // sixteen bytes widened to 16-bit lanes, in order
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  };
  // Samples less their offset, times 128.
  auto centred = [](__m256i v, __m256i offset) {
    return _mm256_slli_epi16(_mm256_sub_epi16(v, offset), 7);
  };
  // A channel: luma plus chroma terms shifted to levels, clamped as the SSE2 rows' packs clamp.
  auto channel = [&](__m256i luma, __m256i chroma) {
    const __m256i v = _mm256_srai_epi16(_mm256_adds_epi16(luma, chroma), 5);
    return _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
  };
  auto put = [](uint8_t* q, __m256i v) {
    if constexpr (stream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(q), _mm256_castsi256_si128(v));
      _mm_stream_si128(reinterpret_cast<__m128i*>(q + 16), _mm256_extracti128_si256(v, 1));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), v);
    }
  };
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m256i u, v;
    if constexpr (sx == 1) {
      // Each chroma sample for the two pixels it covers.
      const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2));
      const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2));
      u = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(u8, u8));
      v = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(v8, v8));
    } else {
      u = bytes16(us + x);
      v = bytes16(vs + x);
    }
    u = centred(u, cOffset);
    v = centred(v, cOffset);
    const __m256i rc = _mm256_mulhi_epi16(v, crv);
    const __m256i gc = _mm256_sub_epi16(
        zero, _mm256_add_epi16(_mm256_mulhi_epi16(u, cgu), _mm256_mulhi_epi16(v, cgv)));
    const __m256i bc = _mm256_add_epi16(_mm256_srai_epi16(u, 1), _mm256_mulhi_epi16(u, cbuRest));
    for (int line = 0; line < lines; ++line) {
      const __m256i luma =
          _mm256_adds_epi16(_mm256_mulhi_epi16(centred(bytes16(ys[line] + x), yOffset), cy), round);
      const __m256i r = channel(luma, rc), g = channel(luma, gc), b = channel(luma, bc);
      const __m256i a = as[line] != nullptr ? bytes16(as[line] + x) : top;
      // The channels c0 c1 c2 c3 in memory order, two to a 16-bit lane, then pixels in order.
      const __m256i c01 = bgra ? _mm256_or_si256(b, _mm256_slli_epi16(g, 8))
                               : _mm256_or_si256(a, _mm256_slli_epi16(r, 8));
      const __m256i c23 = bgra ? _mm256_or_si256(r, _mm256_slli_epi16(a, 8))
                               : _mm256_or_si256(g, _mm256_slli_epi16(b, 8));
      const __m256i lo = _mm256_unpacklo_epi16(c01, c23);  // pixels 0-3 and 8-11
      const __m256i hi = _mm256_unpackhi_epi16(c01, c23);  // pixels 4-7 and 12-15
      uint8_t* q = out[line] + x * 4;
      put(q, _mm256_permute2x128_si256(lo, hi, 0x20));
      put(q + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
  }
  return x;
}

}  // namespace

int Yuv8RowsAvx2(const Yuv8Lanes& m, int sx, bool bgra, bool stream, int lines,
                 const uint8_t* const ys[2], const uint8_t* us, const uint8_t* vs,
                 const uint8_t* const as[2], int width, uint8_t* const out[2]) {
  using RowsOf = int (*)(const Yuv8Lanes&, int, const uint8_t* const*, const uint8_t*,
                         const uint8_t*, const uint8_t* const*, int, uint8_t* const*);
  static const RowsOf kRows[2][2][2] = {
      {{Rows<0, false, false>, Rows<0, false, true>}, {Rows<0, true, false>, Rows<0, true, true>}},
      {{Rows<1, false, false>, Rows<1, false, true>}, {Rows<1, true, false>, Rows<1, true, true>}}};
  return kRows[sx != 0][bgra][stream](m, lines, ys, us, vs, as, width, out);
}
