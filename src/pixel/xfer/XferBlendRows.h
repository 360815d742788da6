// The vector row of every blend mode, one template over the lane types of pixel/common/Lanes.h, so
// the SSE2, AVX2 and AVX-512 rows of a mode come from the same text: the rule's Vector<V> blend
// inside the frame's arithmetic, whole registers of V::kPixels pixels per step in 16-bit lanes,
// the source reordered into the destination's channel order. Before widening, whole steps are
// sorted by their alpha bytes: a transparent source keeps the destination; an opaque source under a
// plain blend at full opacity is the source with alpha 255; an opaque destination reduces both
// frames to a mix without a division. Only what is left divides, by the one division of Lanes.h.
// Normal and Add run rows of their own (XferWideRows.h), Dissolve and Alpha Add too
// (XferPixelRows.h); Rows<V> picks.
//
// Everything here has internal linkage (see Lanes.h).
#pragma once

#include <type_traits>
#include <utility>

#include "pixel/common/Lanes.h"
#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/XferFrames.h"
#include "pixel/xfer/XferPixelRows.h"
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

// Whether the rule blends stretches of whole registers of V's pixels as stored
// (PackedStretch<V, Src, Dst>: at SSE2 the blends of the halves V::Lo8 and V::Hi8 widen, at AVX2
// the blends' words): the component modes at SSE2 and AVX2 width.
template <class Rule, class = void>
struct PackedBlendOf : std::false_type {};
template <class Rule>
struct PackedBlendOf<Rule, std::void_t<decltype(Rule::kPackedBlend)>>
    : std::bool_constant<Rule::kPackedBlend> {};
template <class V, class Rule>
constexpr bool kPackedBlend = PackedBlendOf<Rule>::value && (V::kPixels == 4 || V::kPixels == 8);

// The straight frame's colour from a blend M already worked: as StraightColour's general case.
template <class V>
PIXEL_LANES_INLINE void StraightMix(Reg<V> m, Reg<V> s, Reg<V> d, Reg<V> a, Reg<V> dA, Reg<V>& b,
                                    Reg<V>& p) {
  const Reg<V> ddA = Mul255V<V>(d, dA);
  b = V::Add16(Mul255V<V>(m, dA), Mul255V<V>(s, Inv255V<V>(dA)));
  p = V::Add16(Mul255V<V>(b, a), Mul255V<V>(ddA, Inv255V<V>(a)));
}

// Whether the rule gives its blend faded by the destination alpha from the faded channels:
// FadedVector<V>(Mul255(s, dA), Mul255(d, dA)) = Mul255(B(s, d), dA).
template <class Rule>
constexpr auto HasFadedVectorImpl(int)
    -> decltype(Rule::template FadedVector<Sse2>(std::declval<__m128i>(), std::declval<__m128i>()),
                bool()) {
  return true;
}
template <class Rule>
constexpr bool HasFadedVectorImpl(...) {
  return false;
}

// The straight frame's colour up to the division by the result alpha: B and the premultiplied
// colour p = Mul255(B, a) + Mul255(Mul255(d, dA), 255 - a).
template <class V, class Rule, class F>
PIXEL_LANES_INLINE void StraightColour(Reg<V> s, Reg<V> d, Reg<V> a, Reg<V> dA, Reg<V>& b,
                                       Reg<V>& p) {
  const Reg<V> ddA = Mul255V<V>(d, dA);
  if constexpr (Rule::kPlain) {
    b = s;
  } else if constexpr (HasFadedVectorImpl<Rule>(0)) {
    // Mul255(s, 255 - dA) as s - Mul255(s, dA): s dA / 255 never lies halfway between two
    // integers (255 is odd), so both round alike.
    const Reg<V> sdA = Mul255V<V>(s, dA);
    b = V::Add16(V::Sub16(s, sdA), Rule::template FadedVector<V>(sdA, ddA));
  } else {
    b = V::Add16(Mul255V<V>(BlendV<V, Rule, F>(s, d), dA), Mul255V<V>(s, Inv255V<V>(dA)));
  }
  p = V::Add16(Mul255V<V>(b, a), Mul255V<V>(ddA, Inv255V<V>(a)));
}

