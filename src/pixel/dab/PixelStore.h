// The per-pixel store functions of the dab loops: the last step of every dab pixel, which takes
// the paint pixel P (the blend result), the base pixel O (the frame before the stroke), the
// destination pixel D and the weight c, and returns the pixel to store.
//
// Two families. Mix (the clip composites without alpha) restarts from the base on every dab and
// writes only the paint channel's bytes:
//   c = 0 gives D; otherwise the channel's bytes are Mix(O, P, c) = mul(P, c) + mul(O, 255 - c)
//   (P's own at c = 255) over D. MixRgba writes the alpha 255 - P.a, so a paint alpha of 0 paints
//   opaque; MixRgbaErase and MixAlpha take P.a as it stands.
// Over (the clip composites with alpha) lays P over O by an effective alpha a and builds up the
// frame's alpha. For the colour bytes K of the member:
//   a = mul(X.a, c), X being P, D (RgbPreserve) or O (the one-channel Preserve members);
//   a = 0 gives O; otherwise A = a + mul(O.a, 255 - a) and each byte of K is
//   t = mul(P.k, a) + mul(mul(O.k, O.a), 255 - a), un-premultiplied as min(255, 256 t / A)
//   (t itself at A = 255; mul(x, 255) = x, so the premultiply of an opaque base is exact).
//   RgbPreserve with P.a = 0, and the one-channel members without Preserve over O.a = 0, take K
//   from P and the alpha a outright.
// OverAlpha and OverRgbErase follow rules of their own, given at their definitions.
#pragma once

#include <cstdint>

#include "pixel/common/PixelMath.h"

namespace dab {

using pixel::Div255;
using pixel::Mul255;

// A 32-bit pixel of the dab code, bytes in memory order blue, green, red, alpha.
struct PixelBGRA8 {
  uint8_t b, g, r, a;
  bool operator==(const PixelBGRA8& o) const {
    return b == o.b && g == o.g && r == o.r && a == o.a;
  }
  bool operator!=(const PixelBGRA8& o) const { return !(*this == o); }
};
static_assert(sizeof(PixelBGRA8) == 4, "a dab pixel is four bytes");

using PixelStoreFn = PixelBGRA8 (*)(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c);

enum class PixelStore {
#define DAB_STORE(name) k##name,
#include "pixel/dab/PixelStores.inc"
};
constexpr int kPixelStoreCount = 17;

// The function of a kind, and its name ("OverRgb").
PixelStoreFn PixelStoreFunction(PixelStore kind);
const char* PixelStoreName(PixelStore kind);

// mix(o, p, w) of the header: p laid over o by w, both ends exact.
constexpr uint32_t MixByte(uint32_t o, uint32_t p, uint32_t w) { return pixel::Mix(p, o, w); }

// x by w over y, for single bytes.
constexpr uint32_t LerpByte(uint32_t x, uint32_t y, uint32_t w) {
  return w == 255 ? x : w == 0 ? y : Mul255(x, w) + Mul255(y, 255 - w);
}

// The colour bytes of p by w over q; the alpha byte is q's (every caller sets it afterwards).
constexpr PixelBGRA8 LerpPixelByMask(PixelBGRA8 p, PixelBGRA8 q, uint32_t w) {
  if (w == 0) return q;
  if (w == 255) return {p.b, p.g, p.r, q.a};
  return {uint8_t(Mul255(p.b, w) + Mul255(q.b, 255 - w)),
          uint8_t(Mul255(p.g, w) + Mul255(q.g, 255 - w)),
          uint8_t(Mul255(p.r, w) + Mul255(q.r, 255 - w)), q.a};
}

namespace store {

// The colour bytes a member writes, as a set of byte indices (0 blue, 1 green, 2 red).
enum : uint32_t { kB = 1, kG = 2, kR = 4, kRgb = 7 };

constexpr uint8_t Byte(const PixelBGRA8& x, int k) { return k == 0 ? x.b : k == 1 ? x.g : x.r; }
constexpr void SetByte(PixelBGRA8& x, int k, uint32_t v) {
  (k == 0 ? x.b : k == 1 ? x.g : x.r) = uint8_t(v);
}

constexpr PixelBGRA8 Mix(PixelBGRA8 o, PixelBGRA8 p, PixelBGRA8 d, uint32_t c, uint32_t bytes,
                         bool alpha, uint32_t pa) {
  if (c == 0) return d;
  PixelBGRA8 x = d;
  for (int k = 0; k < 3; ++k)
    if (bytes & (1u << k)) SetByte(x, k, MixByte(Byte(o, k), Byte(p, k), c));
  if (alpha) x.a = uint8_t(MixByte(o.a, pa, c));
  return x;
}

// How a member of the composite rule finds its effective alpha, and its outright case.
enum class AlphaFrom { kPaint, kDestination, kBase };
enum class Outright { kNone, kClearPaint, kClearBase };

constexpr PixelBGRA8 Over(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint32_t c, uint32_t bytes,
                          AlphaFrom from, Outright outright) {
  const uint32_t from8 = from == AlphaFrom::kPaint         ? p.a
                         : from == AlphaFrom::kDestination ? d.a
                                                           : o.a;
  const uint32_t a = Mul255(from8, c);
  if (a == 0) return o;
  PixelBGRA8 x = o;
  if (a == 255 || (outright == Outright::kClearPaint && p.a == 0) ||
      (outright == Outright::kClearBase && o.a == 0)) {
    for (int k = 0; k < 3; ++k)
      if (bytes & (1u << k)) SetByte(x, k, Byte(p, k));
    x.a = uint8_t(a);
    return x;
  }
  const uint32_t inv = 255 - a;
  const uint32_t rA = a + Mul255(o.a, inv);
  for (int k = 0; k < 3; ++k) {
    if (!(bytes & (1u << k))) continue;
    const uint32_t ob = o.a == 255 ? Byte(o, k) : Mul255(Byte(o, k), o.a);
    const uint32_t t = Mul255(Byte(p, k), a) + Mul255(ob, inv);
    SetByte(x, k, rA == 255 ? t : pixel::Min255((t << 8) / rA));
  }
  x.a = uint8_t(rA);
  return x;
}

}  // namespace store

constexpr PixelBGRA8 MixRgb(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kRgb, false, 0);
}
constexpr PixelBGRA8 MixRgba(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kRgb, true, 255u - p.a);
}
constexpr PixelBGRA8 MixRgbaErase(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kRgb, true, p.a);
}
constexpr PixelBGRA8 MixRed(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kR, false, 0);
}
constexpr PixelBGRA8 MixGreen(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kG, false, 0);
}
constexpr PixelBGRA8 MixBlue(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, store::kB, false, 0);
}
constexpr PixelBGRA8 MixAlpha(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Mix(o, p, d, c, 0, true, p.a);
}

