// The wide rows of Normal and Add, one template over the lane types of pixel/common/Lanes.h: Sse2
// everywhere, Avx2 and Avx512 where the including file is compiled for them. All give the bytes of
// the scalar rules in BasicModes.h and XferFrames.h; the tests hold every width to it. The
// transform blit's Normal, the same frame with the effective alpha Mul255(sA, sA), runs the same
// step at whole zooms of 1 and 2. Both modes divide by the result alpha with the one division of
// Lanes.h. At SSE2 width the rows are loops of their own around the same steps (namespace sse2).
//
// Everything here has internal linkage, so the copy compiled into the AVX2 file never stands in
// for the plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pixel/common/Lanes.h"
#include "pixel/xfer/XferPixel.h"

namespace xfer {
namespace wide {
namespace {

using pixel::lanes::DivideByAlpha;
using pixel::lanes::DivideByAlphaLanes;
using pixel::lanes::KeepInRegister;
using pixel::lanes::Ops;

// The byte at position kPos of each pixel of w, one value per 32-bit lane (the pixels in order).
template <class V, int kPos>
inline typename V::R AlphaBytes(typename V::R w, typename V::R lowBytes) {
  if constexpr (kPos == 3) {
    return V::template Srl32<24>(w);
  } else if constexpr (kPos == 0) {
    return V::And(w, lowBytes);
  } else {
    return V::And(V::template Srl32<8 * kPos>(w), lowBytes);
  }
}

// What a row needs of the call, as vectors.
template <class V, int kSrcA, int kDstA>
struct Context : Ops<V> {
  using R = typename V::R;
  R k;          // opacity byte per lane
  R dstAlpha;   // the alpha byte of every pixel in the destination's layout
  R srcAlpha;   // the alpha byte of every pixel in the source's layout
  R lowBytes;   // 0xFF per 32-bit lane
  R evenBytes;  // 0xFF per 16-bit lane
  bool invert, full;

