// The integer Gaussian rows as one template over the pixel engines' lane types: Sse2 (8 lanes of
// 16 bits) everywhere, Avx2 (16 lanes) where the file including this is compiled for AVX2. The
// arithmetic and its proof are in GaussianRows.cpp. Everything here has internal linkage, so the
// SSE2 copy compiled into the AVX2 file never stands in for the plain one.
#pragma once

#include "pixel/common/Lanes.h"
#include "plugins/frame/GaussianRowsPlan.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace classic {
namespace gaussian_rows {
namespace {

using pixel::lanes::Sse2;
#if defined(__AVX2__)
using pixel::lanes::Avx2;
#endif

// Where a dot's folded taps come from, as the two registers pmaddwd takes for pair 0 (the centre
// and the taps one either side) and for pair p (taps 2p and 2p + 1 either side): the first
// pixel's four channels zipped in lo, the second's in hi (per 128-bit quarter). kAligned (SSE2
// only): every tap's address a multiple of 16 bytes, so that the adds take the loads from memory.
template <class V, bool kAligned = false>
struct LinearTaps {
  using R = typename V::R;
  const int16_t* centre;  // tap t of lane i at centre[i + (t - radius) * step]
  intptr_t step;
  static PIXEL_LANES_INLINE R At(const int16_t* p) {
    if constexpr (kAligned)
      return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    else
      return V::Load16(p);
  }
  PIXEL_LANES_INLINE void Pair0(R& lo, R& hi) const {
    const R f0 = At(centre), f1 = V::Add16(At(centre - step), At(centre + step));
    lo = V::Zip16Lo(f0, f1), hi = V::Zip16Hi(f0, f1);
  }
  PIXEL_LANES_INLINE void Pair(int p, R& lo, R& hi) const {
    const intptr_t d = 2 * p * step;
    const R f0 = V::Add16(At(centre - d), At(centre + d));
    const R f1 = V::Add16(At(centre - d - step), At(centre + d + step));
    lo = V::Zip16Lo(f0, f1), hi = V::Zip16Hi(f0, f1);
  }
};

// SSE2 staging that holds every position beside the next, both ways round: fwd[q] = zip(v q,
// v q+1) and rev[q] = zip(v q+1, v q), a pixel's four channels in 8 lanes. rev[P - 2p - 1] +
// fwd[P + 2p] is then pair p of position P already zipped: no unpacking per pair, and aligned
// loads that the adds take straight from memory. The second pixel of a dot lies 8 lanes on.
struct PairedTaps {
  using R = __m128i;
  const int16_t* fwd;  // fwd and rev of the first pixel's position
  const int16_t* rev;
  intptr_t step;  // lanes from one position to the next
  static PIXEL_LANES_INLINE R At(const int16_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  PIXEL_LANES_INLINE void Pair0(R& lo, R& hi) const {
    // rev[P - 1] + fwd[P] would hold v(P) twice in the centre's lanes: fwd's left out there.
    const R next = _mm_set1_epi32(int32_t(0xFFFF0000u));
    lo = _mm_add_epi16(At(rev - step), _mm_and_si128(At(fwd), next));
    hi = _mm_add_epi16(At(rev - step + 8), _mm_and_si128(At(fwd + 8), next));
  }
  PIXEL_LANES_INLINE void Pair(int p, R& lo, R& hi) const {
    const intptr_t d = 2 * p * step;
    lo = _mm_add_epi16(At(rev - d - step), At(fwd + d));
    hi = _mm_add_epi16(At(rev - d - step + 8), At(fwd + d + 8));
  }
};

// PairedTaps with rev staged back to front, for the 32-bit build (PairedRows::kBack): back[0] is
// rev[P] and back[8 k] is rev[P - k], so that every pair's taps and its weights lie at one offset
// from three bases that do not move, and one register steps them all.
struct BackPairedTaps {
  using R = __m128i;
  const int16_t* fwd;   // fwd of the first pixel's position P
  const int16_t* back;  // rev[P], rev[P - 1] 8 lanes on
  static PIXEL_LANES_INLINE R At(const int16_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  PIXEL_LANES_INLINE void Pair0(R& lo, R& hi) const {
    const R next = _mm_set1_epi32(int32_t(0xFFFF0000u));
    lo = _mm_add_epi16(At(back + 8), _mm_and_si128(At(fwd), next));
    hi = _mm_add_epi16(At(back), _mm_and_si128(At(fwd + 8), next));
  }
  PIXEL_LANES_INLINE void Pair(int p, R& lo, R& hi) const {
    const intptr_t d = 16 * p;
    lo = _mm_add_epi16(At(back + d + 8), At(fwd + d));
    hi = _mm_add_epi16(At(back + d), At(fwd + d + 8));
  }
};

template <class V>
struct Rows {
  using R = typename V::R;
  static constexpr int kLanes = 2 * V::kPixels;  // 16-bit lanes a register

  struct Sums {
    R a0l, a0h, a1l, a1h, a2l, a2h;
  };

  // A pair's limb weights. The plan's rows are aligned, and an aligned 128-bit load lets the
  // compiler fold it into pmaddwd instead of loading it again for every multiply.
  static PIXEL_LANES_INLINE R Weights(const int16_t* w) {
    if constexpr (kLanes == 8)
      return _mm_load_si128(reinterpret_cast<const __m128i*>(w));
    else
      return V::Load16(w);
  }

