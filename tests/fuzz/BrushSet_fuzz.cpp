// Reads arbitrary bytes as a brush set into the brushes palette, in its resource form (a resource
// fork of 'Brsh' and 'PICT' pairs) or as a brush list: the tips' pictures are drawn, so their
// frames, opcodes and pixel data are hostile too. Whatever was read must write and read back
// to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/ImageMemoryBudget.h"
#include "paint/brush/BrushPalette.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool budget = [] {
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    return true;
  }();
  (void)budget;
  BrushPalette palette(216, 215);
  try {
    if (palette.ReadBrushSet(data, size, false) != noErr) return 0;
  } catch (const LException&) {
  }
  const std::vector<UInt8> once = palette.WriteBrushList();
  BrushPalette again(216, 215);
  if (again.ReadBrushList(once.data(), once.size(), false) != noErr) std::abort();
  if (again.WriteBrushList() != once) std::abort();
  return 0;
}
