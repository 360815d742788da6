// Screen, Overlay, Soft Light and Hard Light: straight-frame blends of one channel.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

struct Screen : StraightBlend<Screen> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return 255 - Mul255(255 - s, 255 - d);
  }
#if PIXEL_LANES_SSE2
  // The same bytes as s + d - Mul255(s, d): (255 - s)(255 - d) is 255 (255 - s - d) + s d, and the
  // rounded quotient of a whole multiple of 255 plus s d is that multiple plus Mul255(s, d).
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Sub16(V::Add16(s, d), Mul255V<V>(s, d));
  }
#endif
};

// Decided by the destination. The upper half is not a rounded screen: it adds
// (2s - 255)(255 - d) / 256 truncated toward zero, which keeps s = 127 and 128 neutral there.
struct Overlay : StraightBlend<Overlay> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    if (d < 128) return Mul255(2 * d, s);
    const int32_t x = (2 * int32_t(s) - 255) * (255 - int32_t(d));
    const int32_t q = x < 0 ? -((-x) >> 8) : x >> 8;
    return uint32_t(int32_t(d) + q);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    using R = Reg<V>;
    const R lower = Mul255V<V>(V::Add16(d, d), s);
    const R x = V::MulLo16(V::Sub16(V::Add16(s, s), V::Set16(255)), Inv255V<V>(d));
    // Arithmetic shift rounds toward minus infinity; adding 255 to negatives makes it truncate.
    const R q =
        V::template Srai16<8>(V::Add16(x, V::And(V::template Srai16<15>(x), V::Set16(255))));
    return V::Select(V::Lt16(d, V::Set16(128)), lower, V::Add16(d, q));
  }
#endif
};

// d^2 + 2sd(1 - d), every product rounded on its own; never above 255.
struct SoftLight : StraightBlend<SoftLight> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return Mul255(d, d) + 2 * Mul255(s, Mul255(d, 255 - d));
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    const Reg<V> t = Mul255V<V>(s, Mul255V<V>(d, Inv255V<V>(d)));
    return V::Add16(Mul255V<V>(d, d), V::Add16(t, t));
  }
#endif
};

// Decided by the source: multiply by 2s below 128, screen by 2s - 255 from 128 on.
struct HardLight : StraightBlend<HardLight> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return s < 128 ? Mul255(2 * s, d) : 255 - Mul255(2 * (255 - s), 255 - d);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    using R = Reg<V>;
    // Each branch is computed on every lane; the products of the lanes it does not serve may wrap
    // and are discarded by the select.
    const R lower = Mul255V<V>(V::Add16(s, s), d);
    const R is = Inv255V<V>(s);
    const R upper = Inv255V<V>(Mul255V<V>(V::Add16(is, is), Inv255V<V>(d)));
    return V::Select(V::Lt16(s, V::Set16(128)), lower, upper);
  }
#endif
};

}  // namespace xfer
