// The row templates and the loop frame of the compositor.
//
// XferRow<Rule, Src, Dst> is the permanent reference: one pixel at a time through the rule.
// XferRowSse2<Rule, Src, Dst> serves the blend modes that give a Vector form of their blend: four
// pixels per step in 16-bit lanes, the source reordered into the destination's channel order, every
// case of the frame computed and selected by masks; the pixels after the last multiple of four run
// through the same scalar rule. Both rows are bit-identical (the sweep test holds them to it).
#pragma once

#include <utility>

#include "TransferModeComposite.h"
#include "XferFrames.h"

namespace xfer {

using XferRowFn = void (*)(const uint8_t* source, uint8_t* destination, int32_t width,
                           const XferParams& params);

template <class Rule, class Src, class Dst>
void XferRow(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
    const Px sp = LoadPx<Src>(s);
    Px dp = LoadPx<Dst>(d);
    Rule::Pixel(sp, dp, p);
    StorePx<Dst>(d, dp);
  }
}

#if XFER_HAVE_SSE2

// Whether the rule gives a Vector form of its blend (detected by overload, so that no vector type
// becomes a template argument).
template <class Rule>
constexpr auto HasVectorImpl(int) -> decltype(Rule::Vector(std::declval<V16>(), std::declval<V16>()), bool()) {
  return true;
}
template <class Rule>
constexpr bool HasVectorImpl(...) {
  return false;
}
template <class Rule>
constexpr bool kHasVector = HasVectorImpl<Rule>(0);

// Two pixels of the straight frame, in the destination's channel order.
template <class Rule, int kA>
inline V16 StraightPair(V16 s, V16 d, V16 a, V16 dA) {
  const V16 zero = _mm_setzero_si128();
  const V16 alphaLanes = LaneMaskV<kA>();
  V16 b = s;
  if (!Rule::kPlain) b = _mm_add_epi16(Mul255V(Rule::Vector(s, d), dA), Mul255V(s, Inv255V(dA)));
  const V16 rA = _mm_add_epi16(a, Mul255V(Inv255V(a), dA));
  const V16 p = _mm_add_epi16(Mul255V(b, a), Mul255V(Mul255V(d, dA), Inv255V(a)));
  V16 out = SelectV(alphaLanes, rA, UnpremultiplyV(p, rA));
  out = SelectV(_mm_cmpeq_epi16(dA, zero), SelectV(alphaLanes, a, b), out);
  return SelectV(_mm_cmpeq_epi16(a, zero), d, out);
}

// Two pixels of the premultiplied frame.
template <class Rule, int kA>
inline V16 PremultipliedPair(V16 s, V16 d, V16 sA, V16 dA, V16 k) {
  const V16 alphaLanes = LaneMaskV<kA>();
  const V16 sp = Mul255V(s, sA);
  const V16 x = SelectV(_mm_cmpeq_epi16(dA, _mm_setzero_si128()), sp, Rule::Vector(sp, Mul255V(d, dA)));
  const V16 a = Mul255V(sA, k);
  const V16 rA = _mm_add_epi16(a, Mul255V(Inv255V(a), dA));
  return SelectV(alphaLanes, rA, UnpremultiplyV(x, rA));
}

