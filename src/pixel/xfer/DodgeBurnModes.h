// Color Dodge (premultiplied frame) and Color Burn (straight frame): the two division modes.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

// The premultiplied destination divided by the complement of the premultiplied source. S = 255
// takes Unpremultiply's r = 0 branch, so nothing divides by zero.
struct ColorDodge : PremultipliedBlend<ColorDodge> {
  static constexpr uint32_t Premul(uint32_t s, uint32_t d) { return Unpremultiply(d, 255 - s); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return UnpremultiplyV<V>(d, Inv255V<V>(s));
  }
#endif
};

// 255 minus the destination's complement divided by the source; s = 0 takes the r = 0 branch.
struct ColorBurn : StraightBlend<ColorBurn> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return 255 - Unpremultiply(255 - d, s);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return Inv255V<V>(UnpremultiplyV<V>(Inv255V<V>(d), s));
  }
#endif
};

}  // namespace xfer
