// The run of SwirlRows.h four columns a step, built with AVX2 (and without FMA: the operations
// stay those of the scalar form).
#include "plugins/fx/Swirlwarp/SwirlRunImpl.h"

namespace fx {

void SwirlNoiseRunAvx2(const SwirlCell& c, const double* r0, const double* r1, const double* s,
                       double weight, bool turbulent, int32_t count, double* sum) {
  SwirlRun<Double4>(c, r0, r1, s, weight, turbulent, count, sum);
}

}  // namespace fx
