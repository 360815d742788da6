// Byte-order filters for the program's own resource types. Resource files store records
// big-endian; the Toolbox layer swaps the standard types itself and calls these for ours, once per
// resource as it is read. Each filter reverses the numeric fields of its record in place and leaves
// bytes, flags, strings and reserved space alone; the same call serves both directions.
#pragma once

#include <cstddef>

#include "platform/toolbox/Resources.h"

struct ResourceSwapperEntry {
  ResType type;
  ResourceSwapper swapper;
};

constexpr size_t kResourceSwapperCount = 14;
// The filters in the order RegisterResourceSwappers registers them.
extern const ResourceSwapperEntry kResourceSwappers[kResourceSwapperCount];

// Registers every filter with the Toolbox layer; call once, before the resource file is opened.
void RegisterResourceSwappers();