// p0, p1 divided by their pixels' result alphas rA0, rA1, skipped where every alpha is 255 (the
// division would give p back, 256 at p = 255 packing to 255).
template <class V>
PIXEL_LANES_INLINE void DivideUnlessOpaque(Reg<V>& p0, Reg<V>& p1, Reg<V> rA0, Reg<V> rA1) {
  if (V::Equal(V::And(rA0, rA1), V::Set16(255))) return;
  DivideByAlpha<V>(p0, p1, rA0, rA1);
}

// The straight frame's colours of two registers at once from their blends M already worked (mw0,
// mw1: words in the destination's order), in channel planes as NormalDividePair: every 16-bit
// lane a colour channel, a, dA, rA and the multipliers planes of their own, used as they stand.
// Every case of the frame without selecting among results, by the factors of the products: where
// a = 0, dA counts as 255 and the divisor is 255, so p = Mul(Mul(d, 255), 255) = d divides to d;
// where dA = 0 (and a > 0), B = Mul(M, 0) + Mul(s, 255) = s, a counts as 255 and the divisor is
// 255, so p = s divides to s; a = 255 gives rA = 255 and p = B. rA is the alpha in every case.
template <class V, class Src, class Dst>
PIXEL_LANES_INLINE void StraightDividePair(Reg<V> sw0, Reg<V> sw1, Reg<V> mw0, Reg<V> mw1,
                                           Reg<V>& dw0, Reg<V>& dw1, const Ops<V>& c, Reg<V> k,
                                           bool full, bool invert) {
  using R = Reg<V>;
  constexpr int kA = Dst::kA;
  static_assert(kA == 0 || kA == 3, "alpha first or last");
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kFirst = kA == 3 ? 2 : 0;  // the pair of positions with the alpha
  constexpr int kOther = 2 - kFirst;
  auto source = [](int j) { return kSwap ? 3 - j : j; };
  R out[4], s0, s1, d0, d1, m0, m1;
  PlanesOf<V, source(kFirst), source(kFirst + 1)>(sw0, sw1, s0, s1);
  PlanesOf<V, kFirst, kFirst + 1>(dw0, dw1, d0, d1);
  R a = kA == 3 ? s1 : s0;
  if (invert) a = c.Inv(a);
  if (!full) a = c.Mul(a, k);
  const R dA = kA == 3 ? d1 : d0, na = c.Inv(a);
  const R rA = V::Add16(a, c.Mul(na, dA));
  out[kA] = rA;
  const R zero = V::Zero();
  const R clearSource = V::Eq16(a, zero);
  const R clearSource255 = V::And(clearSource, c.c255);
  const R clearDestination255 = V::And(V::Eq16(dA, zero), c.c255);
  const R aS = V::Or(a, V::AndNot(clearSource, clearDestination255));
  const R dAD = V::Or(dA, clearSource255), ndAD = c.Inv(dAD);
  const R r = V::Or(rA, V::Or(clearSource255, clearDestination255));
  const R lowBytes = V::Set32(0xFF);
  const R mEven = c.MultiplierOfNonzero(V::And(r, lowBytes));
  const R mOdd = c.MultiplierOfNonzero(V::template Srl32<16>(r));
  const R lo = V::EvenOdd16(mEven, V::template Sll32<16>(mOdd));
  const R hi = V::EvenOdd16(V::template Srl32<16>(mEven), mOdd);
  // On the 32-bit build the multiplier is what the loop waits for most: two of the five products
  // a channel round by shifts there (0.1 to 0.2 ms of a 1080p frame); the 64-bit builds lose by it.
  auto mulOffMultiplier = [&](R x, R y) PIXEL_LANES_INLINE_LAMBDA {
    return sizeof(void*) == 4 ? c.MulByShifts(x, y) : c.Mul(x, y);
  };
  auto colour = [&](R sc, R dc, R mc) PIXEL_LANES_INLINE_LAMBDA {
    // p <= r, so the quotient is at most 256 and the pack is the clamp.
    const R b = V::Add16(c.Mul(mc, dAD), mulOffMultiplier(sc, ndAD));
    const R p = V::Add16(c.Mul(b, aS), mulOffMultiplier(c.Mul(dc, dAD), na));
    return V::Add16(V::MulLo16(p, hi), V::MulHiU16(p, lo));
  };
  PlanesOf<V, kFirst, kFirst + 1>(mw0, mw1, m0, m1);
  out[kA == 3 ? 2 : 1] = kA == 3 ? colour(s0, d0, m0) : colour(s1, d1, m1);
  PlanesOf<V, source(kOther), source(kOther + 1)>(sw0, sw1, s0, s1);
  PlanesOf<V, kOther, kOther + 1>(dw0, dw1, d0, d1);
  PlanesOf<V, kOther, kOther + 1>(mw0, mw1, m0, m1);
  out[kOther] = colour(s0, d0, m0);
  out[kOther + 1] = colour(s1, d1, m1);
  PixelsOfPlanes<V>(out, dw0, dw1);
}