  explicit Context(const XferParams& p)
      : k(KeepInRegister<V>(V::Set16(p.k))),
        dstAlpha(KeepInRegister<V>(V::Set32(0xFFu << (8 * kDstA)))),
        srcAlpha(KeepInRegister<V>(V::Set32(0xFFu << (8 * kSrcA)))),
        lowBytes(KeepInRegister<V>(V::Set32(0xFF))),
        evenBytes(KeepInRegister<V>(V::Set16(0xFF))),
        invert(p.invert),
        full(p.k == 255) {}
  // Whether every (possibly inverted) source alpha of sw is 0, or 255.
  bool ClearSource(R sw) const {
    return invert ? V::AllUnder(sw, srcAlpha) : V::NoneUnder(sw, srcAlpha);
  }
  bool OpaqueSource(R sw) const {
    return invert ? V::NoneUnder(sw, srcAlpha) : V::AllUnder(sw, srcAlpha);
  }
  // As a test of the flipped alpha bits, which the clear-over-opaque test shares.
  bool OpaqueDestination(R dw) const { return V::NoneUnder(V::Xor(dw, dstAlpha), dstAlpha); }
  // The (possibly inverted) source alpha of each pixel in every lane of the pixel, in the layouts
  // of Lo8 and Hi8: straight from the bytes where nothing is inverted.
  template <int kPos>
  void SourceAlphaSpread(R sw, R& a0, R& a1) const {
    if (invert) {
      V::SpreadLow(this->InvLanes(Alphas<kPos>(sw)), a0, a1);
    } else {
      V::template SpreadByte<kPos>(sw, a0, a1);
    }
  }
  template <int kPos>
  R Alphas(R w) const {
    return AlphaBytes<V, kPos>(w, lowBytes);
  }
};

// NormalStep's case at AVX2 width and above where the destination is not opaque throughout: the
// pixels of sw over dw, every case of the frame (a = 0 and 255, dA = 0 and 255) included.
template <class V, class Src, class Dst, bool kSquare>
PIXEL_LANES_INLINE typename V::R NormalDivide(typename V::R sw, typename V::R dw,
                                              const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  // Each pixel divides by its result alpha. The channels are split into the even and the odd
  // bytes of each pixel, so that a pixel sits in its own 32-bit lane of both halves and its
  // values (a, dA, rA, the divisor's multiplier) sit in both of that lane's 16-bit lanes. rA is
  // worked apart from the channels, so that the division's multiplier, the longest chain of the
  // step, starts as soon as the alphas are known.
  const R sd = kSwap ? V::ReverseBytes(sw) : sw;  // the source in the destination's order
  R a = V::template PairByte<Src::kA>(sw);
  if (c.invert) a = c.Inv(a);
  if (kSquare) {
    a = c.Mul(a, a);
  } else if (!c.full) {
    a = c.Mul(a, c.k);
  }
  const R dA = V::template PairByte<kA>(dw), na = c.Inv(a);
  const R rA = V::Add16(a, c.Mul(na, dA));
  const R m = c.MultiplierOfPairs(rA);
  const R sEven = V::And(sd, c.evenBytes), sOdd = V::template Srl16<8>(sd);
  const R dEven = V::And(dw, c.evenBytes), dOdd = V::template Srl16<8>(dw);
  R pEven = V::Add16(c.Mul(sEven, a), c.Mul(c.Mul(dEven, dA), na));
  R pOdd = V::Add16(c.Mul(sOdd, a), c.Mul(c.Mul(dOdd, dA), na));
  // p <= rA in every lane (Mul255(s, a) <= a, Mul255(Mul255(d, dA), 255 - a) <=
  // Mul255(dA, 255 - a), the alpha lanes' raw bytes included), so the quotient is at most 256 and
  // the pack's saturation is the clamp; the alpha lanes and the pixels with a = 0 (the only ones
  // where rA can be 0) are replaced below.
  c.DividePairsByMultipliers(pEven, pOdd, m);
  // The cases, on whole bytes: the divided colour with rA as alpha; the source colour with alpha
  // a where dA = 0 (rA is a there); the destination where a = 0.
  R out = V::PackEvenOdd(pEven, pOdd);
  out = V::SelectZero32(dA, sd, out);
  out = V::Select(c.dstAlpha, kA == 0 ? V::And(rA, c.lowBytes) : V::template Sll32<24>(rA), out);
  return V::SelectZero32(a, dw, out);
}

// Channel planes: the bytes of two registers in 16-bit lanes, one plane per byte position of the
// pixel, each quarter's four pixels of the first register, then those of the second. Widened by
// the positions' pairs, (0, 1) and (2, 3), so that a pair's two planes come from one shuffle of
// each register.
template <class V, int k0, int k1>
PIXEL_LANES_INLINE void PlanesOf(typename V::R w0, typename V::R w1, typename V::R& p0,
                                 typename V::R& p1) {
  using R = typename V::R;
  const R h0 = V::template WidenPositions<k0, k1>(w0), h1 = V::template WidenPositions<k0, k1>(w1);
  p0 = V::Zip64Lo(h0, h1), p1 = V::Zip64Hi(h0, h1);
}

// Back to two registers of pixels from the four planes: packed to bytes, positions 0 and 2 and
// positions 1 and 3, then interleaved by bytes and by 16-bit pairs.
template <class V>
PIXEL_LANES_INLINE void PixelsOfPlanes(const typename V::R (&out)[4], typename V::R& w0,
                                       typename V::R& w1) {
  using R = typename V::R;
  const R p02 = V::PackBytes(out[0], out[2]), p13 = V::PackBytes(out[1], out[3]);
  const R lo8 = V::Zip8Lo(p02, p13), hi8 = V::Zip8Hi(p02, p13);
  w0 = V::Zip16Lo(lo8, hi8), w1 = V::Zip16Hi(lo8, hi8);
}

// NormalDivide for two registers at once, in channel planes: every 16-bit lane of the
// arithmetic is a colour channel, and a, dA, rA and the divisor's multipliers are planes of their
// own, used as they stand, where the pairs of NormalDivide spend a quarter of their lanes on the
// alpha and shuffles on spreading the per-pixel values. The planes cost their shuffles in and out;
// at AVX2 width the sum is 89 vector instructions for sixteen pixels where NormalDivide takes 102.
// The pair of planes that holds the alpha goes first, so that the division's multipliers, the
// longest chain, start at once, and each colour plane is finished before the next is read, so
// that few values stay live.
template <class V, class Src, class Dst>
PIXEL_LANES_INLINE void NormalDividePair(typename V::R sw0, typename V::R sw1, typename V::R& dw0,
                                         typename V::R& dw1,
                                         const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr int kA = Dst::kA;
  static_assert(kA == 0 || kA == 3, "alpha first or last");
  // The source's byte under each of the destination's positions.
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kFirst = kA == 3 ? 2 : 0;  // the pair of positions with the alpha
  constexpr int kOther = 2 - kFirst;
  auto source = [](int j) { return kSwap ? 3 - j : j; };
  R out[4], s0, s1, d0, d1;
  PlanesOf<V, source(kFirst), source(kFirst + 1)>(sw0, sw1, s0, s1);
  PlanesOf<V, kFirst, kFirst + 1>(dw0, dw1, d0, d1);
  R a = kA == 3 ? s1 : s0;
  if (c.invert) a = c.Inv(a);
  if (!c.full) a = c.Mul(a, c.k);
  const R dA = kA == 3 ? d1 : d0, na = c.Inv(a);
  const R rA = V::Add16(a, c.Mul(na, dA));  // dA where a = 0, a where dA = 0
  out[kA] = rA;
  // The frame's cases without selecting among results, by the factors of the products: where
  // a = 0, dA counts as 255 and the divisor is 255, so p = Mul(Mul(d, 255), 255) = d divides to
  // d; where dA = 0 (and a > 0), a counts as 255 for the source and the divisor is 255, so p = s
  // divides to s (floor(256 x / 255) is x below 255, and 256, which packs to 255, at 255). So no
  // plane of s or d outlives its products.
  const R zero = V::Zero();
  const R clearSource = V::Eq16(a, zero);
  const R clearSource255 = V::And(clearSource, c.c255);
  const R clearDestination255 = V::And(V::Eq16(dA, zero), c.c255);
  const R aS = V::Or(a, V::AndNot(clearSource, clearDestination255));
  const R dAD = V::Or(dA, clearSource255);
  const R r = V::Or(rA, V::Or(clearSource255, clearDestination255));
  // The multipliers of the even and the odd lanes (r <= 255 clears the rest of each 32-bit
  // lane), their low and high halves put back as planes.
  const R mEven = c.MultiplierOfNonzero(V::And(r, c.lowBytes));
  const R mOdd = c.MultiplierOfNonzero(V::template Srl32<16>(r));
  const R lo = V::EvenOdd16(mEven, V::template Sll32<16>(mOdd));
  const R hi = V::EvenOdd16(V::template Srl32<16>(mEven), mOdd);
  auto colour = [&](R sc, R dc) PIXEL_LANES_INLINE_LAMBDA {
    // p <= r (p <= rA, as in NormalDivide), so the quotient is at most 256 and the pack is the
    // clamp.
    const R p = V::Add16(c.Mul(sc, aS), c.Mul(c.Mul(dc, dAD), na));
    return V::Add16(V::MulLo16(p, hi), V::MulHiU16(p, lo));
  };
  out[kA == 3 ? 2 : 1] = kA == 3 ? colour(s0, d0) : colour(s1, d1);
  PlanesOf<V, source(kOther), source(kOther + 1)>(sw0, sw1, s0, s1);
  PlanesOf<V, kOther, kOther + 1>(dw0, dw1, d0, d1);
  out[kOther] = colour(s0, d0);
  out[kOther + 1] = colour(s1, d1);
  PixelsOfPlanes<V>(out, dw0, dw1);
}

// One register of Normal: kPixels source pixels over the destination pixels dw, the result in dw.
// False when every pixel keeps its destination. kSquare takes the effective alpha as
// Mul255(sA, sA) (the transform blit's Normal) instead of Mul255(sA, k).
template <class V, class Src, class Dst, bool kSquare>
PIXEL_LANES_INLINE bool NormalStep(typename V::R sw, typename V::R& dw,
                                   const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  static_assert(kA == 0 || kA == 3, "alpha first or last");
  if (c.ClearSource(sw)) return false;  // a = 0 throughout
  if (c.full && c.OpaqueSource(sw)) {   // a = 255 throughout: the source, opaque
    dw = V::Or(kSwap ? V::ReverseBytes(sw) : sw, c.dstAlpha);
    return true;
  }
  if (c.OpaqueDestination(dw)) {
    // An opaque destination keeps rA = 255 and nothing divides: Mul255(s, a) + Mul255(d, 255 - a)
    // is every case of the frame, a = 0 and a = 255 included. The per-pixel a is worked one per
    // 32-bit lane and spread to the channel lanes.
    R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
    if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
    R a0, a1;
    if (!kSquare && c.full) {
      c.template SourceAlphaSpread<Src::kA>(sw, a0, a1);
    } else {
      R a = c.template Alphas<Src::kA>(sw);
      if (c.invert) a = c.InvLanes(a);
      a = kSquare ? c.Mul(a, a) : c.Mul(a, c.k);
      V::SpreadLow(a, a0, a1);
    }
    const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    const R r0 = V::Add16(c.Mul(s0, a0), c.Mul(d0, c.Inv(a0)));
    const R r1 = V::Add16(c.Mul(s1, a1), c.Mul(d1, c.Inv(a1)));
    dw = V::Or(V::PackBytes(r0, r1), c.dstAlpha);
    return true;
  }
  if constexpr (V::kPixels > 4) {
    dw = NormalDivide<V, Src, Dst, kSquare>(sw, dw, c);
  } else {
    // At SSE2 width, without a byte shuffle, spreading to the pairs costs more than it saves: the
    // channels are widened to the low and the high pixels, as over an opaque destination.
    R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
    if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
    R a = c.template Alphas<Src::kA>(sw);
    if (c.invert) a = c.InvLanes(a);
    if (kSquare) {
      a = c.Mul(a, a);
    } else if (!c.full) {
      a = c.Mul(a, c.k);
    }
    R a0, a1;
    if (!kSquare && c.full) {
      c.template SourceAlphaSpread<Src::kA>(sw, a0, a1);
    } else {
      V::SpreadLow(a, a0, a1);
    }
    const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    const R na0 = c.Inv(a0), na1 = c.Inv(a1);
    const R dA = c.template Alphas<kA>(dw);
    const R rA = V::Add16(a, c.Mul(c.InvLanes(a), dA));
    R dA0, dA1;
    V::template SpreadByte<kA>(dw, dA0, dA1);
    R p0 = V::Add16(c.Mul(s0, a0), c.Mul(c.Mul(d0, dA0), na0));
    R p1 = V::Add16(c.Mul(s1, a1), c.Mul(c.Mul(d1, dA1), na1));
    // As above: no clamp, the alpha lanes and the pixels with a = 0 replaced below.
    c.template DivideLanes<false>(p0, p1, rA);
    const R sd = kSwap ? V::PackBytes(s0, s1) : sw;
    R out = V::PackBytes(p0, p1);
    out = V::SelectZero32(dA, sd, out);
    out = V::Select(c.dstAlpha, V::template Sll32<8 * kA>(rA), out);
    dw = V::SelectZero32(a, dw, out);
  }
  return true;
}

// One register of Add: X = min(255, Mul255(s, sA) + Mul255(d, dA)), rA = a + Mul255(255 - a, dA),
// the colour X divided by rA. Every pixel is written; false when every pixel's bytes stay as they
// were (a clear source over an opaque destination), so the store can be skipped.
template <class V, class Src, class Dst>
inline bool AddStep(typename V::R sw, typename V::R& dw, const Context<V, Src::kA, Dst::kA>& c) {
  using R = typename V::R;
  constexpr bool kSwap = Src::kIsBgra != Dst::kIsBgra;
  constexpr int kA = Dst::kA;
  // A clear source over an opaque destination (the surround of most layers) in one test where
  // both alphas share a byte and nothing is inverted: no stored source alpha bit and no cleared
  // destination alpha bit. Not at SSE2 width, where the extra test costs more than it saves.
  const bool oneTest = Src::kA == Dst::kA && V::kPixels > 4 && !c.invert;
  if (oneTest && V::NoneUnder(V::Or(V::Xor(dw, c.dstAlpha), sw), c.dstAlpha)) return false;
  const bool opaqueDestination = c.OpaqueDestination(dw);
  if (opaqueDestination) {
    // rA = 255 whatever a is, so X is the result: d where sA = 0, the saturating byte sum where
    // sA = 255.
    if (!oneTest && c.ClearSource(sw)) return false;
    if (c.OpaqueSource(sw)) {
      dw = V::Or(V::AddsU8(kSwap ? V::ReverseBytes(sw) : sw, dw), c.dstAlpha);
      return true;
    }
  }
  R s0 = V::Lo8(sw), s1 = V::Hi8(sw);
  if (kSwap) s0 = V::Reverse16(s0), s1 = V::Reverse16(s1);
  R sA0, sA1;
  c.template SourceAlphaSpread<Src::kA>(sw, sA0, sA1);
  const R S0 = c.Mul(s0, sA0), S1 = c.Mul(s1, sA1);
  if (opaqueDestination) {
    dw = V::Or(V::AddsU8(V::PackBytes(S0, S1), dw), c.dstAlpha);
    return true;
  }
  const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
  const R dA = c.template Alphas<kA>(dw);
  R dA0, dA1;
  V::SpreadLow(dA, dA0, dA1);
  R x0 = V::Min16(V::Add16(S0, c.Mul(d0, dA0)), c.c255);
  R x1 = V::Min16(V::Add16(S1, c.Mul(d1, dA1)), c.c255);
  R sA = c.template Alphas<Src::kA>(sw);
  if (c.invert) sA = c.InvLanes(sA);
  const R a = c.full ? sA : c.Mul(sA, c.k);
  const R rA = V::Add16(a, c.Mul(c.InvLanes(a), dA));
  c.template DivideLanes<true>(x0, x1, rA);
  dw = V::Select(c.dstAlpha, V::template Sll32<8 * kA>(rA), V::PackBytes(x0, x1));
  return true;
}

// The SSE2 rows of Normal and Add. SSE2 is the product's floor, and at its four pixels a register
// the steps above, shared with the wider rows, spend as much on tests, shuffles and constants as
// on the arithmetic. Here:
// - the alpha tests cover eight pixels and run on scalar words (AlphaWords), on the integer units
//   the vector arithmetic leaves idle; the source is tested before the destination is read;
// - inversion and full opacity are constants of the loop;
// - a source over an opaque destination, the common case, is written out alone, and where both
//   formats share their byte order its channels are split into the even and odd bytes of each
//   pixel (Split), which, unlike widening to the low and high pixels, takes no shuffle either way;
//   the alpha lane is worked like the colours (one multiplier for all four lanes, spread by two
//   shuffles) and set to 255 after;
// - the loops step by byte offsets, so that an address is a base and an offset;
// - what is left (a destination not opaque throughout) runs the steps above, a register at a
//   time, in a function of its own, so that it takes none of the common path's registers.
namespace sse2 {

using pixel::lanes::Sse2;
using R = __m128i;

// The alpha bytes (position kA) of the eight pixels at p, or-ed and and-ed, from four scalar
// words in memory order (every x86 is little-endian).
template <int kA>
struct AlphaWords {
  static constexpr uint64_t kMask = (uint64_t(0xFF) << (8 * kA)) * 0x100000001u;
  uint64_t any, all;

