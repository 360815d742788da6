// NoiseRows.h's run written once over a lane of doubles: one (the tail), two (SSE2) or four
// (AVX2, in the file built for it). Only multiplies, adds and subtractions of the scalar form in
// its order, and the sign cleared for fabs: every lane rounds as the scalar does (no contraction:
// the builds pass -ffp-contract=off). Internal linkage, so the AVX2 file's copy stays its own.
#pragma once

#include "plugins/AELib/NoiseRows.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace aelib {
namespace {

struct Double1 {
  using T = double;
  static constexpr int kCount = 1;
  static T Load(const double* p) { return *p; }
  static void Store(double* p, T v) { *p = v; }
  static T Set(double v) { return v; }
  static T Add(T a, T b) { return a + b; }
  static T Sub(T a, T b) { return a - b; }
  static T Mul(T a, T b) { return a * b; }
  static T Abs(T a) { return std::fabs(a); }
};

#if defined(__SSE2__)
struct Double2 {
  using T = __m128d;
  static constexpr int kCount = 2;
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, T v) { _mm_storeu_pd(p, v); }
  static T Set(double v) { return _mm_set1_pd(v); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T Abs(T a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
};
#endif

#if defined(__AVX2__)
struct Double4 {
  using T = __m256d;
  static constexpr int kCount = 4;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Set(double v) { return _mm256_set1_pd(v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T Abs(T a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
};
#endif

// A cell's eight corners set across the lanes once a run, worked from the tables in place: the
// x gradient g0, and the row's and the frame's products v = ry g1 and w = rz g2, corner k = (x, y,
// z) bits from the lowest; with the row's and the frame's S-curves. The steps take them from
// memory as operands (AVX2 has no broadcast operand) rather than broadcasting 26 values a step.
template <class D>
struct CellLanes {
  using T = typename D::T;
  T g0[8], v[8], w[8], sy, sz, weight;
  CellLanes(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y, const NoiseAxis& z,
            double wt) {
    const int32_t* p = t.permutation;
    const int32_t a = p[bx0], b = p[bx1];
    const int32_t corner[4] = {p[a + y.i0], p[b + y.i0], p[a + y.i1], p[b + y.i1]};
    // Unrolled, so that each corner's choices are constants (the 32-bit build kept a loop of
    // branches and spills, a third of a short run's time).
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const int32_t g = corner[k & 3] + ((k & 4) ? z.i1 : z.i0);
      g0[k] = D::Set(t.g3[g][0]);
      v[k] = D::Set(((k & 2) ? y.r1 : y.r0) * t.g3[g][1]);
      w[k] = D::Set(((k & 4) ? z.r1 : z.r0) * t.g3[g][2]);
    }
    sy = D::Set(y.s), sz = D::Set(z.s), weight = D::Set(wt);
  }
};

// D::kCount columns of the run, from the given ones on. kUnit: the weight is 1, whose product
// is the noise itself.
template <class D, bool kFirst, bool kMagnitude, bool kUnit>
inline __attribute__((always_inline)) void NoiseStep(const CellLanes<D>& c, const double* r0,
                                                     const double* r1, const double* s,
                                                     double* sum) {
  using T = typename D::T;
  T u0 = D::Load(r0), u1 = D::Load(r1), sx = D::Load(s);
#if defined(__i386__) && defined(__SSE2__)
  // Held in registers: with eight of them the 32-bit build read each column's terms again for
  // every corner and loaded the corners' constants besides, a third more loads a step.
  asm("" : "+x"(u0), "+x"(u1));
#endif
  // dot(k, u, v, w) = u g0 + v g1 + w g2, summed left to right.
  auto dot = [&](int k, T u) { return D::Add(D::Add(D::Mul(u, c.g0[k]), c.v[k]), c.w[k]); };
  auto lerp = [](T t, T p, T q) { return D::Add(p, D::Mul(t, D::Sub(q, p))); };
  const T near = lerp(c.sy, lerp(sx, dot(0, u0), dot(1, u1)), lerp(sx, dot(2, u0), dot(3, u1)));
  const T far = lerp(c.sy, lerp(sx, dot(4, u0), dot(5, u1)), lerp(sx, dot(6, u0), dot(7, u1)));
  T n = lerp(c.sz, near, far);
  if (!kUnit) n = D::Mul(c.weight, n);
  if (kMagnitude) n = D::Abs(n);
  // The first octave's term is the sum: 0 + n is n but for n = -0, whose sign the sum's product
  // with the positive norm keeps and the offset's sum (+0 or -0.3) drops again.
  D::Store(sum, kFirst ? n : D::Add(D::Load(sum), n));
}

template <class D, bool kFirst, bool kMagnitude, bool kUnit>
void NoiseRunOf(const CellLanes<D>& lanes, const double* r0, const double* r1, const double* s,
                int32_t count, double* sum) {
  int32_t i = 0;
  for (; i + D::kCount <= count; i += D::kCount)
    NoiseStep<D, kFirst, kMagnitude, kUnit>(lanes, r0 + i, r1 + i, s + i, sum + i);
  const int32_t rest = count - i;
  if (rest == 0) return;
  // The last columns one step more, through copies filled out with zeros: the runs of a small
  // disc are a few columns long, and a step costs less than their columns one at a time.
  // Every lane written one by one: a copy of `rest` columns would become a call of memcpy.
  double t0[D::kCount], t1[D::kCount], ts[D::kCount], tsum[D::kCount];
  for (int32_t k = 0; k < D::kCount; ++k) {
    const bool in = k < rest;
    t0[k] = in ? r0[i + k] : 0.0, t1[k] = in ? r1[i + k] : 0.0, ts[k] = in ? s[i + k] : 0.0;
    tsum[k] = in ? sum[i + k] : 0.0;
  }
  NoiseStep<D, kFirst, kMagnitude, kUnit>(lanes, t0, t1, ts, tsum);
  for (int32_t k = 0; k < D::kCount; ++k)
    if (k < rest) sum[i + k] = tsum[k];
}

// Inlined into the one entry of each build (NoiseRun, NoiseRunAvx2): a disc's runs are a few
// columns long, and a second call with its thirteen arguments on the 32-bit stack costs as much.
template <class D>
inline __attribute__((always_inline)) void NoiseRunOver(const NoiseTables& t, int32_t bx0,
                                                        int32_t bx1, const NoiseAxis& y,
                                                        const NoiseAxis& z, const double* r0,
                                                        const double* r1, const double* s,
                                                        double weight, bool magnitude, bool first,
                                                        int32_t count, double* sum) {
  const CellLanes<D> lanes(t, bx0, bx1, y, z, weight);
  // The first octave's weight is mostly 1: x 1 gives x to the bit, so that product is left out.
  if (first && weight == 1.0)
    magnitude ? NoiseRunOf<D, true, true, true>(lanes, r0, r1, s, count, sum)
              : NoiseRunOf<D, true, false, true>(lanes, r0, r1, s, count, sum);
  else if (first)
    magnitude ? NoiseRunOf<D, true, true, false>(lanes, r0, r1, s, count, sum)
              : NoiseRunOf<D, true, false, false>(lanes, r0, r1, s, count, sum);
  else
    magnitude ? NoiseRunOf<D, false, true, false>(lanes, r0, r1, s, count, sum)
              : NoiseRunOf<D, false, false, false>(lanes, r0, r1, s, count, sum);
}

}  // namespace
}  // namespace aelib
