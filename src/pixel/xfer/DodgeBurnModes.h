// Color Dodge (premultiplied frame) and Color Burn (straight frame): the two division modes.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

// The premultiplied destination divided by the complement of the premultiplied source. S = 255
// takes Unpremultiply's r = 0 branch, so nothing divides by zero.
struct ColorDodge : PremultipliedBlend<ColorDodge> {
  static constexpr uint32_t Premul(uint32_t s, uint32_t d) { return Unpremultiply(d, 255 - s); }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return UnpremultiplyV(d, Inv255V(s)); }
#endif
};

// 255 minus the destination's complement divided by the source; s = 0 takes the r = 0 branch.
struct ColorBurn : StraightBlend<ColorBurn> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return 255 - Unpremultiply(255 - d, s); }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return Inv255V(UnpremultiplyV(Inv255V(d), s)); }
#endif
};

}  // namespace xfer