  // Adds pairs [p0, p1) to the limbs Top (0), Mid (1) and Low (2) that are on; the plan's runs
  // guarantee the limbs left off are zero there. The staging holds a zero tap beyond the radius
  // on both sides, so the second tap of the last pair may always be read.
  template <bool kTop, bool kLow, class Taps>
  static PIXEL_LANES_INLINE void AddPairs(Sums& s, const Taps& taps, const ExactPlan& plan, int p0,
                                          int p1) {
    for (int p = p0; p < p1; ++p) {
      R lo, hi;
      taps.Pair(p, lo, hi);
      if (kTop) {
        const R w = Weights(plan.limb[0][p]);
        s.a0l = V::Add32(s.a0l, V::Madd16(lo, w));
        s.a0h = V::Add32(s.a0h, V::Madd16(hi, w));
      }
      const R w1 = Weights(plan.limb[1][p]);
      s.a1l = V::Add32(s.a1l, V::Madd16(lo, w1));
      s.a1h = V::Add32(s.a1h, V::Madd16(hi, w1));
      if (kLow) {
        const R w = Weights(plan.limb[2][p]);
        s.a2l = V::Add32(s.a2l, V::Madd16(lo, w));
        s.a2h = V::Add32(s.a2h, V::Madd16(hi, w));
      }
    }
  }

  // Pair 0's top and mid limb sums, its low limb's none yet.
  static PIXEL_LANES_INLINE Sums TopMidOfPair0(const R& lo, const R& hi, const ExactPlan& plan) {
    const R w0 = Weights(plan.limb[0][0]), w1 = Weights(plan.limb[1][0]);
    return Sums{V::Madd16(lo, w0), V::Madd16(hi, w0), V::Madd16(lo, w1),
                V::Madd16(hi, w1), V::Zero(),         V::Zero()};
  }

  // The three limb sums of kLanes outputs, tap t of lane i at centre[i + (t - radius) * step], in
  // 32-bit lanes: with Sse2 the first pixel's four channels in the a*l, the second's in the a*h.
  // Folded into Dot: a call passes the six sums through memory, and at -O2 (the shipped builds)
  // the compiler would not inline it of itself. kLow0: pair 0 has a low limb (the plan's
  // lowBegin is 0); the Gaussians' largest weights have none, and its multiplies by zero are the
  // pmaddwd port's time (Horizontal and VerticalStrip pick the instance from the plan).
  template <bool kLow0 = true, class Taps>
  static PIXEL_LANES_INLINE Sums DotSums(const Taps& taps, const ExactPlan& plan) {
    R lo, hi;
    taps.Pair0(lo, hi);
    Sums s = TopMidOfPair0(lo, hi, plan);
    if (kLow0) {
      const R w2 = Weights(plan.limb[2][0]);
      s.a2l = V::Madd16(lo, w2);
      s.a2h = V::Madd16(hi, w2);
    }
    // Pairs 1 .. first: no low limb; first .. last: all three; last .. pairs: no top limb.
    const int first = std::max(1, std::min(plan.lowBegin, plan.topEnd));
    const int last = std::max(first, std::max(plan.lowBegin, plan.topEnd));
    AddPairs<true, false>(s, taps, plan, 1, first);
    AddPairs<true, true>(s, taps, plan, first, last);
    AddPairs<false, true>(s, taps, plan, last, plan.pairs);
    return s;
  }

  // The three limb sums combined: floor(T / 2^K) as 16-bit values before the clamp.
  static PIXEL_LANES_INLINE R Combine(const Sums& s, const ExactPlan& plan) {
    const R a1l =
        V::template Sra32<kLimbBits>(V::Add32(s.a1l, V::template Sra32<kLimbBits>(s.a2l)));
    const R a1h =
        V::template Sra32<kLimbBits>(V::Add32(s.a1h, V::template Sra32<kLimbBits>(s.a2h)));
    return V::Pack32(V::Sra32By(V::Add32(s.a0l, a1l), plan.shift),
                     V::Sra32By(V::Add32(s.a0h, a1h), plan.shift));
  }

  // kLanes outputs as 16-bit values: floor(T / 2^K) before the clamp.
  template <bool kLow0, class Taps>
  static PIXEL_LANES_INLINE R Dot(const Taps& taps, const ExactPlan& plan) {
    return Combine(DotSums<kLow0>(taps, plan), plan);
  }

  // Dot without the low limb, where the plan's lowCarriesOne holds: with X = floor(T / 2^30) and
  // X0 its value from the top and mid limbs alone, the low limb's carry c = a2 >> 15 is at most
  // the plan's lowCarry, below 2^15, so (a1 + c) >> 15 is a1 >> 15 or one more, and one more only
  // where (a1 & 0x7FFF) + lowCarry reaches 2^15; X is X0 or X0 + 1. The result, X >> (K - 30), is
  // then X0's unless both that carry is possible and X0 + 1 is a multiple of 2^(K - 30) (K - 30
  // is at least 14). A vector with such a lane adds the low limb after all, and combines as Dot:
  // rare on varied bytes, but runs of one value (an opaque alpha) can meet it in every vector, and
  // then cost what Dot costs. The Gaussians' far taps are the ones with low limbs, 6 of the 38
  // multiplies a vector of a size-10 kernel.
  template <bool kLow0, class Taps>
  static PIXEL_LANES_INLINE R DotTopMid(const Taps& taps, const ExactPlan& plan) {
    R lo, hi;
    taps.Pair0(lo, hi);
    Sums s = TopMidOfPair0(lo, hi, plan);
    const int top = std::max(1, plan.topEnd);
    AddPairs<true, false>(s, taps, plan, 1, top);
    AddPairs<false, false>(s, taps, plan, top, plan.pairs);
    return FinishTopMid<kLow0>(s, taps, plan);
  }

