// The dispatch table that ResampleOps.inc generates: per operation, per sampler (0 nearest,
// 1 bilinear), per format pair (source BGRA * 2 + destination BGRA), the fast instance and the
// scalar reference it must equal. Tests and benchmarks walk it for their parameter lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/resample/ResampleLoop.h"

namespace resample {

struct ResamplePairInstances {
  ResampleInstance mFast;
  ResampleInstance mReference;
};

struct ResampleSamplerInstances {
  ResamplePairInstances mPairs[4];
};

struct ResampleOpEntry {
  int32_t mOp;
  const char* mName;
  bool mAllPairs;  // one instance per format pair; otherwise both surfaces are read as ARGB
  ResampleSamplerInstances mSamplers[2];
};

// nullptr for a code without a rule of its own (the entry draws those as 201).
const ResampleOpEntry* FindResampleOp(int32_t op);
const ResampleOpEntry* ResampleOpEntries(size_t& count);

}  // namespace resample
