// Normal, Dissolve, Behind, Add and Multiply.
#pragma once

#include "pixel/xfer/ProgramRandom.h"
#include "pixel/xfer/XferFrames.h"

namespace xfer {

// The plain "over": the straight frame with the source colour as its own blend. The fade of the
// frame would give the same bytes (Mul255(s, dA) + Mul255(s, 255 - dA) == s), so it is skipped.
struct Normal : StraightBlend<Normal> {
  static constexpr bool kPlain = true;
  static constexpr uint32_t Channel(uint32_t s, uint32_t) { return s; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V>) {
    return s;
  }
#endif
};

// Normal with the source alpha first scaled by the destination's transparency, so the source only
// shows where the destination is not opaque.
struct Behind : StraightBlend<Behind> {
  static constexpr bool kPlain = true;
  static constexpr bool kScalesSourceAlpha = false;
  static constexpr uint32_t Channel(uint32_t s, uint32_t) { return s; }
  static uint32_t EffectiveAlpha(uint32_t sA, uint32_t dA, uint32_t k) {
    return Mul255(Mul255(sA, 255 - dA), k);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V>) {
    return s;
  }
  template <class V>
  static Reg<V> EffectiveAlphaV(Reg<V> sA, Reg<V> dA, Reg<V> k) {
    return Mul255V<V>(Mul255V<V>(sA, Inv255V<V>(dA)), k);
  }
#endif
};

struct Multiply : StraightBlend<Multiply> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return Mul255(s, d); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return Mul255V<V>(s, d);
  }
#endif
};

// Premultiplied sum, clamped.
struct Add : PremultipliedBlend<Add> {
  static constexpr bool kSaturatingSum = true;
  static constexpr uint32_t Premul(uint32_t s, uint32_t d) { return Min255(s + d); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> s, Reg<V> d) {
    return V::Min16(V::Add16(s, d), V::Set16(255));
  }
#endif
};

// Whole pixels in a random scatter whose density follows a = Mul255(sA, k): one draw per pixel of
// the area, also where a is 0, so the sequence a call consumes depends only on the area's size.
// The pixel that fires takes the source colour and the stored (not inverted) source alpha over d.
struct Dissolve : PixelRule {
  static constexpr bool kDrawsPerPixel = true;
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t sA = p.invert ? 255 - s.a : s.a;
    const uint32_t a = Mul255(sA, p.k);
    const int32_t v = NextProgramRandom(*p.random);
    const uint32_t r = uint32_t(double(v) * (255.0 / 32768.0));
    if (a > r) d = {s.a + Mul255(d.a, 255 - s.a), s.r, s.g, s.b};
  }
};

}  // namespace xfer
