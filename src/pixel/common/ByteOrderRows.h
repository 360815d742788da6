// Rows of 32-bit pixels with each pixel's four bytes reversed: straight BGRA to ARGB and back, as
// a frame goes to an effect world and its result comes back. Vector rows four pixels a step where
// the build has SSE2; the same bytes either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pixel/common/Lanes.h"

namespace pixel {

// `src` and `dst` may be the same row.
inline void ReversePixelBytes(const uint8_t* src, uint8_t* dst, size_t pixels) {
  size_t i = 0;
#if defined(PIXEL_LANES_SSE2)
  using V = lanes::Sse2;
  for (; i + V::kPixels <= pixels; i += V::kPixels)
    V::Store(dst + i * 4, V::ReverseBytes(V::Load(src + i * 4)));
#endif
  for (; i < pixels; ++i) {
    uint8_t p[4];
    std::memcpy(p, src + i * 4, 4);
    const uint8_t q[4] = {p[3], p[2], p[1], p[0]};
    std::memcpy(dst + i * 4, q, 4);
  }
}

}  // namespace pixel