  // DotTopMid's result from its top and mid sums; the low limb's from the taps where needed.
  template <bool kLow0, class Taps>
  static PIXEL_LANES_INLINE R FinishTopMid(Sums& s, const Taps& taps, const ExactPlan& plan) {
    const R xl = V::Add32(s.a0l, V::template Sra32<kLimbBits>(s.a1l));
    const R xh = V::Add32(s.a0h, V::template Sra32<kLimbBits>(s.a1h));
    // The byte edge first (X0's low bits all ones): the carry's test only where it is met.
    const R high = V::Set32(~((1u << plan.shift) - 1)), ones = V::Set32(0xFFFFFFFFu);
    R edgeL = V::Eq32(V::Or(xl, high), ones), edgeH = V::Eq32(V::Or(xh, high), ones);
    if (__builtin_expect(!AnyLane(V::Or(edgeL, edgeH)), 1))
      return V::Pack32(V::Sra32By(xl, plan.shift), V::Sra32By(xh, plan.shift));
    const R limb = V::Set32(0x7FFF), carries = V::Set32(uint32_t(0x7FFF - plan.lowCarry));
    edgeL = V::And(edgeL, V::Gt32(V::And(s.a1l, limb), carries));
    edgeH = V::And(edgeH, V::Gt32(V::And(s.a1h, limb), carries));
    if (!AnyLane(V::Or(edgeL, edgeH)))
      return V::Pack32(V::Sra32By(xl, plan.shift), V::Sra32By(xh, plan.shift));
    if (kLow0) {
      R lo, hi;
      taps.Pair0(lo, hi);
      const R w2 = Weights(plan.limb[2][0]);
      s.a2l = V::Madd16(lo, w2);
      s.a2h = V::Madd16(hi, w2);
    }
    for (int p = std::max(1, plan.lowBegin); p < plan.pairs; ++p) {
      R g0, g1;
      taps.Pair(p, g0, g1);
      const R w = Weights(plan.limb[2][p]);
      s.a2l = V::Add32(s.a2l, V::Madd16(g0, w));
      s.a2h = V::Add32(s.a2h, V::Madd16(g1, w));
    }
    return Combine(s, plan);
  }

  static PIXEL_LANES_INLINE bool AnyLane(__m128i x) { return _mm_movemask_epi8(x) != 0; }
#if defined(__AVX2__)
  static PIXEL_LANES_INLINE bool AnyLane(__m256i x) { return _mm256_movemask_epi8(x) != 0; }
#endif

  // The rows' kLanes outputs: Dot, or DotTopMid where the plan allows it (kTopMid).
  template <bool kLow0, bool kTopMid, class Taps>
  static PIXEL_LANES_INLINE R RowDot(const Taps& taps, const ExactPlan& plan) {
    if constexpr (kTopMid)
      return DotTopMid<kLow0>(taps, plan);
    else
      return Dot<kLow0>(taps, plan);
  }
  template <bool kLow0, bool kTopMid>
  static PIXEL_LANES_INLINE R RowDot(const int16_t* centre, intptr_t step, const ExactPlan& plan) {
    return RowDot<kLow0, kTopMid>(LinearTaps<V>{centre, step}, plan);
  }

  // The top limb first, where the plan's topFirst holds: the mid and low limbs add at most
  // topCarry to X = floor(T / 2^30) and take at most topBorrow, so X >> shift is A >> shift
  // wherever A's low shift bits lie in [topBorrow, 2^shift - 1 - topCarry]. A dot with a lane
  // outside adds the mid limb after all (AfterTop).
  template <bool kLow0, bool kTopMid, class Taps>
  static PIXEL_LANES_INLINE void DotTop2(const Taps& a, const Taps& b, const ExactPlan& plan,
                                         R& outA, R& outB) {
    R al, ah, bl, bh;
    {
      const R w0 = Weights(plan.limb[0][0]);
      R lo, hi;
      a.Pair0(lo, hi);
      al = V::Madd16(lo, w0), ah = V::Madd16(hi, w0);
      b.Pair0(lo, hi);
      bl = V::Madd16(lo, w0), bh = V::Madd16(hi, w0);
    }
    const int top = std::max(1, plan.topEnd);
#pragma GCC unroll 2
    for (int p = 1; p < top; ++p) {
      const R w0 = Weights(plan.limb[0][p]);
      R lo, hi;
      a.Pair(p, lo, hi);
      al = V::Add32(al, V::Madd16(lo, w0));
      ah = V::Add32(ah, V::Madd16(hi, w0));
      b.Pair(p, lo, hi);
      bl = V::Add32(bl, V::Madd16(lo, w0));
      bh = V::Add32(bh, V::Madd16(hi, w0));
    }
    const R low = V::Set32((1u << plan.shift) - 1),
            sure = V::Set32(uint32_t((1 << plan.shift) - 1 - plan.topCarry)),
            least = V::Set32(uint32_t(plan.topBorrow));
    const auto doubt = [&](R x) {
      const R bits = V::And(x, low);
      return V::Or(V::Gt32(bits, sure), V::Gt32(least, bits));
    };
    const R doubtA = V::Or(doubt(al), doubt(ah)), doubtB = V::Or(doubt(bl), doubt(bh));
    outA = AnyLane(doubtA) ? AfterTop<kLow0, kTopMid>(al, ah, a, plan)
                           : V::Pack32(V::Sra32By(al, plan.shift), V::Sra32By(ah, plan.shift));
    outB = AnyLane(doubtB) ? AfterTop<kLow0, kTopMid>(bl, bh, b, plan)
                           : V::Pack32(V::Sra32By(bl, plan.shift), V::Sra32By(bh, plan.shift));
  }

