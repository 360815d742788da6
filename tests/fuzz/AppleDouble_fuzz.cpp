// Reads arbitrary bytes as the AppleDouble companion of a brush set whose file has no bytes of its
// own: the container's counts and offsets, then the fork it names and the brushes in it, are
// hostile. A fork the reader finds must lie inside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/ImageMemoryBudget.h"
#include "paint/brush/BrushPalette.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/AppleDouble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool budget = [] {
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    return true;
  }();
  (void)budget;
  UInt64 offset = 0, length = 0;
  ErrorText why;
  if (FindAppleDoubleResourceFork(data, size, &offset, &length, &why) == noErr) {
    if (offset + length > size) std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  const std::vector<UInt8> companion(data, data + size);
  BrushPalette palette(216, 215);
  try {
    palette.ReadBrushSet(nullptr, 0, false, &companion);
  } catch (const LException&) {
  }
  return 0;
}