  explicit AlphaWords(const uint8_t* p) {
    uint64_t w0, w1, w2, w3;
    std::memcpy(&w0, p, 8);
    std::memcpy(&w1, p + 8, 8);
    std::memcpy(&w2, p + 16, 8);
    std::memcpy(&w3, p + 24, 8);
    any = (w0 | w1 | w2 | w3) & kMask;
    all = (w0 & w1 & w2 & w3) & kMask;
  }
  bool NoneSet() const { return any == 0; }
  bool AllSet() const { return all == kMask; }
};

// The frame's (possibly inverted) source alpha of eight pixels: 0 throughout, or 255.
template <int kA, bool kInvert>
struct SourceAlphas : AlphaWords<kA> {
  using AlphaWords<kA>::AlphaWords;
  bool Clear() const { return kInvert ? this->AllSet() : this->NoneSet(); }
  bool Opaque() const { return kInvert ? this->NoneSet() : this->AllSet(); }
};

// The source register with its alpha bytes inverted where the call inverts, so that every product
// below reads the alpha the frame uses; the colour bytes are untouched.
template <bool kInvert>
PIXEL_LANES_INLINE R FrameAlpha(R sw, R srcAlpha) {
  return kInvert ? Sse2::Xor(sw, srcAlpha) : sw;
}

// The source's colour in the destination's order, whole bytes.
template <class Src, class Dst>
PIXEL_LANES_INLINE R InDestinationOrder(R sw) {
  return Src::kIsBgra != Dst::kIsBgra ? Sse2::ReverseBytes(sw) : sw;
}

// The even and the odd bytes of each pixel as 16-bit lanes, the pixel in its own 32-bit lane of
// both; Join puts lanes of at most 255 back.
struct Halves {
  R even, odd;
};
PIXEL_LANES_INLINE Halves Split(R w, R lowBytes16) {
  return {Sse2::And(w, lowBytes16), Sse2::Srl16<8>(w)};
}
PIXEL_LANES_INLINE R Join(R even, R odd) { return Sse2::Or(even, Sse2::Sll16<8>(odd)); }

// The alpha of each pixel (byte kA) in all four of its lanes of Split's halves, from the half
// that holds it.
template <int kA>
PIXEL_LANES_INLINE R SpreadAlpha(const Halves& h) {
  static_assert(kA == 0 || kA == 3, "alpha first or last");
  if constexpr (kA == 3) {
    return Sse2::BroadcastInPair16<1>(h.odd);  // odd lanes G, A
  } else {
    return Sse2::BroadcastInPair16<0>(h.even);  // even lanes A, G
  }
}

// Normal over an opaque destination, where rA = 255 and nothing divides: the colour
// Mul255(s, a) + Mul255(d, 255 - a), a = 0 and a = 255 included, with alpha 255. The alpha lane
// takes the same sum, Mul255(a, a) + 255 - a, which is a byte (Mul255(a, a) <= a), so Join keeps
// the lanes apart and the alpha byte is set after. sw holds the frame's alpha (FrameAlpha).
template <class Src, class Dst, bool kFull>
PIXEL_LANES_INLINE R NormalOverOpaque(R sw, R dw, const Context<Sse2, Src::kA, Dst::kA>& c,
                                      R lowBytes16) {
  using V = Sse2;
  if constexpr (Src::kIsBgra == Dst::kIsBgra) {
    const Halves s = Split(sw, lowBytes16), d = Split(dw, lowBytes16);
    R a = SpreadAlpha<Dst::kA>(s);
    if (!kFull) a = c.Mul(a, c.k);
    const R na = V::Xor(a, lowBytes16);  // 255 - a
    const R even = V::Add16(c.Mul(s.even, a), c.Mul(d.even, na));
    const R odd = V::Add16(c.Mul(s.odd, a), c.Mul(d.odd, na));
    return V::Or(Join(even, odd), c.dstAlpha);
  } else {
    // Mul255(d, 255 - a) as d - Mul255(d, a): d (255 - a) / 255 = d - d a / 255, and d a / 255
    // never lies halfway between two integers (255 is odd), so both sides round alike.
    R a = c.template Alphas<Src::kA>(sw);
    if (!kFull) a = c.Mul(a, c.k);
    const R s0 = V::Reverse16(V::Lo8(sw)), s1 = V::Reverse16(V::Hi8(sw));
    R a0, a1;
    V::SpreadLow(a, a0, a1);
    const R d0 = V::Lo8(dw), d1 = V::Hi8(dw);
    const R r0 = V::Add16(V::Sub16(d0, c.Mul(d0, a0)), c.Mul(s0, a0));
    const R r1 = V::Add16(V::Sub16(d1, c.Mul(d1, a1)), c.Mul(s1, a1));
    return V::Or(V::PackBytes(r0, r1), c.dstAlpha);
  }
}

// The steps above from byte o on, a register at a time, until the next eight pixels have an
// opaque destination throughout (the first register always runs: the caller found its eight had
// not) or fewer than eight are left before end; returns where they stopped.
template <class Src, class Dst>
PIXEL_LANES_NOINLINE ptrdiff_t NormalSteps(const uint8_t* s, uint8_t* d, ptrdiff_t o, ptrdiff_t end,
                                           const XferParams& p) {
  // Its own constants: the row's, behind a reference, would be reloaded after every byte store.
  const Context<Sse2, Src::kA, Dst::kA> c(p);
  using V = Sse2;
  do {
    R dw = V::Load(d + o);
    if (NormalStep<V, Src, Dst, false>(V::Load(s + o), dw, c)) V::Store(d + o, dw);
    o += 16;
  } while (o + 32 <= end && !AlphaWords<Dst::kA>(d + o).AllSet());
  return o;
}

template <class Src, class Dst, bool kInvert, bool kFull>
int32_t NormalRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  using V = Sse2;
  const Context<V, Src::kA, Dst::kA> c(p);
  const R lowBytes16 = V::Set16(0xFF);
  const ptrdiff_t end = 4 * ptrdiff_t(width), last = end - 32;  // the last start of eight
  auto over = [&](ptrdiff_t o) PIXEL_LANES_INLINE_LAMBDA {
    const R f0 = FrameAlpha<kInvert>(V::Load(s + o), c.srcAlpha);
    const R f1 = FrameAlpha<kInvert>(V::Load(s + o + 16), c.srcAlpha);
    V::Store(d + o, NormalOverOpaque<Src, Dst, kFull>(f0, V::Load(d + o), c, lowBytes16));
    V::Store(d + o + 16, NormalOverOpaque<Src, Dst, kFull>(f1, V::Load(d + o + 16), c, lowBytes16));
  };
  ptrdiff_t o = 0;
  while (o <= last) {
    const SourceAlphas<Src::kA, kInvert> source(s + o);
    if (source.Clear()) {  // a = 0 throughout
      o += 32;
      continue;
    }
    const R f0 = FrameAlpha<kInvert>(V::Load(s + o), c.srcAlpha);
    const R f1 = FrameAlpha<kInvert>(V::Load(s + o + 16), c.srcAlpha);
    if (kFull && source.Opaque()) {  // a = 255: the source, opaque
      V::Store(d + o, V::Or(InDestinationOrder<Src, Dst>(f0), c.dstAlpha));
      V::Store(d + o + 16, V::Or(InDestinationOrder<Src, Dst>(f1), c.dstAlpha));
      o += 32;
      continue;
    }
    if (!AlphaWords<Dst::kA>(d + o).AllSet()) {
      o = NormalSteps<Src, Dst>(s, d, o, end, p);
      continue;
    }
    over(o);
    o += 32;
    // As in Add below: after eight of a mixed source the next three go straight to the blend,
    // exact at a = 0 and 255 too, with only their destination tested.
    for (int n = 0; n < 3 && o <= last && AlphaWords<Dst::kA>(d + o).AllSet(); ++n) {
      over(o);
      o += 32;
    }
  }
  if (o + 16 <= end) {
    R dw = V::Load(d + o);
    if (NormalStep<V, Src, Dst, false>(V::Load(s + o), dw, c)) V::Store(d + o, dw);
    o += 16;
  }
  return int32_t(o / 4);
}

// Add over an opaque destination: rA = 255 whatever the opacity, so the colour is
// min(255, Mul255(s, sA) + d), the saturating byte sum, and the alpha 255 (the alpha lane's
// Mul255(sA, sA) saturates against the destination's 255). sw holds the frame's alpha.
template <class Src, class Dst>
PIXEL_LANES_INLINE R AddOverOpaque(R sw, R dw, const Context<Sse2, Src::kA, Dst::kA>& c,
                                   R lowBytes16) {
  using V = Sse2;
  if constexpr (Src::kIsBgra == Dst::kIsBgra) {
    const Halves s = Split(sw, lowBytes16);
    const R a = SpreadAlpha<Dst::kA>(s);
    return V::AddsU8(Join(c.Mul(s.even, a), c.Mul(s.odd, a)), dw);
  } else {
    const R s0 = V::Reverse16(V::Lo8(sw)), s1 = V::Reverse16(V::Hi8(sw));
    const R S0 = c.Mul(s0, V::Broadcast16<Dst::kA>(s0));
    const R S1 = c.Mul(s1, V::Broadcast16<Dst::kA>(s1));
    return V::Or(V::AddsU8(V::PackBytes(S0, S1), dw), c.dstAlpha);
  }
}

template <class Src, class Dst>
PIXEL_LANES_NOINLINE ptrdiff_t AddSteps(const uint8_t* s, uint8_t* d, ptrdiff_t o, ptrdiff_t end,
                                        const XferParams& p) {
  // Its own constants: the row's, behind a reference, would be reloaded after every byte store.
  const Context<Sse2, Src::kA, Dst::kA> c(p);
  using V = Sse2;
  do {
    R dw = V::Load(d + o);
    if (AddStep<V, Src, Dst>(V::Load(s + o), dw, c)) V::Store(d + o, dw);
    o += 16;
  } while (o + 32 <= end && !AlphaWords<Dst::kA>(d + o).AllSet());
  return o;
}

template <class Src, class Dst, bool kInvert>
int32_t AddRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  using V = Sse2;
  const Context<V, Src::kA, Dst::kA> c(p);
  const R lowBytes16 = V::Set16(0xFF);
  const ptrdiff_t end = 4 * ptrdiff_t(width), last = end - 32;  // the last start of eight
  auto over = [&](ptrdiff_t o) PIXEL_LANES_INLINE_LAMBDA {
    const R f0 = FrameAlpha<kInvert>(V::Load(s + o), c.srcAlpha);
    const R f1 = FrameAlpha<kInvert>(V::Load(s + o + 16), c.srcAlpha);
    V::Store(d + o, AddOverOpaque<Src, Dst>(f0, V::Load(d + o), c, lowBytes16));
    V::Store(d + o + 16, AddOverOpaque<Src, Dst>(f1, V::Load(d + o + 16), c, lowBytes16));
  };
  ptrdiff_t o = 0;
  while (o <= last) {
    if (!AlphaWords<Dst::kA>(d + o).AllSet()) {
      o = AddSteps<Src, Dst>(s, d, o, end, p);
      continue;
    }
    const SourceAlphas<Src::kA, kInvert> source(s + o);
    if (source.Clear()) {  // the bytes stay as they were
      o += 32;
      continue;
    }
    if (source.Opaque()) {
      for (ptrdiff_t i = o; i < o + 32; i += 16) {
        const R f = FrameAlpha<kInvert>(V::Load(s + i), c.srcAlpha);
        V::Store(d + i,
                 V::Or(V::AddsU8(InDestinationOrder<Src, Dst>(f), V::Load(d + i)), c.dstAlpha));
      }
      o += 32;
      continue;
    }
    over(o);
    o += 32;
    // Eight of a source neither clear nor opaque throughout (a soft layer, an edge) are most often
    // followed by more: the next three eights go straight to the sum, which is exact at sA = 0
    // and 255 too, with only their destination tested. The source's tests of eight pixels cost
    // half as many instructions as their sum, and the loop is bound by instructions, not by the
    // vector units.
    for (int n = 0; n < 3 && o <= last && AlphaWords<Dst::kA>(d + o).AllSet(); ++n) {
      over(o);
      o += 32;
    }
  }
  if (o + 16 <= end) {
    R dw = V::Load(d + o);
    if (AddStep<V, Src, Dst>(V::Load(s + o), dw, c)) V::Store(d + o, dw);
    o += 16;
  }
  return int32_t(o / 4);
}

}  // namespace sse2

// The wider rows' loops, one per inversion and (for Normal) full opacity: the call's flags made
// constants of the loop, so that the step's tests of them fold away instead of branching on every
// register (the step's register-sized work leaves no room to hide them).
template <class V, class Src, class Dst, bool kInvert, bool kFull>
int32_t WideNormalRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  XferParams q = p;
  q.invert = kInvert;
  if (kFull) q.k = 255;
  const Context<V, Src::kA, Dst::kA> c(q);
  // Pairs of registers divide in channel planes at AVX2 width with sixteen vector registers,
  // where they were timed; the AVX-512 rows and the 32-bit build (eight registers, which the
  // planes would overflow) keep one register a step until timed where they run. A pair reads its
  // second register's source before its first's result is stored: not where the source lies less
  // than two registers behind its destination in the same row.
  constexpr bool kPairs = V::kPixels == 8 && sizeof(void*) == 8;
  const bool pairs = kPairs && !(uintptr_t(s) < uintptr_t(d) &&
                                 uintptr_t(d) - uintptr_t(s) < uintptr_t(8 * V::kPixels));
  constexpr int kPairsAfter = 1;
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    typename V::R sw = V::Load(s + 4 * x);
    // Not even read under a clear source (the surround of most layers): the compiler would
    // otherwise load it ahead of the test.
    if (c.ClearSource(sw)) continue;
    typename V::R dw = V::Load(d + 4 * x);
    if ((kFull && c.OpaqueSource(sw)) || c.OpaqueDestination(dw)) {
      NormalStep<V, Src, Dst, false>(sw, dw, c);
      V::Store(d + 4 * x, dw);
      continue;
    }
    if constexpr (kPairs) {
      if (pairs && x + 2 * V::kPixels <= width) {
        // A register that divides (a destination not opaque throughout) is most often followed
        // by more: it divides with the next, and the next pair goes straight to the division
        // too, which is exact in every case, without the tests, which cost a tenth of the
        // division's instructions.
        for (int n = 0;; ++n) {
          typename V::R dw1 = V::Load(d + 4 * x + 4 * V::kPixels);
          NormalDividePair<V, Src, Dst>(sw, V::Load(s + 4 * x + 4 * V::kPixels), dw, dw1, c);
          V::Store(d + 4 * x, dw);
          V::Store(d + 4 * x + 4 * V::kPixels, dw1);
          if (n == kPairsAfter || x + 4 * V::kPixels > width) break;
          x += 2 * V::kPixels;
          sw = V::Load(s + 4 * x);
          dw = V::Load(d + 4 * x);
        }
        x += V::kPixels;  // the loop's step adds the pair's second
        continue;
      }
    }
    V::Store(d + 4 * x, NormalDivide<V, Src, Dst, false>(sw, dw, c));
    // As the pairs: the next three registers go straight to the division, untested.
    for (int n = 0; n < 3 && x + 2 * V::kPixels <= width; ++n) {
      x += V::kPixels;
      V::Store(d + 4 * x,
               NormalDivide<V, Src, Dst, false>(V::Load(s + 4 * x), V::Load(d + 4 * x), c));
    }
  }
  return x;
}