  // A dot in doubt after its top limb: the mid limb's sums added, then as DotTopMid (or Dot, for
  // plans whose low limb may carry more than one).
  template <bool kLow0, bool kTopMid, class Taps>
  static PIXEL_LANES_INLINE R AfterTop(R al, R ah, const Taps& taps, const ExactPlan& plan) {
    if constexpr (!kTopMid) {
      return Dot<kLow0>(taps, plan);
    } else {
      R lo, hi;
      taps.Pair0(lo, hi);
      const R w1 = Weights(plan.limb[1][0]);
      Sums s{al, ah, V::Madd16(lo, w1), V::Madd16(hi, w1), V::Zero(), V::Zero()};
      AddPairs<false, false>(s, taps, plan, 1, plan.pairs);
      return FinishTopMid<kLow0>(s, taps, plan);
    }
  }

  // Two RowDots' bytes, the top limb first where the plan allows it. Only at SSE2: the doubt of
  // AVX2's sixteen lanes comes twice as often, and its rows are fast enough without.
  template <bool kLow0, bool kTopMid, class Taps>
  static PIXEL_LANES_INLINE R RowBytes(const Taps& a, const Taps& b, const ExactPlan& plan) {
    if constexpr (kLanes == 8) {
      if (plan.topFirst) {
        R da, db;
        DotTop2<kLow0, kTopMid>(a, b, plan, da, db);
        return V::PackBytesLinear(da, db);
      }
    }
    return V::PackBytesLinear(RowDot<kLow0, kTopMid>(a, plan), RowDot<kLow0, kTopMid>(b, plan));
  }

  // The top-limb doubt of DotTop2 in one compare: with least = topBorrow and limit = sure -
  // least, A's low shift bits lie outside [least, sure] exactly where (A - least)'s low shift bits
  // exceed limit (a low part below least wraps to at least 2^shift - least, above limit).
  struct TopDoubt {
    R low, least, limit;
    explicit TopDoubt(const ExactPlan& plan)
        : low(V::Set32((1u << plan.shift) - 1)),
          least(V::Set32(uint32_t(plan.topBorrow))),
          limit(V::Set32(uint32_t((1 << plan.shift) - 1 - plan.topCarry - plan.topBorrow))) {}
    PIXEL_LANES_INLINE R Of(R x) const { return V::Gt32(V::And(V::Sub32(x, least), low), limit); }
  };

  // RowBytes of a column strip's kLanes * 2 lanes from centre, the top limb first, for the 32-bit
  // build: its eight xmm and six free general registers do not hold DotTop2's two sets of tap
  // pointers, pair counter, weights and sums, and the spills chain its loop through memory.
  // Here one pointer runs up the column and one down, every tap at a constant offset from them
  // (a 1920x1080 pass 15.2 ms before, 12.2 after).
  template <bool kLow0, bool kTopMid>
  static PIXEL_LANES_INLINE R ColumnTop2(const int16_t* centre, const ExactPlan& plan,
                                         const TopDoubt& doubt) {
    constexpr intptr_t kLine = kStripPixels * 4;
    using Taps = LinearTaps<V, true>;
    const Taps a{centre, kLine}, b{centre + kLanes, kLine};
    // Written out because the compiler, given the four sums, the weights and three temporaries,
    // exactly the eight registers, spills a sum and chains the loop through a store and a load;
    // one dot at a time loads the weights twice as often. The second dot's taps lie kLanes on.
    const auto at = [](const int16_t* p) -> const __m128i& {
      return *reinterpret_cast<const __m128i*>(p);
    };
    // Pair 0: the centre, and the taps one row either side.
    R al, ah, bl, bh;
    {
      R t, wt;
      __asm__(
          "movdqa %[w], %[wt]\n\t"
          "movdqa %[ca], %[al]\n\t"
          "movdqa %[ua], %[t]\n\t"
          "paddw %[da], %[t]\n\t"
          "movdqa %[al], %[ah]\n\t"
          "punpcklwd %[t], %[al]\n\t"
          "punpckhwd %[t], %[ah]\n\t"
          "pmaddwd %[wt], %[al]\n\t"
          "pmaddwd %[wt], %[ah]\n\t"
          "movdqa %[cb], %[bl]\n\t"
          "movdqa %[ub], %[t]\n\t"
          "paddw %[db], %[t]\n\t"
          "movdqa %[bl], %[bh]\n\t"
          "punpcklwd %[t], %[bl]\n\t"
          "punpckhwd %[t], %[bh]\n\t"
          "pmaddwd %[wt], %[bl]\n\t"
          "pmaddwd %[wt], %[bh]"
          : [al] "=&x"(al), [ah] "=&x"(ah), [bl] "=&x"(bl), [bh] "=&x"(bh), [t] "=&x"(t),
            [wt] "=&x"(wt)
          : [w] "m"(at(plan.limb[0][0])), [ca] "m"(at(centre)), [ua] "m"(at(centre - kLine)),
            [da] "m"(at(centre + kLine)), [cb] "m"(at(centre + kLanes)),
            [ub] "m"(at(centre + kLanes - kLine)), [db] "m"(at(centre + kLanes + kLine)));
    }
    // Pair p's taps: up and up - kLine above, down and down + kLine below.
    const int16_t* up = centre - 2 * kLine;
    const int16_t* down = centre + 2 * kLine;
    const int16_t* const end = plan.limb[0][std::max(1, plan.topEnd)];
    for (const int16_t* w = plan.limb[0][1]; w < end; w += 16, up -= 2 * kLine, down += 2 * kLine) {
      R t0, t1, t2, wt;
      __asm__(
          "movdqa %[w], %[wt]\n\t"
          "movdqa %[ua], %[t0]\n\t"
          "paddw %[da], %[t0]\n\t"
          "movdqa %[ua1], %[t1]\n\t"
          "paddw %[da1], %[t1]\n\t"
          "movdqa %[t0], %[t2]\n\t"
          "punpcklwd %[t1], %[t2]\n\t"
          "punpckhwd %[t1], %[t0]\n\t"
          "pmaddwd %[wt], %[t2]\n\t"
          "pmaddwd %[wt], %[t0]\n\t"
          "paddd %[t2], %[al]\n\t"
          "paddd %[t0], %[ah]\n\t"
          "movdqa %[ub], %[t0]\n\t"
          "paddw %[db], %[t0]\n\t"
          "movdqa %[ub1], %[t1]\n\t"
          "paddw %[db1], %[t1]\n\t"
          "movdqa %[t0], %[t2]\n\t"
          "punpcklwd %[t1], %[t2]\n\t"
          "punpckhwd %[t1], %[t0]\n\t"
          "pmaddwd %[wt], %[t2]\n\t"
          "pmaddwd %[wt], %[t0]\n\t"
          "paddd %[t2], %[bl]\n\t"
          "paddd %[t0], %[bh]"
          : [al] "+x"(al), [ah] "+x"(ah), [bl] "+x"(bl), [bh] "+x"(bh), [t0] "=&x"(t0),
            [t1] "=&x"(t1), [t2] "=&x"(t2), [wt] "=&x"(wt)
          : [w] "m"(at(w)), [ua] "m"(at(up)), [da] "m"(at(down)), [ua1] "m"(at(up - kLine)),
            [da1] "m"(at(down + kLine)), [ub] "m"(at(up + kLanes)), [db] "m"(at(down + kLanes)),
            [ub1] "m"(at(up + kLanes - kLine)), [db1] "m"(at(down + kLanes + kLine)));
    }
    // The dots in doubt load pair 0 again: keeping it costs every dot stores and reloads.
    const auto again = [](const Taps& t) {
      const int16_t* c = t.centre;
      __asm__("" : "+r"(c));
      return Taps{c, kLine};
    };
    const R outA = AnyLane(V::Or(doubt.Of(al), doubt.Of(ah)))
                       ? AfterTop<kLow0, kTopMid>(al, ah, again(a), plan)
                       : V::Pack32(V::Sra32By(al, plan.shift), V::Sra32By(ah, plan.shift));
    const R outB = AnyLane(V::Or(doubt.Of(bl), doubt.Of(bh)))
                       ? AfterTop<kLow0, kTopMid>(bl, bh, again(b), plan)
                       : V::Pack32(V::Sra32By(bl, plan.shift), V::Sra32By(bh, plan.shift));
    return V::PackBytesLinear(outA, outB);
  }

