// The one exact division by 255 of every pixel rule in the tree. It lives in the Toolbox, the
// lowest layer that needs it (CopyBits' blend and hilite modes); the pixel engines take it through
// pixel/common/PixelMath.h, which adds the rest of the shared byte arithmetic.
#pragma once

#include <cstdint>

namespace pixel {

// x / 255 rounded to nearest for 0 <= x <= 65025 (a tie cannot occur); Div255(b * 255) == b.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

constexpr uint32_t Mul255(uint32_t x, uint32_t y) { return Div255(x * y); }

// mix(p, q, w): p laid over q by the weight w, with both ends exact. Beside Div255 because the
// movie layer's cross fade mixes by it too.
constexpr uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
  return w == 0 ? q : w == 255 ? p : Div255(p * w) + Div255(q * (255 - w));
}

}  // namespace pixel
