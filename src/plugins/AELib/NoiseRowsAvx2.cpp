// NoiseRows.h's run four columns a step, built with AVX2 (and without FMA: the operations stay
// those of the scalar form).
#include "plugins/AELib/NoiseRowsImpl.h"

namespace aelib {

void NoiseRunAvx2(const NoiseCell& c, const double* r0, const double* r1, const double* s,
                  double weight, bool magnitude, bool first, int32_t count, double* sum) {
  NoiseRunOver<Double4>(c, r0, r1, s, weight, magnitude, first, count, sum);
}

}  // namespace aelib
