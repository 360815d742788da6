#include "pixel/convolve/ConvolveRows.h"

#include "pixel/convolve/ConvolveLanes.h"
#include "pixel/convolve/ConvolveReference.h"
#include "pixel/convolve/ConvolveWideRows.h"

namespace convolve {

namespace {

ConvolveRowSet gRowSet = ConvolveRowSet::kAvx2;  // the widest the processor runs

const ConvolveRowFns kReference = {&reference::FirStep, &reference::FirColumn,
                                   &reference::Custom16};
const ConvolveRowFns kSse2 = {&wide::FirStep<Sse2Lanes>, &wide::FirColumn<Sse2Lanes>,
                              &wide::Custom16<Sse2Lanes>};

bool Avx2Runs() {
#if defined(VISTREL_CONVOLVE_AVX2)
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
#else
  return false;
#endif
}

}  // namespace

#if !defined(VISTREL_CONVOLVE_AVX2)
namespace detail {
const ConvolveRowFns* Avx2Rows() { return nullptr; }
}  // namespace detail
#endif

ConvolveRowSet ConvolveWidestRowSet() {
  return Avx2Runs() ? ConvolveRowSet::kAvx2 : ConvolveRowSet::kSse2;
}
void SetConvolveRowSet(ConvolveRowSet widest) { gRowSet = widest; }
ConvolveRowSet ConvolveRowSetInUse() {
  const ConvolveRowSet widest = ConvolveWidestRowSet();
  return int(gRowSet) < int(widest) ? gRowSet : widest;
}

const ConvolveRowFns& ConvolveRowsOf(ConvolveRowSet set) {
  const ConvolveRowSet widest = ConvolveWidestRowSet();
  if (int(set) > int(widest)) set = widest;
  if (set == ConvolveRowSet::kAvx2) return *detail::Avx2Rows();
  if (set == ConvolveRowSet::kSse2) return kSse2;
  return kReference;
}
const ConvolveRowFns& ConvolveRows() { return ConvolveRowsOf(ConvolveRowSetInUse()); }

}  // namespace convolve
