// The row templates and the loop frame of the compositor.
//
// XferRow<Rule, Src, Dst> is the permanent reference: one pixel at a time through the rule.
// XferRowSse2<Rule, Src, Dst> serves the blend modes that give a Vector form of their blend: four
// pixels per step in 16-bit lanes, the source reordered into the destination's channel order, whole
// steps sorted first by their alpha bytes (transparent source, opaque source, opaque destination),
// every case of the frame that is left computed and selected by masks, one reciprocal per pixel
// serving the division; the pixels after the last multiple of four run through the same scalar
// rule. Normal and Add, the modes most composites run, have rows of their own at SSE2 and, where
// built and the processor runs them, AVX2 and AVX-512 width (XferWideRows.h). All rows are
// bit-identical (the sweep and exhaustive tests hold them to it).
#pragma once

#include <type_traits>
#include <utility>

#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/TransferModeComposite.h"
#include "pixel/xfer/XferFrames.h"
#if XFER_HAVE_SSE2
#include "pixel/xfer/XferRowsAvx2.h"
#include "pixel/xfer/XferRowsAvx512.h"
#include "pixel/xfer/XferWideRows.h"
#endif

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

// Whether the rule gives a vector form of its blend (detected by overload, so that no vector type
// becomes a template argument). Separable blends give Vector(s, d), which works in any channel
// order; the component modes must know which lane is red and take the destination format as a
// tag: Vector(s, d, Dst()).
template <class Rule>
constexpr auto HasPlainVectorImpl(int) -> decltype(Rule::Vector(std::declval<V16>(), std::declval<V16>()), bool()) {
  return true;
}
template <class Rule>
constexpr bool HasPlainVectorImpl(...) {
  return false;
}
template <class Rule, class F>
constexpr auto HasFormatVectorImpl(int)
    -> decltype(Rule::Vector(std::declval<V16>(), std::declval<V16>(), F()), bool()) {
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

// The blend of two pixels in F's channel order.
template <class Rule, class F>
XFER_INLINE V16 BlendV(V16 s, V16 d) {
  if constexpr (kHasFormatVector<Rule, F>) {
    return Rule::Vector(s, d, F());
  } else {
    return Rule::Vector(s, d);
  }
}

inline bool AllBytesEqual(__m128i x, __m128i y) { return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF; }

// The straight frame of two pixels up to the division: B, the result alpha rA and the
// premultiplied colour p that rA divides.
template <class Rule, class F>
XFER_INLINE void StraightParts(V16 s, V16 d, V16 a, V16 dA, V16& b, V16& rA, V16& p) {
  b = s;
  if (!Rule::kPlain) b = _mm_add_epi16(Mul255V(BlendV<Rule, F>(s, d), dA), Mul255V(s, Inv255V(dA)));
  const V16 na = Inv255V(a);
  rA = _mm_add_epi16(a, Mul255V(na, dA));
  p = _mm_add_epi16(Mul255V(b, a), Mul255V(Mul255V(d, dA), na));
}

// The cases of the straight frame around the divided colour q: a = 0 keeps d, dA = 0 gives
// (a, B); a = 255 needs no case of its own (rA = 255 and p = B there).
template <int kA>
XFER_INLINE V16 StraightSelect(V16 q, V16 rA, V16 b, V16 s, V16 d, V16 a, V16 dA) {
  const V16 zero = _mm_setzero_si128();
  const V16 alphaLanes = LaneMaskV<kA>();
  V16 out = SelectV(alphaLanes, rA, q);
  out = SelectV(_mm_cmpeq_epi16(dA, zero), SelectV(alphaLanes, a, b), out);
  return SelectV(_mm_cmpeq_epi16(a, zero), d, out);
}

// Four pixels per step in 16-bit lanes, two pixels per register. Before widening, whole steps are
// sorted by their alpha bytes: a transparent source keeps the destination; an opaque source under
// a plain blend at full opacity is the source with alpha 255; an opaque destination reduces both
// frames to a mix without a division. Only what is left divides, four pixels by one reciprocal.
template <class Rule, class Src, class Dst>
void XferRowSse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr bool kStraight = Rule::kFrame == XferFrame::kStraight;
  constexpr int kA = Dst::kA;
  // Every straight rule's effective alpha is a product with the opacity byte: k = 0 keeps d.
  if (kStraight && p.k == 0) return;
  const V16 zero = _mm_setzero_si128();
  const V16 k = Set16(p.k);
  const V16 v255 = _mm_set1_epi16(255);
  const V16 alphaLanes = LaneMaskV<kA>();
  const __m128i dstAlphaBytes = _mm_set1_epi32(int32_t(0xFFu << (8 * kA)));
  const __m128i srcAlphaBytes = _mm_set1_epi32(int32_t(0xFFu << (8 * Src::kA)));
  // The stored source alphas that make the (possibly inverted) source alpha 0 and 255.
  const __m128i clearSource = p.invert ? srcAlphaBytes : zero;
  const __m128i opaqueSource = p.invert ? zero : srcAlphaBytes;
  const bool fullOpacity = p.k == 255;  // Mul255(sA, 255) is sA
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i sw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
    const __m128i dw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
    __m128i* out = reinterpret_cast<__m128i*>(d + 4 * x);
    const __m128i sAlpha = _mm_and_si128(sw, srcAlphaBytes);
    if constexpr (kStraight) {
      // sA = 0 makes every straight rule's effective alpha 0.
      if (AllBytesEqual(sAlpha, clearSource)) continue;
      if constexpr (Rule::kPlain && Rule::kScalesSourceAlpha && !kSwap) {
        if (fullOpacity && AllBytesEqual(sAlpha, opaqueSource)) {
          _mm_storeu_si128(out, _mm_or_si128(sw, dstAlphaBytes));
          continue;
        }
      }
    }
    const bool opaqueDestination = AllBytesEqual(_mm_and_si128(dw, dstAlphaBytes), dstAlphaBytes);
    if constexpr (!kStraight) {
      // Over an opaque destination rA is 255 whatever the opacity: under a saturating sum S = 0
      // leaves d and S = s is the saturating sum of the stored bytes.
      if constexpr (Rule::kSaturatingSum) {
        if (opaqueDestination) {
          if (AllBytesEqual(sAlpha, clearSource)) continue;
          if (!kSwap && AllBytesEqual(sAlpha, opaqueSource)) {
            _mm_storeu_si128(out, _mm_or_si128(_mm_adds_epu8(sw, dw), dstAlphaBytes));
            continue;
          }
        }
      }
    }
    V16 s0 = _mm_unpacklo_epi8(sw, zero), s1 = _mm_unpackhi_epi8(sw, zero);
    if (kSwap) s0 = ReversePixelsV(s0), s1 = ReversePixelsV(s1);
    const V16 d0 = _mm_unpacklo_epi8(dw, zero), d1 = _mm_unpackhi_epi8(dw, zero);
    V16 sA0 = BroadcastLaneV<kA>(s0), sA1 = BroadcastLaneV<kA>(s1);
    if (p.invert) sA0 = Inv255V(sA0), sA1 = Inv255V(sA1);
    V16 r0, r1;
    if (opaqueDestination) {
      // The result alpha is 255 and nothing divides: the straight frame's colour is
      // Mul255(M, a) + Mul255(d, 255 - a) in every case, a = 0 and a = 255 included; the
      // premultiplied frame's colour is g(S, d).
      if constexpr (kStraight) {
        V16 a0 = sA0, a1 = sA1;
        if (!(Rule::kScalesSourceAlpha && fullOpacity))
          a0 = Rule::EffectiveAlphaV(sA0, v255, k), a1 = Rule::EffectiveAlphaV(sA1, v255, k);
        const V16 m0 = Rule::kPlain ? s0 : BlendV<Rule, Dst>(s0, d0);
        const V16 m1 = Rule::kPlain ? s1 : BlendV<Rule, Dst>(s1, d1);
        r0 = _mm_add_epi16(Mul255V(m0, a0), Mul255V(d0, Inv255V(a0)));
        r1 = _mm_add_epi16(Mul255V(m1, a1), Mul255V(d1, Inv255V(a1)));
      } else if constexpr (Rule::kSaturatingSum) {
        // g(S, d) = min(255, S + d) is the saturating byte sum.
        const __m128i sum = _mm_adds_epu8(_mm_packus_epi16(Mul255V(s0, sA0), Mul255V(s1, sA1)), dw);
        _mm_storeu_si128(out, _mm_or_si128(sum, dstAlphaBytes));
        continue;
      } else {
        r0 = BlendV<Rule, Dst>(Mul255V(s0, sA0), d0);
        r1 = BlendV<Rule, Dst>(Mul255V(s1, sA1), d1);
      }
      _mm_storeu_si128(out, _mm_or_si128(_mm_packus_epi16(r0, r1), dstAlphaBytes));
      continue;
    }
    const V16 dA0 = BroadcastLaneV<kA>(d0), dA1 = BroadcastLaneV<kA>(d1);
    if constexpr (kStraight) {
      V16 a0 = sA0, a1 = sA1;
      if (!(Rule::kScalesSourceAlpha && fullOpacity))
        a0 = Rule::EffectiveAlphaV(sA0, dA0, k), a1 = Rule::EffectiveAlphaV(sA1, dA1, k);
      // Groups whose effective alphas all came to 0 keep the destination; opaque ones under a
      // plain blend become the source with alpha 255.
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(a0, a1), zero)) == 0xFFFF) continue;
      if (Rule::kPlain && _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a0, a1), v255)) == 0xFFFF) {
        r0 = _mm_or_si128(s0, _mm_and_si128(alphaLanes, v255));
        r1 = _mm_or_si128(s1, _mm_and_si128(alphaLanes, v255));
      } else {
        V16 b0, b1, rA0, rA1, q0, q1;
        StraightParts<Rule, Dst>(s0, d0, a0, dA0, b0, rA0, q0);
        StraightParts<Rule, Dst>(s1, d1, a1, dA1, b1, rA1, q1);
        UnpremultiplyPixelsV(q0, q1, rA0, rA1);
        r0 = StraightSelect<kA>(q0, rA0, b0, s0, d0, a0, dA0);
        r1 = StraightSelect<kA>(q1, rA1, b1, s1, d1, a1, dA1);
      }
    } else {
      // Premultiplied frame: X = g(S, D) (S where dA = 0) divided by rA.
      const V16 sp0 = Mul255V(s0, sA0), sp1 = Mul255V(s1, sA1);
      V16 x0 = SelectV(_mm_cmpeq_epi16(dA0, zero), sp0, BlendV<Rule, Dst>(sp0, Mul255V(d0, dA0)));
      V16 x1 = SelectV(_mm_cmpeq_epi16(dA1, zero), sp1, BlendV<Rule, Dst>(sp1, Mul255V(d1, dA1)));
      const V16 a0 = fullOpacity ? sA0 : Mul255V(sA0, k), a1 = fullOpacity ? sA1 : Mul255V(sA1, k);
      const V16 rA0 = _mm_add_epi16(a0, Mul255V(Inv255V(a0), dA0));
      const V16 rA1 = _mm_add_epi16(a1, Mul255V(Inv255V(a1), dA1));
      UnpremultiplyPixelsV(x0, x1, rA0, rA1);
      r0 = SelectV(alphaLanes, rA0, x0);
      r1 = SelectV(alphaLanes, rA1, x1);
    }
    _mm_storeu_si128(out, _mm_packus_epi16(r0, r1));
  }
  XferRow<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}

