// The composite blend's per-pixel rules: a source pixel S (the target's pixel once the source is
// copied in) laid against a comp-against pixel C under a mode's effect E, through an optional
// matte byte M and a weight o (the comp-against's weight, for Multiply the product's). Pixels are
// four bytes in memory order; byte 3 is the fourth (alpha in 'BGRA').
//
// The quotients truncate, as the stored composites were made: ÷ 256 is a shift and ÷ 255 is the
// integer quotient, not the rounding Div255 of the transfer modes.
//
//   without a matte:  R_i = (E(S_i, C_i) (255 - o) + C_i o) >> 8, all four bytes;
//   with a matte:     M = 255 keeps C; else w = 255 - (255 - M)(255 - o) / 255 is C's weight,
//                     R_i = E(S_i, C_i), R_3 = C_3 w / 255, and where C is not opaque the colour
//                     bytes mix by w; the refine step then lays C back over R by R's own fourth
//                     byte, so an opaque comp-against shows through wholly.
// Bits set in the protect mask k keep S's bits: byte i of the pixel against bits 8i to 8i + 7.
#pragma once

#include <cstdint>

#include "pixel/imageops/MultiplyTable.h"

namespace imageops {

// The modes, the items of the Composite dialog's Mode pop-up in order (12 has no item).
enum CompositeMode : int32_t {
  kCompositeBGColor = 1,
  kCompositeNormal = 2,
  kCompositeBlend = 3,
  kCompositeTransparent = 4,
  kCompositeDarker = 5,
  kCompositeLighter = 6,
  kCompositeAdd = 7,
  kCompositeSubtract = 8,
  kCompositeMultiply = 9,
  kCompositeScreen = 10,
  kCompositeDifferenceMatte = 11,
  kCompositeDifference = 12,
};

// The effects of the common form, E(S, C) for one byte.
struct BlendNormal {
  static constexpr uint32_t Effect(uint32_t s, uint32_t) { return s; }
};
struct BlendDarker {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) { return s < c ? s : c; }
};
struct BlendLighter {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) { return s > c ? s : c; }
};
struct BlendAdd {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) { return s + c > 255 ? 255 : s + c; }
};
struct BlendSubtract {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) { return s > c ? s - c : 0; }
};
struct BlendDifference {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) { return s > c ? s - c : c - s; }
};
struct BlendScreen {
  static constexpr uint32_t Effect(uint32_t s, uint32_t c) {
    return 255 - (255 - s) * (255 - c) / 255;
  }
};

struct Pixel4 {
  uint8_t b[4];
};

inline Pixel4 Protect(const Pixel4& r, const Pixel4& s, uint32_t k) {
  Pixel4 out;
  for (int i = 0; i < 4; ++i) {
    const uint8_t keep = uint8_t(k >> (8 * i));
    out.b[i] = uint8_t((r.b[i] & ~keep) | (s.b[i] & keep));
  }
  return out;
}

template <class E>
inline Pixel4 BlendPixel(const Pixel4& s, const Pixel4& c, uint32_t o, uint32_t k) {
  Pixel4 r;
  for (int i = 0; i < 4; ++i)
    r.b[i] = uint8_t((E::Effect(s.b[i], c.b[i]) * (255 - o) + c.b[i] * o) >> 8);
  return Protect(r, s, k);
}

template <class E>
inline Pixel4 BlendPixelMatte(const Pixel4& s, const Pixel4& c, uint32_t m, uint32_t o, uint32_t k,
                              bool refine) {
  if (m == 255) return Protect(c, s, k);
  const uint32_t w = 255 - (255 - m) * (255 - o) / 255;
  Pixel4 r;
  for (int i = 0; i < 3; ++i) r.b[i] = uint8_t(E::Effect(s.b[i], c.b[i]));
  r.b[3] = uint8_t(c.b[3] * w / 255);
  if (c.b[3] < 255 && w > 0)
    for (int i = 0; i < 3; ++i)
      r.b[i] = uint8_t((E::Effect(s.b[i], c.b[i]) * (255 - w) + c.b[i] * w) / 255);
  if (refine) {
    const uint32_t a = r.b[3];
    if (a == 255)
      for (int i = 0; i < 3; ++i) r.b[i] = c.b[i];
    else if (a > 0)
      for (int i = 0; i < 3; ++i) r.b[i] = uint8_t((r.b[i] * (255 - a) + c.b[i] * a) / 255);
  }
  return Protect(r, s, k);
}

// Multiply: w = o, or (255 - M) o / 255 through a matte, is the product's weight; S's fourth
// byte stays. No protect mask.
inline Pixel4 MultiplyPixel(const Pixel4& s, const Pixel4& c, uint32_t w) {
  Pixel4 r;
  for (int i = 0; i < 3; ++i) {
    const uint32_t p = MultiplyTable[c.b[i] * 256u + s.b[i]];
    r.b[i] = uint8_t(w == 255 ? p : (p * w + c.b[i] * (255 - w)) / 255);
  }
  r.b[3] = s.b[3];
  return r;
}

// Transparent: C keyed by its red, green and blue (bytes 2, 1, 0) within the bounds, both
// included, takes S; a matte byte M > 0 then lays C back by M.
struct KeyRange {
  uint16_t upper[3];  // red, green, blue
  uint16_t lower[3];
};
inline Pixel4 KeyPixel(const Pixel4& s, const Pixel4& c, const KeyRange& key, const uint8_t* m) {
  bool inside = true;
  for (int ch = 0; ch < 3; ++ch) {
    const uint32_t v = c.b[2 - ch];
    inside = inside && v >= key.lower[ch] && v <= key.upper[ch];
  }
  Pixel4 r = inside ? s : c;
  if (m && *m > 0)
    for (int i = 0; i < 4; ++i) r.b[i] = uint8_t((c.b[i] * *m + r.b[i] * (255u - *m)) / 255);
  return r;
}

}  // namespace imageops