// The straight frame's division by rA needs a multiplier per pixel (Ops::Multiplier, a
// single-precision division), the longest chain of a step; worked in the step itself it holds back
// every step after it. So the multipliers of a stretch of registers are worked first, from the
// alpha bytes alone (a and rA as the step works them, one per 32-bit lane), and the steps take
// them ready. None is worked where the destination is opaque, which never divides, nor before the
// first step of a row that divides. At AVX2 width the loop ahead costs more than it hides (it
// loads both frames again and works a and rA a second time: 0.3 to 0.6 ms of a 1080p frame
// under the component modes), so there the step divides by its own rA; at SSE2 width the loop
// ahead is 3 % faster; AVX-512 keeps it, unmeasured.
constexpr int32_t kMultipliersAhead = 64;  // pixels
template <class V>
constexpr bool kMultipliersInStep = V::kPixels == 8;

template <class V, class Rule, class Src, class Dst>
PIXEL_LANES_INLINE void StraightMultipliers(const uint8_t* s, const uint8_t* d, int32_t count,
                                            const XferParams& p, const Ops<V>& ops, uint8_t* out) {
  using R = Reg<V>;
  const R lowBytes = V::Set32(0xFF);
  const R k = V::Set16(p.k);
  const R dstAlphaBytes = V::Set32(0xFFu << (8 * Dst::kA));
  for (int32_t i = 0; i < count; i += V::kPixels) {
    const R dw = V::Load(d + 4 * i);
    if (V::Equal(V::And(dw, dstAlphaBytes), dstAlphaBytes)) continue;
    R sA = AlphaBytes<V, Src::kA>(V::Load(s + 4 * i), lowBytes);
    if (p.invert) sA = ops.InvLanes(sA);
    const R dA = AlphaBytes<V, Dst::kA>(dw, lowBytes);
    R a = sA;
    // Lane-wise on 16-bit lanes: the high halves, 0 in, are cleared again for the conversion.
    if (!(Rule::kScalesSourceAlpha && p.k == 255))
      a = V::And(Rule::template EffectiveAlphaV<V>(sA, dA, k), lowBytes);
    const R rA = V::Add16(a, ops.Mul(ops.InvLanes(a), dA));
    V::Store(out + 4 * i, ops.Multiplier(rA));
  }
}

// The component modes' blends are the longest chain of a step, longer than the processor overlaps
// with the next steps; worked for a stretch of registers in loops of their own ahead of the steps
// that mix them, the loops' shorter chains overlap.
template <class V, class Rule>
constexpr int32_t PackedBlendsAhead() {
  if constexpr (kPackedBlend<V, Rule>) {
    return Rule::kStretch;
  } else {
    return V::kPixels;
  }
}

