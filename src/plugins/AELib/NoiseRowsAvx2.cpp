// NoiseRows.h's run four columns a step, built with AVX2 (and without FMA: the operations stay
// those of the scalar form).
#include "plugins/AELib/NoiseRowsImpl.h"

namespace aelib {

void NoiseRunAvx2(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y,
                  const NoiseAxis& z, const double* r0, const double* r1, const double* s,
                  double weight, bool magnitude, bool first, int32_t count, double* sum) {
  NoiseRunOver<Double4>(t, bx0, bx1, y, z, r0, r1, s, weight, magnitude, first, count, sum);
}

}  // namespace aelib
