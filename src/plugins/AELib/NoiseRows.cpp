/*
 * Runs one stretch of noise columns on the widest lanes that the build and the processor offer:
 * four doubles, two or one. The arguments pass through unchanged. The choice is made again for
 * each run, so a call of AllowNoiseRowsAvx2 takes effect from the next one.
 */
#include "plugins/AELib/NoiseRows.h"

#include "plugins/AELib/NoiseRowsImpl.h"

namespace aelib {

namespace {
bool gAvx2Allowed = true;
}  // namespace

bool NoiseRowsAvx2() {
#if defined(VISTREL_NOISE_AVX2)
  // The processor is asked once, on the first call; the comma runs the init that the query needs
  // and keeps the query's answer. gAvx2Allowed stays out of the static so that it can still change
  // the result later.
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs && gAvx2Allowed;
#else
  return false;
#endif
}

void AllowNoiseRowsAvx2(bool allowed) { gAvx2Allowed = allowed; }

#if defined(VISTREL_NOISE_AVX2)
// NoiseRowsAvx2.cpp.
void NoiseRunAvx2(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y,
                  const NoiseAxis& z, const double* r0, const double* r1, const double* s,
                  double weight, bool magnitude, bool first, int32_t count, double* sum);
#endif

void NoiseRun(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y,
              const NoiseAxis& z, const double* r0, const double* r1, const double* s,
              double weight, bool magnitude, bool first, int32_t count, double* sum) {
#if defined(VISTREL_NOISE_AVX2)
  if (NoiseRowsAvx2())
    return NoiseRunAvx2(t, bx0, bx1, y, z, r0, r1, s, weight, magnitude, first, count, sum);
#endif
#if defined(__SSE2__)
  NoiseRunOver<Double2>(t, bx0, bx1, y, z, r0, r1, s, weight, magnitude, first, count, sum);
#else
  NoiseRunOver<Double1>(t, bx0, bx1, y, z, r0, r1, s, weight, magnitude, first, count, sum);
#endif
}

}  // namespace aelib