  static void Store(const RowMerge& merge, R keep, uint8_t* d, const uint8_t* s, R bytes) {
    if (merge.all)
      V::Store(d, bytes);
    else
      V::Store(d, V::Select(keep, bytes, V::Load(merge.copyOthers ? s : d)));
  }

  // count bytes as 16-bit values; count a multiple of 4.
  static void Widen(const uint8_t* src, int16_t* dst, int count) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
      const Sse2::R v = Sse2::Load(src + i);
      Sse2::Store(reinterpret_cast<uint8_t*>(dst + i), Sse2::Lo8(v));
      Sse2::Store(reinterpret_cast<uint8_t*>(dst + i + 8), Sse2::Hi8(v));
    }
    for (; i < count; ++i) dst[i] = src[i];
  }

  // Pixels per step: two results of kLanes / 4 pixels each.
  static constexpr int kStep = kLanes / 2;

  // Without the low limb where it can carry one at most and some pair has it.
  static bool TopMid(const ExactPlan& plan) {
    return plan.lowCarriesOne && plan.lowBegin < plan.pairs;
  }

  static void Horizontal(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                         uint8_t* dst, int j0, int j1) {
    if (plan.lowBegin == 0)
      TopMid(plan) ? HorizontalOf<true, true>(plan, merge, src, dst, j0, j1)
                   : HorizontalOf<true, false>(plan, merge, src, dst, j0, j1);
    else
      TopMid(plan) ? HorizontalOf<false, true>(plan, merge, src, dst, j0, j1)
                   : HorizontalOf<false, false>(plan, merge, src, dst, j0, j1);
  }

  static void VerticalStrip(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                            intptr_t srcRowbytes, uint8_t* dst, intptr_t dstRowbytes, int x, int j0,
                            int j1) {
    if (plan.lowBegin == 0)
      TopMid(plan)
          ? VerticalStripOf<true, true>(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, j0, j1)
          : VerticalStripOf<true, false>(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, j0,
                                         j1);
    else
      TopMid(plan)
          ? VerticalStripOf<false, true>(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, j0, j1)
          : VerticalStripOf<false, false>(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, j0,
                                          j1);
  }