template <class V, class Src, class Dst, bool kInvert>
int32_t WideAddRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  XferParams q = p;
  q.invert = kInvert;
  const Context<V, Src::kA, Dst::kA> c(q);
  int32_t x = 0;
  for (; x + V::kPixels <= width; x += V::kPixels) {
    typename V::R dw = V::Load(d + 4 * x);
    if (AddStep<V, Src, Dst>(V::Load(s + 4 * x), dw, c)) V::Store(d + 4 * x, dw);
  }
  return x;
}

// Whole registers of a row; returns the pixels done, which the caller's narrower row finishes.
template <class V, class Src, class Dst>
int32_t NormalRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  if (p.k == 0) return width;  // a = Mul255(sA, 0) = 0 keeps every destination pixel
  if constexpr (std::is_same_v<V, pixel::lanes::Sse2>) {
    if (p.invert)
      return p.k == 255 ? sse2::NormalRows<Src, Dst, true, true>(s, d, width, p)
                        : sse2::NormalRows<Src, Dst, true, false>(s, d, width, p);
    return p.k == 255 ? sse2::NormalRows<Src, Dst, false, true>(s, d, width, p)
                      : sse2::NormalRows<Src, Dst, false, false>(s, d, width, p);
  } else {
    if (p.invert)
      return p.k == 255 ? WideNormalRows<V, Src, Dst, true, true>(s, d, width, p)
                        : WideNormalRows<V, Src, Dst, true, false>(s, d, width, p);
    return p.k == 255 ? WideNormalRows<V, Src, Dst, false, true>(s, d, width, p)
                      : WideNormalRows<V, Src, Dst, false, false>(s, d, width, p);
  }
}

