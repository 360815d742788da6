// Reads arbitrary bytes as a colour-swatch file, so its count meets hostile input before anything
// is read or reserved for it; what was read must write back as the same colours, and a file the
// fault check passes must give every entry its count claims.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/color/SwatchData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<RGBColor> swatches;
  const size_t added = AppendFromSwatchData(data, size, swatches);
  if (added != swatches.size() || added > 32767) std::abort();
  if (SwatchDataFault(data, size).empty()) {
    if (size < 4) std::abort();
    const SInt16 declared = SInt16(data[2] | (data[3] << 8));
    if (added != (declared > 0 ? size_t(declared) : 0)) std::abort();
  }
  const std::vector<UInt8> bytes = BuildSwatchData(swatches);
  std::vector<RGBColor> back;
  if (AppendFromSwatchData(bytes.data(), bytes.size(), back) != added) std::abort();
  for (size_t i = 0; i < added; ++i) {
    if (back[i].red != swatches[i].red || back[i].green != swatches[i].green ||
        back[i].blue != swatches[i].blue)
      std::abort();
  }
  return 0;
}
