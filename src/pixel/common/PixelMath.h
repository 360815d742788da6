// The byte arithmetic every pixel engine shares: the exact Div255, Mul255 and Mix and the
// un-premultiply with the factor 256 (defined once, in the Toolbox, which needs them too), and the
// small helpers of the blend rules. The vector twins are in Lanes.h.
#pragma once

#include <cstdint>

#include "platform/toolbox/Div255.h"

namespace pixel {

constexpr uint32_t Min255(uint32_t x) { return x > 255 ? 255 : x; }

// ceil(2^32 / r) for r = 2..255; 2^32 - 1 for r = 1 (which still floors every 256 p >= 256 to at
// least 255); 0 for r = 0, which UnpremultiplyByReciprocal never reads.
struct Reciprocals {
  uint32_t m[256];
  constexpr Reciprocals() : m() {
    m[1] = 0xFFFFFFFFu;
    for (uint32_t r = 2; r < 256; ++r) m[r] = uint32_t(((uint64_t(1) << 32) + r - 1) / r);
  }
};
inline constexpr Reciprocals kReciprocals{};

// Unpremultiply (Div255.h) without the division, for p <= 255: with M = 2^32 / r + e, 0 <= e < 1,
// 256 p M / 2^32 exceeds 256 p / r by less than 2^16 / 2^32 < 1 / r, and 256 p / r lies at least
// 1 / r below the next integer, so the floor is the quotient's. r = 255 gives p (256 at p = 255,
// clamped), as Unpremultiply's own case.
constexpr uint32_t UnpremultiplyByReciprocal(uint32_t p, uint32_t r) {
  if (r == 0) return p != 0 ? 255 : 0;
  const uint32_t q = uint32_t((uint64_t(p << 8) * kReciprocals.m[r]) >> 32);
  return q > 255 ? 255 : q;
}

}  // namespace pixel
