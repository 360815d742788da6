// The vector row of every blend mode, one template over the lane types of pixel/common/Lanes.h, so
// the SSE2, AVX2 and AVX-512 rows of a mode come from the same text: the rule's Vector<V> blend
// inside the frame's arithmetic, whole registers of V::kPixels pixels per step in 16-bit lanes,
// the source reordered into the destination's channel order. Before widening, whole steps are
// sorted by their alpha bytes: a transparent source keeps the destination; an opaque source under a
// plain blend at full opacity is the source with alpha 255; an opaque destination reduces both
// frames to a mix without a division. Only what is left divides, by the one division of Lanes.h.
// Normal and Add run rows of their own (XferWideRows.h); Rows<V> picks.
//
// Everything here has internal linkage (see Lanes.h).
#pragma once

#include <type_traits>
#include <utility>

#include "pixel/common/Lanes.h"
#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/XferFrames.h"
#include "pixel/xfer/XferWideRows.h"

namespace xfer {
namespace wide {
namespace {

using pixel::lanes::Sse2;

// Whether the rule gives a vector form of its blend (detected by overload). Separable blends give
// Vector<V>(s, d), which works in any channel order; the component modes must know which lane is
// red and take the destination format as a tag: Vector<V>(s, d, Dst()).
template <class Rule>
constexpr auto HasPlainVectorImpl(int)
    -> decltype(Rule::template Vector<Sse2>(std::declval<__m128i>(), std::declval<__m128i>()),
                bool()) {
  return true;
}
template <class Rule>
constexpr bool HasPlainVectorImpl(...) {
  return false;
}
template <class Rule, class F>
constexpr auto HasFormatVectorImpl(int)
    -> decltype(Rule::template Vector<Sse2>(std::declval<__m128i>(), std::declval<__m128i>(), F()),
                bool()) {
  return true;
}
template <class Rule, class F>
constexpr bool HasFormatVectorImpl(...) {
  return false;
}
template <class Rule, class F>
constexpr bool kHasFormatVector = HasFormatVectorImpl<Rule, F>(0);
template <class Rule, class F>
constexpr bool kHasVector = HasPlainVectorImpl<Rule>(0) || kHasFormatVector<Rule, F>;

// The blend of two registers in F's channel order.
template <class V, class Rule, class F>
PIXEL_LANES_INLINE Reg<V> BlendV(Reg<V> s, Reg<V> d) {
  if constexpr (kHasFormatVector<Rule, F>) {
    return Rule::template Vector<V>(s, d, F());
  } else {
    return Rule::template Vector<V>(s, d);
  }
}

// The straight frame up to the division: B, the result alpha rA and the premultiplied colour p
// that rA divides.
template <class V, class Rule, class F>
PIXEL_LANES_INLINE void StraightParts(Reg<V> s, Reg<V> d, Reg<V> a, Reg<V> dA, Reg<V>& b,
                                      Reg<V>& rA, Reg<V>& p) {
  b = s;
  if (!Rule::kPlain)
    b = V::Add16(Mul255V<V>(BlendV<V, Rule, F>(s, d), dA), Mul255V<V>(s, Inv255V<V>(dA)));
  const Reg<V> na = Inv255V<V>(a);
  rA = V::Add16(a, Mul255V<V>(na, dA));
  p = V::Add16(Mul255V<V>(b, a), Mul255V<V>(Mul255V<V>(d, dA), na));
}

// The cases of the straight frame around the divided colour q: a = 0 keeps d, dA = 0 gives
// (a, B); a = 255 needs no case of its own (rA = 255 and p = B there).
template <class V, int kA>
PIXEL_LANES_INLINE Reg<V> StraightSelect(Reg<V> q, Reg<V> rA, Reg<V> b, Reg<V> d, Reg<V> a,
                                         Reg<V> dA) {
  const Reg<V> zero = V::Zero();
  const Reg<V> alphaLanes = LaneMaskV<V, kA>();
  Reg<V> out = V::Select(alphaLanes, rA, q);
  out = V::Select(V::Eq16(dA, zero), V::Select(alphaLanes, a, b), out);
  return V::Select(V::Eq16(a, zero), d, out);
}

// p0, p1 divided by their pixels' result alphas rA0, rA1, skipped where every alpha is 255 (the
// division would give p back, 256 at p = 255 packing to 255).
template <class V>
PIXEL_LANES_INLINE void DivideUnlessOpaque(Reg<V>& p0, Reg<V>& p1, Reg<V> rA0, Reg<V> rA1) {
  if (V::Equal(V::And(rA0, rA1), V::Set16(255))) return;
  DivideByAlpha<V>(p0, p1, rA0, rA1);
}

// Whole registers of a row of a blend mode; returns the pixels done, which the caller's narrower
// row finishes.
template <class V, class Rule, class Src, class Dst>
int32_t BlendRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  using R = Reg<V>;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr bool kStraight = Rule::kFrame == XferFrame::kStraight;
  constexpr int kA = Dst::kA;
  // Every straight rule's effective alpha is a product with the opacity byte: k = 0 keeps d.
  if (kStraight && p.k == 0) return width;
  const R zero = V::Zero();
  const R k = V::Set16(p.k);
  const R v255 = V::Set16(255);
  const R alphaLanes = LaneMaskV<V, kA>();
  const R dstAlphaBytes = V::Set32(0xFFu << (8 * kA));
  const R srcAlphaBytes = V::Set32(0xFFu << (8 * Src::kA));
  // The stored source alphas that make the (possibly inverted) source alpha 0 and 255.
  const R clearSource = p.invert ? srcAlphaBytes : zero;
  const R opaqueSource = p.invert ? zero : srcAlphaBytes;
  const bool fullOpacity = p.k == 255;  // Mul255(sA, 255) is sA
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    const R sw = V::Load(s + 4 * x);
    const R dw = V::Load(d + 4 * x);
    uint8_t* out = d + 4 * x;
    const R sAlpha = V::And(sw, srcAlphaBytes);
    if constexpr (kStraight) {
      // sA = 0 makes every straight rule's effective alpha 0.
      if (V::Equal(sAlpha, clearSource)) continue;
      if constexpr (Rule::kPlain && Rule::kScalesSourceAlpha && !kSwap) {
        if (fullOpacity && V::Equal(sAlpha, opaqueSource)) {
          V::Store(out, V::Or(sw, dstAlphaBytes));
          continue;
        }
      }
    }
    const bool opaqueDestination = V::Equal(V::And(dw, dstAlphaBytes), dstAlphaBytes);
    if constexpr (!kStraight) {
      // Over an opaque destination rA is 255 whatever the opacity: under a saturating sum S = 0
      // leaves d and S = s is the saturating sum of the stored bytes.
      if constexpr (Rule::kSaturatingSum) {
        if (opaqueDestination) {
          if (V::Equal(sAlpha, clearSource)) continue;
          if (!kSwap && V::Equal(sAlpha, opaqueSource)) {
            V::Store(out, V::Or(V::AddsU8(sw, dw), dstAlphaBytes));
            continue;
          }
        }
      }
    }
    R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
    if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
    const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    R sA0 = V::template Broadcast16<kA>(s0), sA1 = V::template Broadcast16<kA>(s1);
    if (p.invert) sA0 = Inv255V<V>(sA0), sA1 = Inv255V<V>(sA1);
    R r0, r1;
    if (opaqueDestination) {
      // The result alpha is 255 and nothing divides: the straight frame's colour is
      // Mul255(M, a) + Mul255(d, 255 - a) in every case, a = 0 and a = 255 included; the
      // premultiplied frame's colour is g(S, d).
      if constexpr (kStraight) {
        R a0 = sA0, a1 = sA1;
        if (!(Rule::kScalesSourceAlpha && fullOpacity))
          a0 = Rule::template EffectiveAlphaV<V>(sA0, v255, k),
          a1 = Rule::template EffectiveAlphaV<V>(sA1, v255, k);
        const R m0 = Rule::kPlain ? s0 : BlendV<V, Rule, Dst>(s0, d0);
        const R m1 = Rule::kPlain ? s1 : BlendV<V, Rule, Dst>(s1, d1);
        r0 = V::Add16(Mul255V<V>(m0, a0), Mul255V<V>(d0, Inv255V<V>(a0)));
        r1 = V::Add16(Mul255V<V>(m1, a1), Mul255V<V>(d1, Inv255V<V>(a1)));
      } else if constexpr (Rule::kSaturatingSum) {
        // g(S, d) = min(255, S + d) is the saturating byte sum.
        const R sum = V::AddsU8(V::PackBytes(Mul255V<V>(s0, sA0), Mul255V<V>(s1, sA1)), dw);
        V::Store(out, V::Or(sum, dstAlphaBytes));
        continue;
      } else {
        r0 = BlendV<V, Rule, Dst>(Mul255V<V>(s0, sA0), d0);
        r1 = BlendV<V, Rule, Dst>(Mul255V<V>(s1, sA1), d1);
      }
      V::Store(out, V::Or(V::PackBytes(r0, r1), dstAlphaBytes));
      continue;
    }
    const R dA0 = V::template Broadcast16<kA>(d0), dA1 = V::template Broadcast16<kA>(d1);
    if constexpr (kStraight) {
      R a0 = sA0, a1 = sA1;
      if (!(Rule::kScalesSourceAlpha && fullOpacity))
        a0 = Rule::template EffectiveAlphaV<V>(sA0, dA0, k),
        a1 = Rule::template EffectiveAlphaV<V>(sA1, dA1, k);
      // Steps whose effective alphas all came to 0 keep the destination; opaque ones under a
      // plain blend become the source with alpha 255.
      if (V::Equal(V::Or(a0, a1), zero)) continue;
      if (Rule::kPlain && V::Equal(V::And(a0, a1), v255)) {
        r0 = V::Or(s0, V::And(alphaLanes, v255));
        r1 = V::Or(s1, V::And(alphaLanes, v255));
      } else {
        R b0, b1, rA0, rA1, q0, q1;
        StraightParts<V, Rule, Dst>(s0, d0, a0, dA0, b0, rA0, q0);
        StraightParts<V, Rule, Dst>(s1, d1, a1, dA1, b1, rA1, q1);
        DivideUnlessOpaque<V>(q0, q1, rA0, rA1);
        r0 = StraightSelect<V, kA>(q0, rA0, b0, d0, a0, dA0);
        r1 = StraightSelect<V, kA>(q1, rA1, b1, d1, a1, dA1);
      }
    } else {
      // Premultiplied frame: X = g(S, D) (S where dA = 0) divided by rA.
      const R sp0 = Mul255V<V>(s0, sA0), sp1 = Mul255V<V>(s1, sA1);
      R x0 = V::Select(V::Eq16(dA0, zero), sp0, BlendV<V, Rule, Dst>(sp0, Mul255V<V>(d0, dA0)));
      R x1 = V::Select(V::Eq16(dA1, zero), sp1, BlendV<V, Rule, Dst>(sp1, Mul255V<V>(d1, dA1)));
      const R a0 = fullOpacity ? sA0 : Mul255V<V>(sA0, k),
              a1 = fullOpacity ? sA1 : Mul255V<V>(sA1, k);
      const R rA0 = V::Add16(a0, Mul255V<V>(Inv255V<V>(a0), dA0));
      const R rA1 = V::Add16(a1, Mul255V<V>(Inv255V<V>(a1), dA1));
      DivideUnlessOpaque<V>(x0, x1, rA0, rA1);
      r0 = V::Select(alphaLanes, rA0, x0);
      r1 = V::Select(alphaLanes, rA1, x1);
    }
    V::Store(out, V::PackBytes(r0, r1));
  }
  return x;
}

// The whole registers of a row of any mode at width V: Normal's and Add's own rows, the blend row
// where the rule has a vector form, none otherwise.
template <class V, class Rule, class Src, class Dst>
int32_t Rows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  if constexpr (std::is_same_v<Rule, Normal>) {
    return NormalRows<V, Src, Dst>(s, d, width, p);
  } else if constexpr (std::is_same_v<Rule, Add>) {
    return AddRows<V, Src, Dst>(s, d, width, p);
  } else if constexpr (kHasVector<Rule, Dst>) {
    return BlendRows<V, Rule, Src, Dst>(s, d, width, p);
  } else {
    (void)s, (void)d, (void)width, (void)p;
    return 0;
  }
}

}  // namespace
}  // namespace wide
}  // namespace xfer