  template <bool kLow0, bool kTopMid>
  static void HorizontalOf(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                           uint8_t* dst, int j0, int j1) {
    const int c = plan.radius;
    const R keep = V::Set32(merge.keep);
    // One zero pixel either side of the staged positions.
    int16_t stage[(kRowStage + 2) * 4];
    while (j0 < j1) {
      const int m = std::min(j1 - j0, (kRowStage - 2 * c) & ~3);
      const int staged = m + 2 * c;
      Widen(src + intptr_t(j0 - c) * 4, stage + 4, staged * 4);
      for (int i = 0; i < 4; ++i) stage[i] = stage[(staged + 1) * 4 + i] = 0;
      int j = j0;
      for (; j + kStep <= j0 + m; j += kStep) {
        const int16_t* centre = stage + intptr_t(j - j0 + c + 1) * 4;
        const R bytes = RowBytes<kLow0, kTopMid>(LinearTaps<V>{centre, 4},
                                                 LinearTaps<V>{centre + kLanes, 4}, plan);
        Store(merge, keep, dst + intptr_t(j) * 4, src + intptr_t(j) * 4, bytes);
      }
      if (j < j0 + m) {
        // The last four pixels of a wider build.
        const int16_t* centre = stage + intptr_t(j - j0 + c + 1) * 4;
        const Sse2::R bytes =
            Sse2::PackBytesLinear(Rows<Sse2>::template RowDot<kLow0, kTopMid>(centre, 4, plan),
                                  Rows<Sse2>::template RowDot<kLow0, kTopMid>(centre + 8, 4, plan));
        Rows<Sse2>::Store(merge, Sse2::Set32(merge.keep), dst + intptr_t(j) * 4,
                          src + intptr_t(j) * 4, bytes);
      }
      j0 += m;
    }
  }

  template <bool kLow0, bool kTopMid>
  static void VerticalStripOf(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                              intptr_t srcRowbytes, uint8_t* dst, intptr_t dstRowbytes, int x,
                              int j0, int j1) {
    constexpr int kLine = kStripPixels * 4;
    const int c = plan.radius;
    const R keep = V::Set32(merge.keep);
    // One zero row above and below the staged rows; every row's vectors aligned.
    alignas(16) int16_t stage[(kStripStage + 2) * kLine];
    using Taps = LinearTaps<V, kLanes == 8>;
    // The 32-bit SSE2 build's own form of the top limb first (ColumnTop2).
    constexpr bool kThin = kLanes == 8 && sizeof(void*) == 4;
    const TopDoubt doubt(plan);
    src += intptr_t(x) * 4;
    dst += intptr_t(x) * 4;
    while (j0 < j1) {
      const int m = std::min(j1 - j0, kStripStage - 2 * c);
      const int staged = m + 2 * c;
      for (int r = 0; r < staged; ++r)
        Widen(src + intptr_t(j0 - c + r) * srcRowbytes, stage + (r + 1) * kLine, kLine);
      for (int i = 0; i < kLine; ++i) stage[i] = stage[(staged + 1) * kLine + i] = 0;
      for (int j = j0; j < j0 + m; ++j) {
        const int16_t* centre = stage + intptr_t(j - j0 + c + 1) * kLine;
        uint8_t* d = dst + intptr_t(j) * dstRowbytes;
        const uint8_t* s = src + intptr_t(j) * srcRowbytes;
        for (int i = 0; i < kLine; i += 2 * kLanes) {
          R bytes;
          if constexpr (kThin)
            bytes = plan.topFirst
                        ? ColumnTop2<kLow0, kTopMid>(centre + i, plan, doubt)
                        : RowBytes<kLow0, kTopMid>(Taps{centre + i, kLine},
                                                   Taps{centre + i + kLanes, kLine}, plan);
          else
            bytes = RowBytes<kLow0, kTopMid>(Taps{centre + i, kLine},
                                             Taps{centre + i + kLanes, kLine}, plan);
          Store(merge, keep, d + i, s + i, bytes);
        }
      }
      j0 += m;
    }
  }
};

// fn(low0, topMid) with the plan's flags as std::bool_constant: whether pair 0 has a low limb,
// whether the low limb may be left out (Rows::TopMid).
template <class Fn>
void ForPlan(const ExactPlan& plan, Fn fn) {
  const bool topMid = Rows<Sse2>::TopMid(plan);
  if (plan.lowBegin == 0)
    topMid ? fn(std::true_type(), std::true_type()) : fn(std::true_type(), std::false_type());
  else
    topMid ? fn(std::false_type(), std::true_type()) : fn(std::false_type(), std::false_type());
}

// The SSE2 rows along a row on PairedTaps staging, kPairedPixels positions at a time. (Along
// columns the staging of both orders cost more than the unpacking it saves.)
constexpr int kPairedPixels = 512;

struct PairedRows {
  using V = Sse2;
  using R = Sse2::R;
  using Base = Rows<Sse2>;

  static PIXEL_LANES_INLINE void Put(int16_t* p, R v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  }

  static void Horizontal(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                         uint8_t* dst, int j0, int j1) {
    ForPlan(plan, [&](auto low0, auto topMid) {
      HorizontalOf<decltype(low0)::value, decltype(topMid)::value>(plan, merge, src, dst, j0, j1);
    });
  }

  // The 32-bit build has six general registers for the pointers of two dots' taps, their
  // weights and the loop, and eight xmm registers: there the top limb is summed on rev staged
  // back to front (BackPairedTaps), all streams stepped by one offset, and the doubt tested in
  // fewer registers (BackTop2). Rows pass of the size-10 Gaussian at 1920x1080, win32: 17.7 ms
  // with PairedTaps, 13.8 ms so.
  static constexpr bool kBack = sizeof(void*) == 4;

  // BackTop2's values of the plan, formed once a line: the loop's assembly may write memory, so
  // the compiler would read the plan and form them again for every dot.
  struct TopConstants {
    Base::TopDoubt doubt;
    R shift;       // the plan's shift as a count
    intptr_t top;  // pairs with a top limb, at least one
    explicit TopConstants(const ExactPlan& plan)
        : doubt(plan), shift(_mm_cvtsi32_si128(plan.shift)), top(std::max(1, plan.topEnd)) {}
  };

