// The one exact division by 255 of every pixel rule in the tree, and the one un-premultiply. They
// live in the Toolbox, the lowest layer that needs them (CopyBits' blend and hilite modes, the
// movie layer's TIFF reader); the pixel engines take them through pixel/common/PixelMath.h, which
// adds the rest of the shared byte arithmetic.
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

// Straight colour back from a premultiplied byte p and alpha r. The factor is 256 and the quotient
// truncates, so p == r gives 256 and only the clamp brings it back to 255; r == 255 keeps p. Here
// because the movie layer's TIFF reader takes premultiplied colour back to straight by it too.
constexpr uint32_t Unpremultiply(uint32_t p, uint32_t r) {
  if (r == 255) return p;
  if (r == 0) return p != 0 ? 255 : 0;
  const uint32_t q = (p << 8) / r;
  return q > 255 ? 255 : q;
}

}  // namespace pixel
