// Stencil Alpha and Luma, Silhouette Alpha and Luma, Alpha Add and Luminescent Premult. All six
// weigh the source by m = Mul255(a, k), a the (optionally inverted) source alpha.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

inline uint32_t SourceWeight(const Px& s, const XferParams& p) {
  return Mul255(p.invert ? 255 - s.a : s.a, p.k);
}

// HLS lightness of the source colour weighted by m: the mean of its largest and smallest channel.
inline uint32_t WeightedLightness(const Px& s, uint32_t m) {
  const uint32_t r = Mul255(s.r, m), g = Mul255(s.g, m), b = Mul255(s.b, m);
  uint32_t hi = r > g ? r : g, lo = r < g ? r : g;
  hi = b > hi ? b : hi;
  lo = b < lo ? b : lo;
  return (hi + lo) >> 1;
}

// Stencils scale the destination alpha by the source's weight, silhouettes by its complement, so
// that for one source the two results add up to the old alpha exactly. The colour stays.
struct CompositeStencilAlpha : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    d.a = Mul255(d.a, SourceWeight(s, p));
  }
};
struct CompositeSilhouetteAlpha : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    d.a = Mul255(d.a, 255 - SourceWeight(s, p));
  }
};
struct CompositeStencilLuma : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    d.a = Mul255(d.a, WeightedLightness(s, SourceWeight(s, p)));
  }
};
struct CompositeSilhouetteLuma : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    d.a = Mul255(d.a, 255 - WeightedLightness(s, SourceWeight(s, p)));
  }
};

// Premultiplied colours and the two stored alphas added, clamped; the colour is left
// premultiplied. m = 255 replaces the destination outright, so the result jumps between 254 and
// 255.
struct CompositeAlphaAdd : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t m = SourceWeight(s, p);
    if (m == 255) {
      d = {255, s.r, s.g, s.b};
    } else if (m != 0) {
      d = {Min255(s.a + d.a), Min255(Mul255(s.r, m) + Mul255(d.r, d.a)),
           Min255(Mul255(s.g, m) + Mul255(d.g, d.a)), Min255(Mul255(s.b, m) + Mul255(d.b, d.a))};
    }
  }
};

// The source colour taken as premultiplied by m: divided by it first (factor 256, clamped), then
// laid over the destination as Normal does.
struct CompositeLuminescentPremult : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t m = SourceWeight(s, p);
    if (m == 0) return;
    const uint32_t ur = Min255((s.r << 8) / m), ug = Min255((s.g << 8) / m),
                   ub = Min255((s.b << 8) / m);
    if (d.a == 0) {
      d = {m, ur, ug, ub};
      return;
    }
    const uint32_t k = 255 - m;
    const uint32_t nA = m + Mul255(k, d.a);
    const uint32_t tr = Mul255(ur, m) + Mul255(k, Mul255(d.r, d.a));
    const uint32_t tg = Mul255(ug, m) + Mul255(k, Mul255(d.g, d.a));
    const uint32_t tb = Mul255(ub, m) + Mul255(k, Mul255(d.b, d.a));
    d = {nA, Unpremultiply(tr, nA), Unpremultiply(tg, nA), Unpremultiply(tb, nA)};
  }
};

}  // namespace xfer
