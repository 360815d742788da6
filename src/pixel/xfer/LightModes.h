// Screen, Overlay, Soft Light and Hard Light: straight-frame blends of one channel.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

struct Screen : StraightBlend<Screen> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return 255 - Mul255(255 - s, 255 - d); }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return Inv255V(Mul255V(Inv255V(s), Inv255V(d))); }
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
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) {
    const V16 lower = Mul255V(_mm_add_epi16(d, d), s);
    const V16 x = _mm_mullo_epi16(_mm_sub_epi16(_mm_add_epi16(s, s), _mm_set1_epi16(255)), Inv255V(d));
    // Arithmetic shift rounds toward minus infinity; adding 255 to negatives makes it truncate.
    const V16 q = _mm_srai_epi16(_mm_add_epi16(x, _mm_and_si128(_mm_srai_epi16(x, 15), _mm_set1_epi16(255))), 8);
    return SelectV(_mm_cmplt_epi16(d, _mm_set1_epi16(128)), lower, _mm_add_epi16(d, q));
  }
#endif
};

// d^2 + 2sd(1 - d), every product rounded on its own; never above 255.
struct SoftLight : StraightBlend<SoftLight> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return Mul255(d, d) + 2 * Mul255(s, Mul255(d, 255 - d));
  }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) {
    const V16 t = Mul255V(s, Mul255V(d, Inv255V(d)));
    return _mm_add_epi16(Mul255V(d, d), _mm_add_epi16(t, t));
  }
#endif
};

// Decided by the source: multiply by 2s below 128, screen by 2s - 255 from 128 on.
struct HardLight : StraightBlend<HardLight> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return s < 128 ? Mul255(2 * s, d) : 255 - Mul255(2 * (255 - s), 255 - d);
  }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) {
    // Each branch is computed on every lane; the products of the lanes it does not serve may wrap
    // and are discarded by the select.
    const V16 lower = Mul255V(_mm_add_epi16(s, s), d);
    const V16 is = Inv255V(s);
    const V16 upper = Inv255V(Mul255V(_mm_add_epi16(is, is), Inv255V(d)));
    return SelectV(_mm_cmplt_epi16(s, _mm_set1_epi16(128)), lower, upper);
  }
#endif
};

}  // namespace xfer