#endif

// The fast row of a rule: SSE2 where the rule has a vector blend, the reference otherwise.
template <class Rule, class Src, class Dst>
constexpr XferRowFn FastRow() {
#if XFER_HAVE_SSE2
  if constexpr (kHasVector<Rule, Dst>) return &XferRowSse2<Rule, Src, Dst>;
#endif
  return &XferRow<Rule, Src, Dst>;
}

// Normal and Add have rows of their own (XferWideRows.h), at each vector width: whole registers
// there, the rest of the row through the next narrower row and finally the scalar rule.
template <class Rule>
struct WideRowsOf {
  static constexpr bool kHas = false;
};

#if XFER_HAVE_SSE2
template <>
struct WideRowsOf<Normal> {
  static constexpr bool kHas = true;
  template <class Src, class Dst>
  static int32_t Sse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return wide::NormalRows<wide::Sse2, Src, Dst>(s, d, width, p);
  }
#if defined(VISTREL_XFER_AVX2)
  template <class Src, class Dst>
  static int32_t Avx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return NormalRowsAvx2<Src, Dst>(s, d, width, p);
  }
#endif
#if defined(VISTREL_XFER_AVX512)
  template <class Src, class Dst>
  static int32_t Avx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return NormalRowsAvx512<Src, Dst>(s, d, width, p);
  }