template <class V, class Rule, class Src, class Dst>
PIXEL_LANES_INLINE void PackedBlendsOf(const uint8_t* s, const uint8_t* d, int32_t count,
                                       Reg<V> clearSource, uint8_t* out) {
  if constexpr (kPackedBlend<V, Rule>) {
    Rule::template PackedStretch<V, Src, Dst>(s, d, count, clearSource, out);
  }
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
  const R lowBytes = V::Set32(0xFF);
  // The stored source alphas that make the (possibly inverted) source alpha 0 and 255.
  const R clearSource = p.invert ? srcAlphaBytes : zero;
  const R opaqueSource = p.invert ? zero : srcAlphaBytes;
  const bool fullOpacity = p.k == 255;  // Mul255(sA, 255) is sA
  // A copy: read through p, it would be loaded again after every store of the row.
  const bool invert = p.invert;
  const Ops<V> ops;
  uint8_t multipliers[4 * kMultipliersAhead];
  (void)multipliers;  // unused where the steps divide by their own rA
  // A source behind its destination in the same row would be read ahead of the writes it waits
  // for: its multipliers are worked a register at a time.
  const bool sourceBehind =
      uintptr_t(s) < uintptr_t(d) && uintptr_t(d) - uintptr_t(s) < 4 * uintptr_t(uint32_t(width));
  const int32_t ahead = sourceBehind ? V::kPixels : kMultipliersAhead;
  int32_t aheadFrom = 0, aheadTo = 0;  // the pixels whose multipliers are held
  (void)ahead, (void)aheadFrom, (void)aheadTo;
  // The multipliers of the division by rA for the register at x: worked in the step, or read
  // from the stretch worked ahead from the first step that divides (so that rows over opaque
  // destinations work none).
  auto multipliersOf = [&](int32_t x, auto rA) PIXEL_LANES_INLINE_LAMBDA {
    if constexpr (kMultipliersInStep<V>) {
      (void)x;
      return ops.Multiplier(rA);
    } else {
      (void)rA;
      if (x >= aheadTo) {
        const int32_t whole = (width - x) / V::kPixels * V::kPixels;
        aheadFrom = x, aheadTo = x + (whole < ahead ? whole : ahead);
        StraightMultipliers<V, Rule, Src, Dst>(s + 4 * x, d + 4 * x, aheadTo - x, p, ops,
                                               multipliers);
      }
      return V::Load(multipliers + 4 * (x - aheadFrom));
    }
  };
  // The component modes' blends of a stretch of registers, worked before the steps that mix them
  // (one register at a time where the source is behind).
  constexpr int32_t kBlendsAhead = PackedBlendsAhead<V, Rule>();
  uint8_t blends[8 * kBlendsAhead];
  const int32_t blendsAhead = sourceBehind ? V::kPixels : kBlendsAhead;
  int32_t blendsFrom = 0, blendsTo = 0;
  // The blends of the register at x as stored (at AVX2, words in the pixels' order) ...
  auto packedWords = [&](int32_t x) PIXEL_LANES_INLINE_LAMBDA {
    if (x >= blendsTo) {
      const int32_t whole = (width - x) / V::kPixels * V::kPixels;
      blendsFrom = x, blendsTo = x + (whole < blendsAhead ? whole : blendsAhead);
      PackedBlendsOf<V, Rule, Src, Dst>(s + 4 * x, d + 4 * x, blendsTo - x, clearSource, blends);
    }
    return V::Load(blends + 4 * (V::kPixels == 8 ? 1 : 2) * (x - blendsFrom));
  };
  // ... and widened as the halves V::Lo8 and V::Hi8.
  auto packedBlends = [&](int32_t x, R& m0, R& m1) PIXEL_LANES_INLINE_LAMBDA {
    if constexpr (V::kPixels == 8) {
      const R m = packedWords(x);
      m0 = V::Lo8(m), m1 = V::Hi8(m);
    } else {
      m0 = packedWords(x);
      m1 = V::Load(blends + 8 * (x - blendsFrom) + 4 * V::kPixels);
    }
  };
  // The component modes at AVX2 width mix two registers at once in channel planes where the
  // destination is not opaque throughout (see StraightDividePair), on the 32-bit build too, where
  // the planes' spills with eight vector registers cost less than the register-at-a-time form's
  // shuffles (measured); not where the source is behind, whose blends are worked a register at a
  // time.
  constexpr bool kPairs = kStraight && kPackedBlend<V, Rule> && V::kPixels == 8;
  const bool pairs = kPairs && !sourceBehind;
  (void)pairs;
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    const R sw = V::Load(s + 4 * x);
    const R dw = V::Load(d + 4 * x);
    uint8_t* out = d + 4 * x;
    const R sAlpha = V::And(sw, srcAlphaBytes);
    if constexpr (kStraight) {
      // sA = 0 makes every straight rule's effective alpha 0.
      if (V::Equal(sAlpha, clearSource)) continue;
    }
    if constexpr (kPairs) {
      if (pairs && x + 2 * V::kPixels <= width &&
          !V::Equal(V::And(dw, dstAlphaBytes), dstAlphaBytes)) {
        const R m0 = packedWords(x), m1 = packedWords(x + V::kPixels);
        R dw0 = dw, dw1 = V::Load(out + 4 * V::kPixels);
        StraightDividePair<V, Src, Dst>(sw, V::Load(s + 4 * x + 4 * V::kPixels), m0, m1, dw0, dw1,
                                        ops, k, fullOpacity, invert);
        V::Store(out, dw0);
        V::Store(out + 4 * V::kPixels, dw1);
        x += V::kPixels;  // the loop's step adds the pair's second
        continue;
      }
    }
    if constexpr (kStraight) {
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
    if constexpr (kStraight && !kHasFormatVector<Rule, Dst> && V::kPixels > 4) {
      if (!opaqueDestination) {
        // A separable blend works in any lane order: the channels are split into the even and the
        // odd bytes of each pixel, so that a pixel sits in its own 32-bit lane of both halves and
        // its values (a, dA, the multiplier) need spreading only to that lane's two 16-bit lanes
        // (a byte shuffle each; at SSE2 width, without one, the widened steps below are cheaper).
        const R sd = kSwap ? V::ReverseBytes(sw) : sw;  // the source in the destination's order
        R a = V::template PairByte<Src::kA>(sw);
        if (invert) a = Inv255V<V>(a);
        const R dA = V::template PairByte<kA>(dw);
        if (!(Rule::kScalesSourceAlpha && fullOpacity))
          a = Rule::template EffectiveAlphaV<V>(a, dA, k);
        // As below: steps whose effective alphas all came to 0 keep the destination; opaque ones
        // under a plain blend become the source with alpha 255.
        if (V::Equal(a, zero)) continue;
        if (Rule::kPlain && V::Equal(a, v255)) {
          V::Store(out, V::Or(sd, dstAlphaBytes));
          continue;
        }
        const R sEven = V::And(sd, v255), sOdd = V::template Srl16<8>(sd);
        const R dEven = V::And(dw, v255), dOdd = V::template Srl16<8>(dw);
        R bEven, bOdd, qEven, qOdd;
        StraightColour<V, Rule, Dst>(sEven, dEven, a, dA, bEven, qEven);
        StraightColour<V, Rule, Dst>(sOdd, dOdd, a, dA, bOdd, qOdd);
        const R rA = V::And(V::Add16(a, Mul255V<V>(Inv255V<V>(a), dA)), lowBytes);
        // As below: no clamp (the pack saturates), the multipliers worked ahead.
        if (!V::Equal(rA, lowBytes))
          ops.DividePairsByMultipliers(qEven, qOdd, multipliersOf(x, rA));
        R w = V::SelectZero32(dA, V::PackEvenOdd(bEven, bOdd), V::PackEvenOdd(qEven, qOdd));
        w = V::Select(dstAlphaBytes, V::template Sll32<8 * kA>(rA), w);
        V::Store(out, V::SelectZero32(a, dw, w));
        continue;
      }
    }
    R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
    if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
    const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    R sA0 = V::template Broadcast16<kA>(s0), sA1 = V::template Broadcast16<kA>(s1);
    if (invert) sA0 = Inv255V<V>(sA0), sA1 = Inv255V<V>(sA1);
    R r0, r1;
    if (opaqueDestination) {
      // The result alpha is 255 and nothing divides: the straight frame's colour is
      // Mul255(M, a) + Mul255(d, 255 - a) in every case, a = 0 and a = 255 included; the
      // premultiplied frame's colour is g(S, d).
      if constexpr (kStraight) {
        R a0 = sA0, a1 = sA1;
        if constexpr (kPackedBlend<V, Rule> && V::kPixels == 8) {
          // The component modes' blends come ready, so the source's widened halves would serve
          // the alpha alone: it is spread from the stored words, scaled by the opacity once for
          // the register (one per 32-bit lane) rather than once a half. Their mix is short enough
          // for that to show: 0.2 to 0.3 ms of a 1080p frame at opacity 128 on the 32-bit build.
          if (Rule::kScalesSourceAlpha && fullOpacity && !invert) {
            V::template SpreadByte<Src::kA>(sw, a0, a1);
          } else {
            R a = AlphaBytes<V, Src::kA>(sw, lowBytes);
            if (invert) a = ops.InvLanes(a);
            // Mul255(sA, k) with the row's constants, as below; the high halves stay 0.
            if constexpr (Rule::kScalesSourceAlpha) {
              if (!fullOpacity) a = ops.Mul(a, k);
            } else {
              a = V::And(Rule::template EffectiveAlphaV<V>(a, lowBytes, k), lowBytes);
            }
            V::SpreadLow(a, a0, a1);
          }
        } else if (!(Rule::kScalesSourceAlpha && fullOpacity)) {
          a0 = Rule::template EffectiveAlphaV<V>(sA0, v255, k),
          a1 = Rule::template EffectiveAlphaV<V>(sA1, v255, k);
        }
        R m0 = s0, m1 = s1;
        if constexpr (kPackedBlend<V, Rule>) {
          packedBlends(x, m0, m1);
        } else if constexpr (!Rule::kPlain) {
          m0 = BlendV<V, Rule, Dst>(s0, d0), m1 = BlendV<V, Rule, Dst>(s1, d1);
        }
        if constexpr (kPackedBlend<V, Rule> && V::kPixels == 8) {
          // With the row's constants (held once, read from their spill slots on the 32-bit
          // build): Mul255V's own are built afresh in every step there, two instructions each.
          r0 = V::Add16(ops.Mul(m0, a0), ops.Mul(d0, ops.Inv(a0)));
          r1 = V::Add16(ops.Mul(m1, a1), ops.Mul(d1, ops.Inv(a1)));
        } else {
          r0 = V::Add16(Mul255V<V>(m0, a0), Mul255V<V>(d0, Inv255V<V>(a0)));
          r1 = V::Add16(Mul255V<V>(m1, a1), Mul255V<V>(d1, Inv255V<V>(a1)));
        }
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
      // The per-pixel values (a, dA, rA) one per 32-bit lane, worked once for the register and
      // spread to the channel lanes only where a channel needs them; the cases are chosen on
      // whole pixels after the pack, so that no 16-bit copy of them lives through the division.
      R a = AlphaBytes<V, Src::kA>(sw, lowBytes);
      if (invert) a = ops.InvLanes(a);
      const R dA = AlphaBytes<V, kA>(dw, lowBytes);
      if (!(Rule::kScalesSourceAlpha && fullOpacity))
        a = V::And(Rule::template EffectiveAlphaV<V>(a, dA, k), lowBytes);
      // Steps whose effective alphas all came to 0 keep the destination; opaque ones under a
      // plain blend become the source with alpha 255.
      if (V::Equal(a, zero)) continue;
      if (Rule::kPlain && V::Equal(a, lowBytes)) {
        V::Store(out, V::Or(V::PackBytes(s0, s1), dstAlphaBytes));
        continue;
      }
      R a0, a1;
      V::SpreadLow(a, a0, a1);
      R b0, b1, q0, q1;
      if constexpr (kPackedBlend<V, Rule>) {
        R m0, m1;
        packedBlends(x, m0, m1);
        StraightMix<V>(m0, s0, d0, a0, dA0, b0, q0);
        StraightMix<V>(m1, s1, d1, a1, dA1, b1, q1);
      } else {
        StraightColour<V, Rule, Dst>(s0, d0, a0, dA0, b0, q0);
        StraightColour<V, Rule, Dst>(s1, d1, a1, dA1, b1, q1);
      }
      const R rA = V::Add16(a, ops.Mul(ops.InvLanes(a), dA));
      // p <= rA in every colour lane (Mul255(B, a) <= a and Mul255(Mul255(d, dA), 255 - a) <=
      // Mul255(dA, 255 - a)), so the quotient is at most 256 and needs no clamp (the pack
      // saturates); the alpha bytes and the pixels with a = 0 are replaced below. All of rA 255
      // keeps p.
      if (!V::Equal(rA, lowBytes)) {
        ops.template DivideByMultipliers<false>(q0, q1, multipliersOf(x, rA));
      }
      // The cases: the divided colour with rA as alpha; B where dA = 0 (rA is a there); the
      // destination where a = 0 (a = 255 needs no case: rA = 255 and p = B there).
      R w = V::SelectZero32(dA, V::PackBytes(b0, b1), V::PackBytes(q0, q1));
      w = V::Select(dstAlphaBytes, V::template Sll32<8 * kA>(rA), w);
      V::Store(out, V::SelectZero32(a, dw, w));
      continue;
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

// The whole registers of a row of any mode at width V: Normal's, Add's, Dissolve's and Alpha Add's
// own rows, the blend row
// where the rule has a vector form, none otherwise.
template <class V, class Rule, class Src, class Dst>
int32_t Rows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  if constexpr (std::is_same_v<Rule, Normal>) {
    return NormalRows<V, Src, Dst>(s, d, width, p);
  } else if constexpr (std::is_same_v<Rule, Add>) {
    return AddRows<V, Src, Dst>(s, d, width, p);
  } else if constexpr (std::is_same_v<Rule, Dissolve>) {
    return DissolveRows<V, Src, Dst>(s, d, width, p);
  } else if constexpr (std::is_same_v<Rule, CompositeAlphaAdd>) {
    return AlphaAddRows<V, Src, Dst>(s, d, width, p);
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
