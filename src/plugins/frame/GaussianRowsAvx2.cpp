// The AVX2 build of the integer Gaussian rows; this file alone is compiled with AVX2 enabled, and
// only called when the processor and the system support it.
#include "plugins/frame/GaussianRowsSimd.h"

#if defined(__AVX2__)
namespace classic {
namespace gaussian_rows {

void HorizontalRowsAvx2(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                        uint8_t* dst, int j0, int j1) {
  Rows<Avx2>::Horizontal(plan, merge, src, dst, j0, j1);
}

void VerticalStripAvx2(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                       intptr_t srcRowbytes, uint8_t* dst, intptr_t dstRowbytes, int x, int j0,
                       int j1) {
  Rows<Avx2>::VerticalStrip(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, j0, j1);
}

}  // namespace gaussian_rows
}  // namespace classic
#endif