#endif
};

template <>
struct WideRowsOf<Add> {
  static constexpr bool kHas = true;
  template <class Src, class Dst>
  static int32_t Sse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return wide::AddRows<wide::Sse2, Src, Dst>(s, d, width, p);
  }
#if defined(VISTREL_XFER_AVX2)
  template <class Src, class Dst>
  static int32_t Avx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return AddRowsAvx2<Src, Dst>(s, d, width, p);
  }
#endif
#if defined(VISTREL_XFER_AVX512)
  template <class Src, class Dst>
  static int32_t Avx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
    return AddRowsAvx512<Src, Dst>(s, d, width, p);
  }
#endif
};

// The pixels before the destination reaches a multiple of kAlign bytes, so that the wide steps
// store (and, where the two rows are aligned alike, load) whole cache lines and never a register
// split across two; none where a row of fewer than kMin pixels would be left for them, or where
// the destination is not on a pixel boundary of that alignment.
template <int kAlign, int kMin>
inline int32_t AlignmentHead(const uint8_t* d, int32_t width) {
  const uint32_t off = uint32_t(uintptr_t(d) & uintptr_t(kAlign - 1));
  if (off == 0 || (off & 3) != 0) return 0;
  const int32_t head = int32_t((uint32_t(kAlign) - off) / 4);
  return width - head < kMin ? 0 : head;
}

