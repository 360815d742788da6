// The two alpha frames of the blend modes. A mode names its frame by the base it derives from and
// supplies only its blend function; the frame owns source alpha, opacity, destination alpha and
// the division. Rules that are not blends derive from PixelRule and write the pixel themselves.
//
// Straight frame (colours straight, the blend M mixed over the destination):
//   B = M faded toward the source colour by the destination's transparency,
//       Mul255(M, dA) + Mul255(s, 255 - dA)           (B = s where dA = 0: f is never evaluated)
//   a = Mul255(sA, k); a = 0 keeps d; a = 255 gives (255, B); dA = 0 gives (a, B);
//   otherwise rA = a + Mul255(255 - a, dA) and the premultiplied
//   p = Mul255(B, a) + Mul255(Mul255(d, dA), 255 - a) is divided back by rA.
// Premultiplied frame (the blend sees premultiplied colours, opacity reaches only the alpha):
//   S = Mul255(s, sA), D = Mul255(d, dA), X = g(S, D) (X = S where dA = 0),
//   rA = a + Mul255(255 - a, dA), colour Unpremultiply(X, rA). No shortcut: every pixel is written.
#pragma once

#include "pixel/common/Lanes.h"
#include "pixel/xfer/XferPixel.h"

namespace xfer {

#if PIXEL_LANES_SSE2
// The vector rules are written once against the lane types: V is Sse2, Avx2 or Avx512.
using pixel::lanes::Inv255V;
using pixel::lanes::LaneMaskV;
using pixel::lanes::Mul255V;
using pixel::lanes::Reg;
using pixel::lanes::UnpremultiplyV;
#endif

enum class XferFrame { kStraight, kPremultiplied, kPixel };

template <class Rule>
struct StraightBlend {
  static constexpr XferFrame kFrame = XferFrame::kStraight;
  // True when the blend is the source colour itself (Normal, Behind): B = s with no fade.
  static constexpr bool kPlain = false;
  // True when the effective alpha is Mul255(sA, k), which is sA itself at k = 255.
  static constexpr bool kScalesSourceAlpha = true;

  static uint32_t EffectiveAlpha(uint32_t sA, uint32_t dA, uint32_t k) { return Mul255(sA, k); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> EffectiveAlphaV(Reg<V> sA, Reg<V>, Reg<V> k) {
    return Mul255V<V>(sA, k);
  }
#endif

  // Separable modes give Channel; component modes hide this with a Blend of their own.
  static Px Blend(const Px& s, const Px& d) {
    return {0, Rule::Channel(s.r, d.r), Rule::Channel(s.g, d.g), Rule::Channel(s.b, d.b)};
  }

  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t sA = p.invert ? 255 - s.a : s.a;
    const uint32_t dA = d.a;
    const uint32_t a = Rule::EffectiveAlpha(sA, dA, p.k);
    if (a == 0) return;
    Px b = s;
    if (!Rule::kPlain && dA != 0) {
      const Px m = Rule::Blend(s, d);
      b.r = Mul255(m.r, dA) + Mul255(s.r, 255 - dA);
      b.g = Mul255(m.g, dA) + Mul255(s.g, 255 - dA);
      b.b = Mul255(m.b, dA) + Mul255(s.b, 255 - dA);
    }
    if (a == 255) {
      d = {255, b.r, b.g, b.b};
      return;
    }
    if (dA == 0) {
      d = {a, b.r, b.g, b.b};
      return;
    }
    const uint32_t rA = a + Mul255(255 - a, dA);
    const uint32_t na = 255 - a;
    d = {rA, Unpremultiply(Mul255(b.r, a) + Mul255(Mul255(d.r, dA), na), rA),
         Unpremultiply(Mul255(b.g, a) + Mul255(Mul255(d.g, dA), na), rA),
         Unpremultiply(Mul255(b.b, a) + Mul255(Mul255(d.b, dA), na), rA)};
  }
};

template <class Rule>
struct PremultipliedBlend {
  static constexpr XferFrame kFrame = XferFrame::kPremultiplied;
  // True when g(S, D) is min(255, S + D), which the wide rows take as a saturating byte sum.
  static constexpr bool kSaturatingSum = false;

  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t sA = p.invert ? 255 - s.a : s.a;
    const uint32_t dA = d.a;
    Px x = {0, Mul255(s.r, sA), Mul255(s.g, sA), Mul255(s.b, sA)};
    if (dA != 0) {
      x.r = Rule::Premul(x.r, Mul255(d.r, dA));
      x.g = Rule::Premul(x.g, Mul255(d.g, dA));
      x.b = Rule::Premul(x.b, Mul255(d.b, dA));
    }
    const uint32_t a = Mul255(sA, p.k);
    const uint32_t rA = a + Mul255(255 - a, dA);
    d = {rA, Unpremultiply(x.r, rA), Unpremultiply(x.g, rA), Unpremultiply(x.b, rA)};
  }
};

struct PixelRule {
  static constexpr XferFrame kFrame = XferFrame::kPixel;
};

}  // namespace xfer
