// Resampling of channel buffers: the 3 x 3 smoothing, the bilinear sample, the matrix transform.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace aelib {

namespace {
inline int32_t MD(int32_t a, int32_t f) { return MulDiv(a, f, 65536); }
// A matrix entry in 16.16, saturated: a factor beyond the range (or NaN) would not convert.
inline int32_t Q(double v) {
  const double q = v * 65536.0;
  if (!(q > double(INT32_MIN))) return q != q ? 0 : INT32_MIN;
  return q < double(INT32_MAX) ? int32_t(q) : INT32_MAX;
}
}  // namespace

void ChannelBuffer::Smooth3x3(const ChannelBuffer& s) {
  const int32_t w = mWidth, h = mHeight;
  if (w <= 0 || h <= 0) return;
  // The kernel is the product of 1 2 1 down and across: the column sums first, then across them,
  // edges clamped; the same sums as the nine taps, in another order.
  std::vector<uint16_t> column(size_t(w) + 2);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* up = s.mData + intptr_t(std::max(y - 1, 0)) * w;
    const uint8_t* mid = s.mData + intptr_t(y) * w;
    const uint8_t* down = s.mData + intptr_t(std::min(y + 1, h - 1)) * w;
    uint16_t* v = column.data() + 1;
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    for (; x + 16 <= w; x += 16) {
      const __m128i a = load(up + x), b = load(mid + x), c = load(down + x);
      const __m128i lo =
          _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(c, zero)),
                        _mm_slli_epi16(_mm_unpacklo_epi8(b, zero), 1));
      const __m128i hi =
          _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(c, zero)),
                        _mm_slli_epi16(_mm_unpackhi_epi8(b, zero), 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x + 8), hi);
    }
#endif
    for (; x < w; ++x) v[x] = uint16_t(up[x] + 2 * mid[x] + down[x]);
    v[-1] = v[0];
    v[w] = v[w - 1];
    uint8_t* out = mData + intptr_t(y) * w;
    x = 0;
#if defined(__SSE2__)
    for (; x + 8 <= w; x += 8) {
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(load(v + x - 1), load(v + x + 1)),
                                        _mm_slli_epi16(load(v + x), 1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x),
                       _mm_packus_epi16(_mm_srli_epi16(sum, 4), zero));
    }
#endif
    for (; x < w; ++x) out[x] = uint8_t((v[x - 1] + 2 * v[x] + v[x + 1]) >> 4);
  }
}

uint8_t ChannelBuffer::SampleBilinear(PF_Fixed x, PF_Fixed y, bool interpolate) const {
  const int32_t c = x >> 16, r = y >> 16;
  if (!interpolate) return At(c, r);
  const int32_t c1 = std::min(c + 1, mWidth - 1), r1 = std::min(r + 1, mHeight - 1);
  const int32_t fx = x & 65535, fy = y & 65535;
  const int32_t top = int32_t(At(c, r)) << 16;
  const int32_t g = MD((int32_t(At(c1, r)) << 16) - top, fx);
  const int32_t bottom =
      (int32_t(At(c, r1)) << 16) + MD((int32_t(At(c1, r1)) - int32_t(At(c, r1))) * 65536, fx);
  const int32_t v = (top + g + MD(bottom - top - g, fy)) >> 16;
  return uint8_t(std::clamp(v, 0, 255));
}

void ChannelBuffer::TransformFrom(const ChannelBuffer& source, const Matrix3x3& matrix,
                                  bool interpolate, int32_t samples, bool invert) {
  const Matrix3x3 m = invert ? matrix.Inverse() : matrix;
  const int32_t m00 = Q(m.m[0][0]), m01 = Q(m.m[0][1]), m10 = Q(m.m[1][0]), m11 = Q(m.m[1][1]);
  const int32_t m20 = Q(m.m[2][0]), m21 = Q(m.m[2][1]);
  const int32_t maxX = (source.Width() - 1) << 16, maxY = (source.Height() - 1) << 16;
  auto sample = [&](int32_t x, int32_t y, bool lerp) {
    // The three terms in 64 bits: a far translation with a large product overflowed 32.
    const int32_t sx =
        int32_t(std::clamp<int64_t>(int64_t(MD(y, m10)) + MD(x, m00) + m20, 0, maxX));
    const int32_t sy =
        int32_t(std::clamp<int64_t>(int64_t(MD(y, m11)) + MD(x, m01) + m21, 0, maxY));
    return int32_t(source.SampleBilinear(sx, sy, lerp));
  };
  ProportionalValue& progress = CurrentProgress();
  const bool many = interpolate && samples > 1;
  const int32_t step = many ? 65536 / samples : 0;
  for (int32_t row = 0; row < mHeight; ++row) {
    for (int32_t col = 0; col < mWidth; ++col) {
      const int32_t x = col << 16, y = row << 16;
      if (!many) {
        At(col, row) = uint8_t(sample(x, y, interpolate));
        continue;
      }
      int32_t sum = 0;
      for (int32_t j = 0; j < samples; ++j)
        for (int32_t i = 0; i < samples; ++i) sum += sample(x + i * step, y + j * step, true);
      At(col, row) = uint8_t(std::clamp(sum / (samples * samples), 0, 255));
    }
    progress.Advance(1);
  }
}

}  // namespace aelib
