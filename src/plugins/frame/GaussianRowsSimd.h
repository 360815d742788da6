// The integer Gaussian rows as one template over the vector width: Sse2Ops (8 lanes of 16 bits)
// everywhere, Avx2Ops (16 lanes) where the file including this is compiled for AVX2. The
// arithmetic and its proof are in GaussianRows.cpp. Everything here has internal linkage, so the
// SSE2 copy compiled into the AVX2 file never stands in for the plain one.
#pragma once

#include "plugins/frame/GaussianRowsPlan.h"

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace classic {
namespace gaussian_rows {
namespace {

struct Sse2Ops {
  using R = __m128i;
  static constexpr int kLanes = 8;  // 16-bit lanes: two pixels
  static R Zero() { return _mm_setzero_si128(); }
  static R Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static R LoadWeights(const int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R Lo(R a, R b) { return _mm_unpacklo_epi16(a, b); }
  static R Hi(R a, R b) { return _mm_unpackhi_epi16(a, b); }
  static R Madd(R a, R w) { return _mm_madd_epi16(a, w); }
  static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R SraLimb(R a) { return _mm_srai_epi32(a, kLimbBits); }
  static R Sra(R a, int n) { return _mm_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  static R Pack32(R lo, R hi) { return _mm_packs_epi32(lo, hi); }
  // Two results of kLanes values as 2 * kLanes bytes in lane order, clamped to 0..255.
  static R PackBytes(R a, R b) { return _mm_packus_epi16(a, b); }
  static R LoadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void StoreBytes(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static R Broadcast(uint32_t v) { return _mm_set1_epi32(int(v)); }
  static R Merge(R computed, R other, R keep) {
    return _mm_or_si128(_mm_and_si128(keep, computed), _mm_andnot_si128(keep, other));
  }
};

#if defined(__AVX2__)
struct Avx2Ops {
  using R = __m256i;
  static constexpr int kLanes = 16;  // four pixels
  static R Zero() { return _mm256_setzero_si256(); }
  static R Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static R LoadWeights(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Lo(R a, R b) { return _mm256_unpacklo_epi16(a, b); }
  static R Hi(R a, R b) { return _mm256_unpackhi_epi16(a, b); }
  static R Madd(R a, R w) { return _mm256_madd_epi16(a, w); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R SraLimb(R a) { return _mm256_srai_epi32(a, kLimbBits); }
  static R Sra(R a, int n) { return _mm256_sra_epi32(a, _mm_cvtsi32_si128(n)); }
  // Unpack and pack both work within 128-bit halves, so they undo each other lane for lane.
  static R Pack32(R lo, R hi) { return _mm256_packs_epi32(lo, hi); }
  static R PackBytes(R a, R b) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8); }
  static R LoadBytes(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void StoreBytes(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static R Broadcast(uint32_t v) { return _mm256_set1_epi32(int(v)); }
  static R Merge(R computed, R other, R keep) {
    return _mm256_or_si256(_mm256_and_si256(keep, computed), _mm256_andnot_si256(keep, other));
  }
};
#endif

template <class V>
struct Rows {
  using R = typename V::R;

  struct Sums {
    R a0l, a0h, a1l, a1h, a2l, a2h;
  };

  // Adds pairs [p0, p1) to the limbs Top (0), Mid (1) and Low (2) that are on; the plan's runs
  // guarantee the limbs left off are zero there. The staging holds a zero tap beyond the radius
  // on both sides, so the second tap of the last pair may always be read.
  template <bool kTop, bool kLow>
  static void AddPairs(Sums& s, const int16_t* centre, intptr_t step, const ExactPlan& plan, int p0, int p1) {
    for (int p = p0; p < p1; ++p) {
      const intptr_t d = 2 * p * step;
      const R f0 = V::Add16(V::Load(centre - d), V::Load(centre + d));
      const R f1 = V::Add16(V::Load(centre - d - step), V::Load(centre + d + step));
      const R lo = V::Lo(f0, f1), hi = V::Hi(f0, f1);
      if (kTop) {
        const R w = V::LoadWeights(plan.limb[0][p]);
        s.a0l = V::Add32(s.a0l, V::Madd(lo, w));
        s.a0h = V::Add32(s.a0h, V::Madd(hi, w));
      }
      const R w1 = V::LoadWeights(plan.limb[1][p]);
      s.a1l = V::Add32(s.a1l, V::Madd(lo, w1));
      s.a1h = V::Add32(s.a1h, V::Madd(hi, w1));
      if (kLow) {
        const R w = V::LoadWeights(plan.limb[2][p]);
        s.a2l = V::Add32(s.a2l, V::Madd(lo, w));
        s.a2h = V::Add32(s.a2h, V::Madd(hi, w));
      }
    }
  }

  // The three limb sums of kLanes outputs, tap t of lane i at centre[i + (t - radius) * step], in
  // 32-bit lanes: with Sse2Ops the first pixel's four channels in the a*l, the second's in the a*h.
  static Sums DotSums(const int16_t* centre, intptr_t step, const ExactPlan& plan) {
    // Pair 0 is the centre and the taps one either side.
    const R f0 = V::Load(centre), f1 = V::Add16(V::Load(centre - step), V::Load(centre + step));
    const R lo = V::Lo(f0, f1), hi = V::Hi(f0, f1);
    const R w0 = V::LoadWeights(plan.limb[0][0]), w1 = V::LoadWeights(plan.limb[1][0]),
            w2 = V::LoadWeights(plan.limb[2][0]);
    Sums s{V::Madd(lo, w0), V::Madd(hi, w0), V::Madd(lo, w1), V::Madd(hi, w1), V::Madd(lo, w2), V::Madd(hi, w2)};
    // Pairs 1 .. first: no low limb; first .. last: all three; last .. pairs: no top limb.
    const int first = std::max(1, std::min(plan.lowBegin, plan.topEnd));
    const int last = std::max(first, std::max(plan.lowBegin, plan.topEnd));
    AddPairs<true, false>(s, centre, step, plan, 1, first);
    AddPairs<true, true>(s, centre, step, plan, first, last);
    AddPairs<false, true>(s, centre, step, plan, last, plan.pairs);
    return s;
  }

  // kLanes outputs as 16-bit values: floor(T / 2^K) before the clamp.
  static R Dot(const int16_t* centre, intptr_t step, const ExactPlan& plan) {
    const Sums s = DotSums(centre, step, plan);
    const R a1l = V::SraLimb(V::Add32(s.a1l, V::SraLimb(s.a2l)));
    const R a1h = V::SraLimb(V::Add32(s.a1h, V::SraLimb(s.a2h)));
    return V::Pack32(V::Sra(V::Add32(s.a0l, a1l), plan.shift), V::Sra(V::Add32(s.a0h, a1h), plan.shift));
  }

  static void Store(const RowMerge& merge, R keep, uint8_t* d, const uint8_t* s, R bytes) {
    if (merge.all) V::StoreBytes(d, bytes);
    else V::StoreBytes(d, V::Merge(bytes, V::LoadBytes(merge.copyOthers ? s : d), keep));
  }

  // count bytes as 16-bit values; count a multiple of 4.
  static void Widen(const uint8_t* src, int16_t* dst, int count) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
    }
    for (; i < count; ++i) dst[i] = src[i];
  }

  // Pixels per step: two results of kLanes / 4 pixels each.
  static constexpr int kStep = V::kLanes / 2;

  static void Horizontal(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src, uint8_t* dst, int j0,
                         int j1) {
    const int c = plan.radius;
    const R keep = V::Broadcast(merge.keep);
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
        const R bytes = V::PackBytes(Dot(centre, 4, plan), Dot(centre + V::kLanes, 4, plan));
        Store(merge, keep, dst + intptr_t(j) * 4, src + intptr_t(j) * 4, bytes);
      }
      if (j < j0 + m) {
        // The last four pixels of a wider build.
        const int16_t* centre = stage + intptr_t(j - j0 + c + 1) * 4;
        const __m128i bytes =
            Sse2Ops::PackBytes(Rows<Sse2Ops>::Dot(centre, 4, plan), Rows<Sse2Ops>::Dot(centre + 8, 4, plan));
        Rows<Sse2Ops>::Store(merge, Sse2Ops::Broadcast(merge.keep), dst + intptr_t(j) * 4, src + intptr_t(j) * 4,
                             bytes);
      }
      j0 += m;
    }
  }

  static void VerticalStrip(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src, intptr_t srcRowbytes,
                            uint8_t* dst, intptr_t dstRowbytes, int x, int j0, int j1) {
    constexpr int kLine = kStripPixels * 4;
    const int c = plan.radius;
    const R keep = V::Broadcast(merge.keep);
    // One zero row above and below the staged rows.
    int16_t stage[(kStripStage + 2) * kLine];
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
        for (int i = 0; i < kLine; i += 2 * V::kLanes) {
          const R bytes = V::PackBytes(Dot(centre + i, kLine, plan), Dot(centre + i + V::kLanes, kLine, plan));
          Store(merge, keep, d + i, s + i, bytes);
        }
      }
      j0 += m;
    }
  }
};

}  // namespace
}  // namespace gaussian_rows
}  // namespace classic