constexpr PixelBGRA8 OverRgb(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kRgb, store::AlphaFrom::kPaint, store::Outright::kNone);
}
constexpr PixelBGRA8 OverRgbPreserve(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kRgb, store::AlphaFrom::kDestination,
                     store::Outright::kClearPaint);
}
constexpr PixelBGRA8 OverRed(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kR, store::AlphaFrom::kPaint, store::Outright::kClearBase);
}
constexpr PixelBGRA8 OverGreen(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kG, store::AlphaFrom::kPaint, store::Outright::kClearBase);
}
constexpr PixelBGRA8 OverBlue(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kB, store::AlphaFrom::kPaint, store::Outright::kClearBase);
}
constexpr PixelBGRA8 OverRedPreserve(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kR, store::AlphaFrom::kBase, store::Outright::kNone);
}
constexpr PixelBGRA8 OverGreenPreserve(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kG, store::AlphaFrom::kBase, store::Outright::kNone);
}
constexpr PixelBGRA8 OverBluePreserve(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  return store::Over(p, o, d, c, store::kB, store::AlphaFrom::kBase, store::Outright::kNone);
}

// The alpha byte alone, from the base: O's colour with alpha Mix(O.a, P.a, c).
constexpr PixelBGRA8 OverAlpha(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8, uint8_t c) {
  if (c == 0) return o;
  PixelBGRA8 x = o;
  x.a = uint8_t(MixByte(o.a, p.a, c));
  return x;
}

// Erasing with alpha: the alpha falls to min(255 - P.a, O.a); the colour moves toward the paint's,
// once over an opaque frame, twice where the frame is partly clear, outright where it is clear or
// the weight is full.
constexpr PixelBGRA8 OverRgbErase(PixelBGRA8 p, PixelBGRA8 o, PixelBGRA8 d, uint8_t c) {
  if (c == 0) return d;
  PixelBGRA8 x = p;
  if (d.a != 0 && c != 255) {
    x = LerpPixelByMask(p, o, c);
    if (d.a != 255) x = LerpPixelByMask(p, x, c);
  }
  const uint32_t ia = 255u - p.a;
  x.a = uint8_t(ia < o.a ? ia : o.a);
  return x;
}

}  // namespace dab
