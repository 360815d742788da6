#include "plugins/AELib/NoiseRows.h"

#include "plugins/AELib/NoiseRowsImpl.h"

namespace aelib {

NoiseCell MakeNoiseCell(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y,
                        const NoiseAxis& z) {
  const int32_t* p = t.permutation;
  const int32_t a = p[bx0], b = p[bx1];
  const int32_t corner[4] = {p[a + y.i0], p[b + y.i0], p[a + y.i1], p[b + y.i1]};
  NoiseCell c;
  for (int k = 0; k < 8; ++k) {
    const int32_t g = corner[k & 3] + ((k & 4) ? z.i1 : z.i0);
    c.g0[k] = t.g3[g][0];
    c.v[k] = ((k & 2) ? y.r1 : y.r0) * t.g3[g][1];
    c.w[k] = ((k & 4) ? z.r1 : z.r0) * t.g3[g][2];
  }
  c.sy = y.s, c.sz = z.s;
  return c;
}

namespace {
bool gAvx2Allowed = true;
}  // namespace

bool NoiseRowsAvx2() {
#if defined(VISTREL_NOISE_AVX2)
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs && gAvx2Allowed;
#else
  return false;
#endif
}

void AllowNoiseRowsAvx2(bool allowed) { gAvx2Allowed = allowed; }

#if defined(VISTREL_NOISE_AVX2)
// NoiseRowsAvx2.cpp.
void NoiseRunAvx2(const NoiseCell& c, const double* r0, const double* r1, const double* s,
                  double weight, bool magnitude, bool first, int32_t count, double* sum);
#endif

void NoiseRun(const NoiseCell& c, const double* r0, const double* r1, const double* s,
              double weight, bool magnitude, bool first, int32_t count, double* sum) {
#if defined(VISTREL_NOISE_AVX2)
  if (NoiseRowsAvx2()) return NoiseRunAvx2(c, r0, r1, s, weight, magnitude, first, count, sum);
#endif
#if defined(__SSE2__)
  NoiseRunOver<Double2>(c, r0, r1, s, weight, magnitude, first, count, sum);
#else
  NoiseRunOver<Double1>(c, r0, r1, s, weight, magnitude, first, count, sum);
#endif
}

}  // namespace aelib
