// DiscShade's row written once over a lane of doubles: two (SSE2) or four (AVX2, in the file
// built for it). Internal linkage, so the AVX2 file's copy stays its own.
#pragma once

#include "plugins/fx/Cinderveil/DiscShade.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace cinderveil {
namespace {

#if defined(__SSE2__)
struct ShadeSse2 {
  using T = __m128d;
  static constexpr int kCount = 2;
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static T Set(double v) { return _mm_set1_pd(v); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T Div(T a, T b) { return _mm_div_pd(a, b); }
  static T Max(T a, T b) { return _mm_max_pd(a, b); }
  static T Min(T a, T b) { return _mm_min_pd(a, b); }
  static T And(T a, T b) { return _mm_and_pd(a, b); }
  static T Or(T a, T b) { return _mm_or_pd(a, b); }
  static T AndNot(T a, T b) { return _mm_andnot_pd(a, b); }
  static T Gt(T a, T b) { return _mm_cmpgt_pd(a, b); }
  static T Ge(T a, T b) { return _mm_cmpge_pd(a, b); }
  static T Le(T a, T b) { return _mm_cmple_pd(a, b); }
  static T Ones() { return _mm_castsi128_pd(_mm_set1_epi32(-1)); }
  static int Mask(T a) { return _mm_movemask_pd(a); }
  // Each lane truncated to int32 into out[0, kCount).
  static void Trunc(int32_t* out, T a) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(a));
  }
  static T Truncated(T a) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a)); }
  static T FromInts(const int32_t* v) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)));
  }
};
#endif

#if defined(__AVX2__)
struct ShadeAvx2 {
  using T = __m256d;
  static constexpr int kCount = 4;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static T Set(double v) { return _mm256_set1_pd(v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T Div(T a, T b) { return _mm256_div_pd(a, b); }
  static T Max(T a, T b) { return _mm256_max_pd(a, b); }
  static T Min(T a, T b) { return _mm256_min_pd(a, b); }
  static T And(T a, T b) { return _mm256_and_pd(a, b); }
  static T Or(T a, T b) { return _mm256_or_pd(a, b); }
  static T AndNot(T a, T b) { return _mm256_andnot_pd(a, b); }
  static T Gt(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static T Ge(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
  static T Le(T a, T b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  static T Ones() { return _mm256_castsi256_pd(_mm256_set1_epi32(-1)); }
  static int Mask(T a) { return _mm256_movemask_pd(a); }
  static void Trunc(int32_t* out, T a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(a));
  }
  static T Truncated(T a) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(a)); }
  static T FromInts(const int32_t* v) {
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
  }
};
#endif

// L::kCount columns a step from `first` while a whole step fits in [first, last]; returns the
// first column not done. std::clamp(v, lo, hi) is max(lo, v) then min(hi, v): MAXPD and MINPD
// answer their second operand on a tie, so -0 stays -0 as the clamp keeps it, and so for
// ClampedTrunc's bounds (no value here is NaN); the truncations fit 32 bits after the clamps.
template <class L>
int32_t DiscShadeSteps(const DiscShade& d, const double* dist, const double* sum, int32_t first,
                       int32_t last, PF_Pixel* out, uint8_t* keep) {
  using T = typename L::T;
  constexpr int N = L::kCount;
  const T zero = L::Set(0.0), one = L::Set(1.0), half = L::Set(0.5), two = L::Set(2.0);
  const T c255 = L::Set(255.0), sign = L::Set(-0.0);
  const T inner = L::Set(d.inner), r = L::Set(d.r), width = L::Set(d.r - d.inner);
  const T lowRim = L::Set(0.05), narrow = d.r - d.inner < 0.01 ? L::Ones() : zero;
  const T black = L::Set(d.black), kB = L::Set(d.kB), white = L::Set(d.white);
  const T kW = L::Set(d.kW), bias = L::Set(d.biasTerm), contrast = L::Set(d.contrast);
  const T M = L::Set(d.M), aged = L::Set(double(d.aged.alpha));
  const bool lowEt = d.et <= 0.5;
  const T kA = L::Set(lowEt ? 2 * d.et : 2 * (1 - d.et));
  int32_t j = first;
  for (; j + N <= last + 1; j += N) {
    const T dj = L::Load(dist + j);
    const T outside = L::Gt(dj, inner);
    const T er = L::Sub(one, L::Div(L::Sub(dj, inner), width));
    const T drop = L::And(outside, L::Or(L::Or(narrow, L::Gt(dj, r)), L::Le(er, lowRim)));
    const int dropped = L::Mask(drop);
    if (dropped == (1 << N) - 1) {
      for (int k = 0; k < N; ++k) keep[j + k] = 0;
      continue;
    }
    const T e = L::Or(L::And(outside, er), L::AndNot(outside, one));
    const T total = L::Load(sum + j);
    T val;
    if (d.appearance == 1)
      val = L::Add(total, half);
    else if (d.appearance == 2)
      val = L::Sub(one, L::Mul(two, L::AndNot(sign, total)));
    else
      val = L::Mul(two, L::AndNot(sign, total));
    const T F = L::Add(L::Add(bias, L::Mul(L::Sub(val, half), contrast)), half);
    const T G = L::And(L::Gt(F, black), L::Mul(L::Sub(F, black), kB));
    const T isWhite = L::Ge(G, white);
    const T Hh = L::Or(L::And(isWhite, one), L::AndNot(isWhite, L::Mul(G, kW)));
    const T value = L::Min(one, L::Max(zero, L::Sub(L::Add(Hh, e), one)));
    // The colours, as words (x86: the alpha is the low byte), by the table's index of the value
    // or the age's one colour; each pixel stored whole once its alpha is in, as a byte stored
    // into a pixel read back whole would wait on the store.
    alignas(32) int32_t v[N];
    uint32_t c[N];
    T alpha;
    if (!d.byAge) {
      L::Trunc(v, L::Min(c255, L::Max(zero, L::Mul(value, c255))));
      for (int k = 0; k < N; ++k) std::memcpy(&c[k], &d.table[v[k]], 4), v[k] = int32_t(c[k] & 255);
      alpha = L::FromInts(v);
    } else {
      for (int k = 0; k < N; ++k) std::memcpy(&c[k], &d.aged, 4);
      alpha = L::Truncated(L::Min(c255, L::Max(zero, L::Mul(aged, value))));
    }
    const T K = lowEt ? L::Sub(one, L::Mul(kA, L::Sub(one, value))) : L::Mul(kA, value);
    const T a1 = L::Truncated(L::Min(c255, L::Max(zero, L::Mul(K, alpha))));
    L::Trunc(v, L::Min(c255, L::Max(zero, L::Mul(a1, M))));
    for (int k = 0; k < N; ++k) {
      keep[j + k] = (dropped >> k & 1) == 0;
      const uint32_t word = (c[k] & ~255u) | uint32_t(v[k]);
      std::memcpy(&out[j + k], &word, 4);
    }
  }
  return j;
}

}  // namespace
}  // namespace cinderveil