  // Rows::DotTop2 on BackPairedTaps, the second dot two positions on.
  template <bool kLow0, bool kTopMid>
  static PIXEL_LANES_INLINE R BackTop2(const BackPairedTaps& a, const ExactPlan& plan,
                                       const TopConstants& tc) {
    const BackPairedTaps b{a.fwd + 16, a.back - 16};
    R al, ah, bl, bh;
    {
      const R w0 = Base::Weights(plan.limb[0][0]);
      R lo, hi;
      a.Pair0(lo, hi);
      al = V::Madd16(lo, w0), ah = V::Madd16(hi, w0);
      b.Pair0(lo, hi);
      bl = V::Madd16(lo, w0), bh = V::Madd16(hi, w0);
    }
    // Pairs 1 .. top at offsets i from bases one past the last; pair p's weights lie 16 lanes
    // on from pair p - 1's, as its taps do.
    const intptr_t top = tc.top;
    const int16_t* f = a.fwd + 16 * top;
    const int16_t* k = a.back + 16 * top;
    const int16_t* w = plan.limb[0][top];
    // In assembly: the compiler's allocation of this loop keeps a sum on the stack (a chain
    // through memory every pair) or carries loads shared with the next pair in registers the
    // sums need. Six xmm registers, four general ones. (Two pairs a pass sharing four loads
    // measured no faster.)
    intptr_t i = 16 * (1 - top);
    if (i < 0) {
      R w0, t;
      __asm__(
          "1:\n\t"
          "movdqa (%[w],%[i],2), %[w0]\n\t"
          "movdqa 16(%[k],%[i],2), %[t]\n\t"
          "paddw (%[f],%[i],2), %[t]\n\t"
          "pmaddwd %[w0], %[t]\n\t"
          "paddd %[t], %[al]\n\t"
          "movdqa (%[k],%[i],2), %[t]\n\t"
          "paddw 16(%[f],%[i],2), %[t]\n\t"
          "pmaddwd %[w0], %[t]\n\t"
          "paddd %[t], %[ah]\n\t"
          "movdqa -16(%[k],%[i],2), %[t]\n\t"
          "paddw 32(%[f],%[i],2), %[t]\n\t"
          "pmaddwd %[w0], %[t]\n\t"
          "paddd %[t], %[bl]\n\t"
          "movdqa -32(%[k],%[i],2), %[t]\n\t"
          "paddw 48(%[f],%[i],2), %[t]\n\t"
          "pmaddwd %[w0], %[t]\n\t"
          "paddd %[t], %[bh]\n\t"
          "add $16, %[i]\n\t"
          "jnz 1b"
          : [al] "+x"(al), [ah] "+x"(ah), [bl] "+x"(bl), [bh] "+x"(bh), [i] "+r"(i), [w0] "=&x"(w0),
            [t] "=&x"(t)
          : [f] "r"(f), [k] "r"(k), [w] "r"(w)
          : "cc", "memory");
    }
    const auto doubt = [&](R x) { return tc.doubt.Of(x); };
    const R doubtA = V::Or(doubt(al), doubt(ah)), doubtB = V::Or(doubt(bl), doubt(bh));
    if (__builtin_expect(Base::AnyLane(V::Or(doubtA, doubtB)), 0)) {
      // Rare (a lane in about 110 for the size-10 Gaussian, two dots in about seven): out of
      // line, so that the sums' path keeps its registers.
      alignas(16) R sums[4] = {al, ah, bl, bh};
      return Doubted<kLow0, kTopMid>(sums, Base::AnyLane(doubtA), Base::AnyLane(doubtB), a, plan);
    }
    return V::PackBytesLinear(V::Pack32(_mm_sra_epi32(al, tc.shift), _mm_sra_epi32(ah, tc.shift)),
                              V::Pack32(_mm_sra_epi32(bl, tc.shift), _mm_sra_epi32(bh, tc.shift)));
  }

  // BackTop2's bytes where dot a or b (or both) is in doubt after its top limb: sums[0..1] the
  // top limb sums of a, sums[2..3] of b.
  template <bool kLow0, bool kTopMid>
  __attribute__((noinline)) static R Doubted(const R* sums, bool doubtA, bool doubtB,
                                             const BackPairedTaps& a, const ExactPlan& plan) {
    const BackPairedTaps b{a.fwd + 16, a.back - 16};
    const R da = doubtA
                     ? Base::AfterTop<kLow0, kTopMid>(sums[0], sums[1], a, plan)
                     : V::Pack32(V::Sra32By(sums[0], plan.shift), V::Sra32By(sums[1], plan.shift));
    const R db = doubtB
                     ? Base::AfterTop<kLow0, kTopMid>(sums[2], sums[3], b, plan)
                     : V::Pack32(V::Sra32By(sums[2], plan.shift), V::Sra32By(sums[3], plan.shift));
    return V::PackBytesLinear(da, db);
  }

  template <bool kLow0, bool kTopMid>
  static void HorizontalOf(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                           uint8_t* dst, int j0, int j1) {
    if constexpr (kBack)
      HorizontalBackOf<kLow0, kTopMid>(plan, merge, src, dst, j0, j1);
    else
      HorizontalPairedOf<kLow0, kTopMid>(plan, merge, src, dst, j0, j1);
  }