template <class Rule, class Src, class Dst>
void XferWideRowSse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<16, 4>(d, width);
  XferRow<Rule, Src, Dst>(s, d, head, p);
  const int32_t x = head + WideRowsOf<Rule>::template Sse2<Src, Dst>(s + 4 * head, d + 4 * head, width - head, p);
  XferRow<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}

#if defined(VISTREL_XFER_AVX2)
template <class Rule, class Src, class Dst>
void XferWideRowAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<32, 8>(d, width);
  XferWideRowSse2<Rule, Src, Dst>(s, d, head, p);
  const int32_t x = head + WideRowsOf<Rule>::template Avx2<Src, Dst>(s + 4 * head, d + 4 * head, width - head, p);
  XferWideRowSse2<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}
#endif

#if defined(VISTREL_XFER_AVX512)
template <class Rule, class Src, class Dst>
void XferWideRowAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<64, 16>(d, width);
  XferWideRowAvx2<Rule, Src, Dst>(s, d, head, p);
  const int32_t x =
      head + WideRowsOf<Rule>::template Avx512<Src, Dst>(s + 4 * head, d + 4 * head, width - head, p);
  XferWideRowAvx2<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}
#endif
#endif

// The row a call runs: the reference under the test switch, else the widest the rule has, the
// processor runs and the switch allows.
template <class Rule, class Src, class Dst>
XferRowFn ChooseRow() {
  const XferRowSet set = XferRowSetInUse();
  if (set == XferRowSet::kReference) return &XferRow<Rule, Src, Dst>;
#if XFER_HAVE_SSE2
  if constexpr (WideRowsOf<Rule>::kHas) {
#if defined(VISTREL_XFER_AVX512)
    if (set == XferRowSet::kAvx512) return &XferWideRowAvx512<Rule, Src, Dst>;
#endif
#if defined(VISTREL_XFER_AVX2)
    if (set == XferRowSet::kAvx2 || set == XferRowSet::kAvx512) return &XferWideRowAvx2<Rule, Src, Dst>;
#endif
    return &XferWideRowSse2<Rule, Src, Dst>;
  }
#endif
  return FastRow<Rule, Src, Dst>();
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
  const XferRowFn row = ChooseRow<Rule, Src, Dst>();
  RunTransferLoop(source, destination, opacity, area, weights, invertSourceAlpha, interrupt,
                  Src::kIsBgra, row);
}

}  // namespace xfer