template <class V, class Src, class Dst>
int32_t AddRows(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  if constexpr (std::is_same_v<V, pixel::lanes::Sse2>) {
    return p.invert ? sse2::AddRows<Src, Dst, true>(s, d, width, p)
                    : sse2::AddRows<Src, Dst, false>(s, d, width, p);
  } else {
    return p.invert ? WideAddRows<V, Src, Dst, true>(s, d, width, p)
                    : WideAddRows<V, Src, Dst, false>(s, d, width, p);
  }
}

// The transform blit's Normal along a row at a whole zoom of 1 or 2: source pixel i over
// destination pixel kRepeat i, where the effective alpha is Mul255(sA, sA); at zoom 2 the result
// (or the pixel left as it was) is copied to the next destination pixel. Returns the source
// pixels done.
template <class V, class Src, class Dst, int kRepeat>
int32_t SquareAlphaNormalRun(const uint8_t* s, uint8_t* d, int32_t samples) {
  static_assert(kRepeat == 1 || kRepeat == 2, "runs of one or two pixels");
  XferParams p;
  p.k = 255;
  p.invert = false;
  const Context<V, Src::kA, Dst::kA> c(p);
  int32_t i = 0;
  for (; i + V::kPixels <= samples; i += V::kPixels) {
    if constexpr (kRepeat == 1) {
      typename V::R dw = V::Load(d + 4 * i);
      if (NormalStep<V, Src, Dst, true>(V::Load(s + 4 * i), dw, c)) V::Store(d + 4 * i, dw);
    } else {
      uint8_t* out = d + 8 * i;
      typename V::R dw = V::EvenPixels(V::Load(out), V::Load(out + 4 * V::kPixels));
      NormalStep<V, Src, Dst, true>(V::Load(s + 4 * i), dw, c);
      V::Store(out, V::TwiceLow(dw));
      V::Store(out + 4 * V::kPixels, V::TwiceHigh(dw));
    }
  }
  return i;
}

}  // namespace
}  // namespace wide
}  // namespace xfer
