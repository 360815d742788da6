// The AVX2 rows, compiled with -mavx2 and chosen only where the processor runs them.
#include "pixel/convolve/ConvolveLanes.h"
#include "pixel/convolve/ConvolveRows.h"
#include "pixel/convolve/ConvolveWideRows.h"

namespace convolve {
namespace detail {

const ConvolveRowFns* Avx2Rows() {
  static const ConvolveRowFns rows = {
      &wide::FirStep<Avx2Lanes>, &wide::FirColumn<Avx2Lanes>, &wide::Custom16<Avx2Lanes>,
      &wide::TapsStep<pixel::lanes::Avx2>, &wide::TapsColumn<pixel::lanes::Avx2>};
  return &rows;
}

}  // namespace detail
}  // namespace convolve
