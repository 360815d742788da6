// The AVX2 rows, compiled with -mavx2 and chosen only where the processor runs them.
#include "pixel/rank/RankLanes.h"
#include "pixel/rank/RankRows.h"
#include "pixel/rank/RankWideRows.h"

namespace rank {
namespace detail {

const RankRowFns* Avx2Rows() {
  static const RankRowFns rows = {&wide::ExtremeStep<Avx2Bytes, false>,
                                  &wide::ExtremeStep<Avx2Bytes, true>,
                                  &wide::ExtremeColumn<Avx2Bytes, false>,
                                  &wide::ExtremeColumn<Avx2Bytes, true>, &wide::Median3<Avx2Bytes>};
  return &rows;
}

}  // namespace detail
}  // namespace rank
