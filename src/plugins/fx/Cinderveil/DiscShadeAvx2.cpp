// DiscShade's row four columns a step, built with AVX2 (and without FMA: the operations stay
// those of the one-column form), chosen by DiscShade.cpp where the processor has it.
#include "plugins/fx/Cinderveil/DiscShadeSteps.h"

namespace cinderveil {

int32_t DiscShadeStepsAvx2(const DiscShade& d, const double* dist, const double* sum, int32_t first,
                           int32_t last, PF_Pixel* out, uint8_t* keep) {
  return DiscShadeSteps<ShadeAvx2>(d, dist, sum, first, last, out, keep);
}

}  // namespace cinderveil
