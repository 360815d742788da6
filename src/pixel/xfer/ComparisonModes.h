// Darken, Lighten, Difference and Exclusion: channel by channel, never by brightness.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

struct Darken : StraightBlend<Darken> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return s < d ? s : d; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Min16(s, d);
  }
  // The blend faded by the destination alpha, Mul255(B, dA), from Mul255(s, dA) and
  // Mul255(d, dA): the product is monotone in its first factor, so min and it commute.
  template <class V>
  static Reg<V> FadedVector(Reg<V> sdA, Reg<V> ddA) {
    return V::Min16(sdA, ddA);
  }
#endif
};

struct Lighten : StraightBlend<Lighten> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return s > d ? s : d; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Max16(s, d);
  }
  // The blend faded by the destination alpha, Mul255(B, dA), from Mul255(s, dA) and
  // Mul255(d, dA): the product is monotone in its first factor, so max and it commute.
  template <class V>
  static Reg<V> FadedVector(Reg<V> sdA, Reg<V> ddA) {
    return V::Max16(sdA, ddA);
  }
#endif
};

// On premultiplied bytes, so a transparent destination adds nothing to the difference.
struct Difference : PremultipliedBlend<Difference> {
  static constexpr uint32_t Premul(uint32_t s, uint32_t d) { return s > d ? s - d : d - s; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Sub16(V::Max16(s, d), V::Min16(s, d));
  }
#endif
};

// s + d - 2sd/255 as two separately rounded products; rounding once would differ for about half
// of all byte pairs.
struct Exclusion : StraightBlend<Exclusion> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return Mul255(255 - s, d) + Mul255(s, 255 - d);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Add16(Mul255V<V>(Inv255V<V>(s), d), Mul255V<V>(s, Inv255V<V>(d)));
  }
#endif
};

}  // namespace xfer
