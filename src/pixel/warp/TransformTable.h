// The routing table that TransformOps.inc generates: per operation, one
// instance per format pair in the order ARGB>ARGB, ARGB>BGRA, ARGB>grey,
// BGRA>ARGB, BGRA>BGRA, BGRA>grey, grey>ARGB, grey>BGRA, grey>grey (source
// index * 3 + destination index). Tests and benchmarks walk it.
#pragma once

#include <cstddef>

#include "pixel/warp/TransformBlit.h"

namespace warp {

using TransformInstance = void (*)(const TransformSurface&, const TransformSurface&, const Rect&,
                                   const Rect&, TransformCopyMode, CompositeOp);

struct TransformOpEntry {
  CompositeOp mOp;  // the default operation's entry has 0 here and serves every
                    // code not listed
  const char* mName;
  TransformInstance mPairs[9];  // null: nothing is drawn for that pair
};

enum : int { kPairArgb = 0, kPairBgra = 1, kPairGrey = 2 };

// The index of a pixel format in a pair, tested as the entry tests it ('BGRA',
// then 32, then 40); -1 for a format outside the engine.
int TransformFormatIndex(uint32_t pixelFormat);

// The entry serving an operation code: its own, or the default operation's.
const TransformOpEntry& FindTransformOp(CompositeOp op);
// The operations with instances of their own, in TransformOps.inc order.
const TransformOpEntry* TransformOpEntries(size_t& count);
const TransformOpEntry& TransformDefaultOp();

}  // namespace warp
