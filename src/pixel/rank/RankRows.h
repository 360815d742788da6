// The rows of the rank filters: running extremes along a row and down a column of bytes, and the
// median of a 3 x 3 window. Each has the scalar reference and SSE2 and AVX2 rows; the results are
// order statistics of bytes, defined whatever way they are computed, so every row gives the
// reference's bytes exactly.
#pragma once

#include <cstdint>

namespace rank {

// out[j] = the minimum (maximum) of in[j + t x step], t = 0 .. taps - 1.
using ExtremeStepFn = void (*)(const uint8_t* in, uint8_t* out, int32_t count, int32_t step,
                               int32_t taps);
// out[j] = the minimum (maximum) of rows[t][j], t = 0 .. taps - 1.
using ExtremeColumnFn = void (*)(const uint8_t* const* rows, uint8_t* out, int32_t count,
                                 int32_t taps);
// out[j] = the median of rows[r][j + i x step], r, i = 0 .. 2.
using Median3Fn = void (*)(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step);

struct RankRowFns {
  ExtremeStepFn minStep, maxStep;
  ExtremeColumnFn minColumn, maxColumn;
  Median3Fn median3;
};

enum class RankRowSet { kReference, kSse2, kAvx2 };
const RankRowFns& RankRowsOf(RankRowSet set);
const RankRowFns& RankRows();
RankRowSet RankWidestRowSet();
void SetRankRowSet(RankRowSet widest);  // the test switch

namespace detail {
const RankRowFns* Avx2Rows();
}

}  // namespace rank