  // The staged positions straight from src's bytes, as HorizontalPairedOf stages them but
  // rev[q] at end - 8 q: position p is src's pixel p - 1 for p in [1, staged], zero outside.
  // Four positions from two loads, a pixel apart: their bytes zipped are the four pairs. Not
  // inlined: in the rows' function the compiler spilled the pixels it zips.
  __attribute__((noinline)) static void StageBack(const uint8_t* src, int staged, int16_t* fwd,
                                                  int16_t* end) {
    const R zero = V::Zero();
    const auto pixel = [&](int p) {
      int32_t v = 0;
      if (p >= 1 && p <= staged) std::memcpy(&v, src + intptr_t(p - 1) * 4, 4);
      return _mm_cvtsi32_si128(v);
    };
    const auto one = [&](int q) {
      const R a = pixel(q), b = pixel(q + 1);
      Put(fwd + 8 * q, _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero));
      Put(end - 8 * q, _mm_unpacklo_epi8(_mm_unpacklo_epi8(b, a), zero));
    };
    one(0);
    int q = 1;
    for (; q + 4 <= staged; q += 4) {
      const uint8_t* s = src + intptr_t(q - 1) * 4;
      const R x = V::Load(s), y = V::Load(s + 4);
      const R f0 = _mm_unpacklo_epi8(x, y), f1 = _mm_unpackhi_epi8(x, y);
      const R r0 = _mm_unpacklo_epi8(y, x), r1 = _mm_unpackhi_epi8(y, x);
      Put(fwd + 8 * q, _mm_unpacklo_epi8(f0, zero));
      Put(fwd + 8 * q + 8, _mm_unpackhi_epi8(f0, zero));
      Put(fwd + 8 * q + 16, _mm_unpacklo_epi8(f1, zero));
      Put(fwd + 8 * q + 24, _mm_unpackhi_epi8(f1, zero));
      Put(end - 8 * q, _mm_unpacklo_epi8(r0, zero));
      Put(end - 8 * q - 8, _mm_unpackhi_epi8(r0, zero));
      Put(end - 8 * q - 16, _mm_unpacklo_epi8(r1, zero));
      Put(end - 8 * q - 24, _mm_unpackhi_epi8(r1, zero));
    }
    for (; q <= staged + 1; ++q) one(q);
  }

  // HorizontalPairedOf with rev staged back to front: rev[q] at back[8 (staged + 1 - q)].
  template <bool kLow0, bool kTopMid>
  static void HorizontalBackOf(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                               uint8_t* dst, int j0, int j1) {
    const int c = plan.radius;
    const R keep = V::Set32(merge.keep);
    const TopConstants tc(plan);
    alignas(16) int16_t fwd[(kPairedPixels + 2) * 8];
    alignas(16) int16_t back[(kPairedPixels + 2) * 8];
    while (j0 < j1) {
      const int m = std::min(j1 - j0, (kPairedPixels - 2 * c) & ~3);
      const int staged = m + 2 * c;
      int16_t* const end = back + 8 * intptr_t(staged + 1);
      StageBack(src + intptr_t(j0 - c) * 4, staged, fwd, end);
      for (int j = j0; j < j0 + m; j += 4) {
        const intptr_t at = 8 * intptr_t(j - j0 + c + 1);
        const BackPairedTaps a{fwd + at, end - at};
        const R bytes = plan.topFirst ? BackTop2<kLow0, kTopMid>(a, plan, tc)
                                      : Base::RowBytes<kLow0, kTopMid>(
                                            a, BackPairedTaps{a.fwd + 16, a.back - 16}, plan);
        Base::Store(merge, keep, dst + intptr_t(j) * 4, src + intptr_t(j) * 4, bytes);
      }
      j0 += m;
    }
  }

  template <bool kLow0, bool kTopMid>
  static void HorizontalPairedOf(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                                 uint8_t* dst, int j0, int j1) {
    const int c = plan.radius;
    const R keep = V::Set32(merge.keep);
    // The positions widened with a zero pixel either side, and one more after for the last pair
    // staged; then beside their next.
    alignas(16) int16_t line[(kPairedPixels + 3) * 4];
    alignas(16) int16_t fwd[(kPairedPixels + 2) * 8];
    alignas(16) int16_t rev[(kPairedPixels + 2) * 8];
    while (j0 < j1) {
      const int m = std::min(j1 - j0, (kPairedPixels - 2 * c) & ~3);
      const int staged = m + 2 * c;
      Base::Widen(src + intptr_t(j0 - c) * 4, line + 4, staged * 4);
      for (int i = 0; i < 4; ++i) line[i] = 0;
      for (int i = (staged + 1) * 4; i < (staged + 3) * 4; ++i) line[i] = 0;
      for (int q = 0; q <= staged; q += 2) {
        const R a = V::Load16(line + 4 * q), b = V::Load16(line + 4 * q + 4);
        Put(fwd + 8 * q, V::Zip16Lo(a, b));
        Put(fwd + 8 * q + 8, V::Zip16Hi(a, b));
        Put(rev + 8 * q, V::Zip16Lo(b, a));
        Put(rev + 8 * q + 8, V::Zip16Hi(b, a));
      }
      for (int j = j0; j < j0 + m; j += 4) {
        const intptr_t at = 8 * intptr_t(j - j0 + c + 1);
        const int16_t* fwdB = fwd + at + 16;
        const int16_t* revB = rev + at + 16;
        // Hidden from the compiler: seeing that the second dot's taps are the first's two
        // positions on, it would carry loads from one pair to the next in registers the sums need.
        __asm__("" : "+r"(fwdB), "+r"(revB));
        const R bytes = Base::RowBytes<kLow0, kTopMid>(PairedTaps{fwd + at, rev + at, 8},
                                                       PairedTaps{fwdB, revB, 8}, plan);
        Base::Store(merge, keep, dst + intptr_t(j) * 4, src + intptr_t(j) * 4, bytes);
      }
      j0 += m;
    }
  }
};

}  // namespace
}  // namespace gaussian_rows
}  // namespace classic