template <class Rule, class Src, class Dst>
void XferRowSse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  const V16 zero = _mm_setzero_si128();
  const V16 k = Set16(p.k);
  const V16 v255 = _mm_set1_epi16(255);
  const V16 alphaLanes = LaneMaskV<kA>();
  const __m128i alphaBytes = _mm_set1_epi32(int32_t(0xFFu << (8 * kA)));
  const bool fullOpacity = p.k == 255;  // Mul255(sA, 255) is sA
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i sw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
    const __m128i dw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
    V16 s0 = _mm_unpacklo_epi8(sw, zero), s1 = _mm_unpackhi_epi8(sw, zero);
    if (kSwap) s0 = ReversePixelsV(s0), s1 = ReversePixelsV(s1);
    const V16 d0 = _mm_unpacklo_epi8(dw, zero), d1 = _mm_unpackhi_epi8(dw, zero);
    V16 sA0 = BroadcastLaneV<kA>(s0), sA1 = BroadcastLaneV<kA>(s1);
    if (p.invert) sA0 = Inv255V(sA0), sA1 = Inv255V(sA1);
    const V16 dA0 = BroadcastLaneV<kA>(d0), dA1 = BroadcastLaneV<kA>(d1);
    V16 r0, r1;
    // Over an opaque destination both frames reduce to a plain mix: the result alpha is 255 and
    // the straight frame's colour is Mul255(M, a) + Mul255(d, 255 - a) in every case, a = 0 and
    // a = 255 included; the premultiplied frame's colour is g(S, d).
    const bool opaqueDestination =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(dw, alphaBytes), dw)) == 0xFFFF;
    if (opaqueDestination) {
      if constexpr (Rule::kFrame == XferFrame::kStraight) {
        V16 a0 = sA0, a1 = sA1;
        if (!(Rule::kScalesSourceAlpha && fullOpacity))
          a0 = Rule::EffectiveAlphaV(sA0, v255, k), a1 = Rule::EffectiveAlphaV(sA1, v255, k);
        const V16 m0 = Rule::kPlain ? s0 : Rule::Vector(s0, d0), m1 = Rule::kPlain ? s1 : Rule::Vector(s1, d1);
        r0 = _mm_add_epi16(Mul255V(m0, a0), Mul255V(d0, Inv255V(a0)));
        r1 = _mm_add_epi16(Mul255V(m1, a1), Mul255V(d1, Inv255V(a1)));
      } else {
        r0 = Rule::Vector(Mul255V(s0, sA0), d0);
        r1 = Rule::Vector(Mul255V(s1, sA1), d1);
      }
      r0 = _mm_or_si128(r0, _mm_and_si128(alphaLanes, v255));
      r1 = _mm_or_si128(r1, _mm_and_si128(alphaLanes, v255));
    } else if constexpr (Rule::kFrame == XferFrame::kStraight) {
      V16 a0 = sA0, a1 = sA1;
      if (!(Rule::kScalesSourceAlpha && fullOpacity))
        a0 = Rule::EffectiveAlphaV(sA0, dA0, k), a1 = Rule::EffectiveAlphaV(sA1, dA1, k);
      // Whole groups of transparent source pixels keep the destination; opaque ones under a
      // plain blend become the source with alpha 255.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(a0, a1), zero)) == 0xFFFF) continue;
      if (Rule::kPlain && _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a0, a1), v255)) == 0xFFFF) {
        r0 = _mm_or_si128(s0, _mm_and_si128(alphaLanes, v255));
        r1 = _mm_or_si128(s1, _mm_and_si128(alphaLanes, v255));
      } else {
        r0 = StraightPair<Rule, kA>(s0, d0, a0, dA0);
        r1 = StraightPair<Rule, kA>(s1, d1, a1, dA1);
      }
    } else {
      r0 = PremultipliedPair<Rule, kA>(s0, d0, sA0, dA0, k);
      r1 = PremultipliedPair<Rule, kA>(s1, d1, sA1, dA1, k);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_packus_epi16(r0, r1));
  }
  XferRow<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}

#endif

// The fast row of a rule: SSE2 where the rule has a vector blend, the reference otherwise.
template <class Rule, class Src, class Dst>
constexpr XferRowFn FastRow() {
#if XFER_HAVE_SSE2
  if constexpr (kHasVector<Rule>) return &XferRowSse2<Rule, Src, Dst>;
#endif
  return &XferRow<Rule, Src, Dst>;
}

// The frame every operation shares: surface checks, clipping, opacity byte, the row walk and the
// interrupt check. srcIsBgra pairs the weights with the source's channels.
void RunTransferLoop(const XferSurface* source, XferSurface* destination, float opacity,
                     const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                     EvalInterruptContext* interrupt, bool srcIsBgra, XferRowFn row);

// One instance per operation and format pair, as the dispatch table holds them.
using XferLoopFn = void (*)(const XferSurface* source, XferSurface* destination, float opacity,
                            const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                            EvalInterruptContext* interrupt);

template <class Rule, class Src, class Dst>
void TransferModeLoop(const XferSurface* source, XferSurface* destination, float opacity,
                      const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                      EvalInterruptContext* interrupt) {
  constexpr XferRowFn kFast = FastRow<Rule, Src, Dst>();
  const XferRowFn row = XferReferenceRowsOnly() ? &XferRow<Rule, Src, Dst> : kFast;
  RunTransferLoop(source, destination, opacity, area, weights, invertSourceAlpha, interrupt,
                  Src::kIsBgra, row);
}

}  // namespace xfer
