/*
 * Shades a row by handing one cursor, j, from the widest lanes down to single columns: each pass
 * starts at the column the one before it returned, so no column is skipped or done twice.
 */
#include "plugins/fx/Cinderveil/DiscShade.h"

#include "plugins/AELib/NoiseRows.h"
#include "plugins/fx/Cinderveil/DiscShadeSteps.h"

namespace cinderveil {

#if defined(VISTREL_CINDER_AVX2)
// DiscShadeAvx2.cpp: four columns a step, as DiscShadeSteps answers.
int32_t DiscShadeStepsAvx2(const DiscShade& d, const double* dist, const double* sum, int32_t first,
                           int32_t last, PF_Pixel* out, uint8_t* keep);
#endif

void DiscShade::Row(const double* dist, const double* sum, int32_t first, int32_t last,
                    PF_Pixel* out, uint8_t* keep) const {
  int32_t j = first;
#if defined(VISTREL_CINDER_AVX2)
  if (aelib::NoiseRowsAvx2()) j = DiscShadeStepsAvx2(*this, dist, sum, j, last, out, keep);
#endif
#if defined(__SSE2__)
  j = DiscShadeSteps<ShadeSse2>(*this, dist, sum, j, last, out, keep);
#endif
  for (; j <= last; ++j) {
    double e;
    keep[j] = Rim(dist[j], e);
    // A dropped column's out[j] stays unwritten here, though the wide steps may fill it, so
    // readers must go by keep.
    if (keep[j]) out[j] = One(sum[j], e);
  }
}

}  // namespace cinderveil
