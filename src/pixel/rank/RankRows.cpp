/*
 * Selects the table of row functions that the rank filters run. RankRows passes the stored set to
 * RankRowsOf, which lowers it to what the processor supports and returns a reference to a static
 * table. The stored set is thus a ceiling, not a guarantee.
 */
#include "pixel/rank/RankRows.h"

#include "pixel/rank/RankLanes.h"
#include "pixel/rank/RankReference.h"
#include "pixel/rank/RankWideRows.h"

namespace rank {

namespace {

RankRowSet gRowSet = RankRowSet::kAvx2;

const RankRowFns kReference = {&reference::ExtremeStep<false>, &reference::ExtremeStep<true>,
                               &reference::ExtremeColumn<false>, &reference::ExtremeColumn<true>,
                               &reference::Median3};
const RankRowFns kSse2 = {&wide::ExtremeStep<Sse2Bytes, false>, &wide::ExtremeStep<Sse2Bytes, true>,
                          &wide::ExtremeColumn<Sse2Bytes, false>,
                          &wide::ExtremeColumn<Sse2Bytes, true>, &wide::Median3<Sse2Bytes>};

bool Avx2Runs() {
#if defined(VISTREL_RANK_AVX2)
  // The comma makes the processor probe initialise before it is queried; the static keeps the
  // answer for later calls.
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
#else
  return false;
#endif
}

}  // namespace

#if !defined(VISTREL_RANK_AVX2)
namespace detail {
const RankRowFns* Avx2Rows() { return nullptr; }
}  // namespace detail
#endif

RankRowSet RankWidestRowSet() { return Avx2Runs() ? RankRowSet::kAvx2 : RankRowSet::kSse2; }
void SetRankRowSet(RankRowSet widest) { gRowSet = widest; }

const RankRowFns& RankRowsOf(RankRowSet set) {
  const RankRowSet widest = RankWidestRowSet();
  // Relies on the enumerators rising from kReference to kAvx2. Without AVX2 support, kAvx2 drops
  // to kSse2 here, so the null Avx2Rows is not dereferenced below.
  if (int(set) > int(widest)) set = widest;
  if (set == RankRowSet::kAvx2) return *detail::Avx2Rows();
  if (set == RankRowSet::kSse2) return kSse2;
  return kReference;
}
const RankRowFns& RankRows() { return RankRowsOf(gRowSet); }

}  // namespace rank
