// Reads arbitrary bytes as a brush list (brush set files in data form): every count and length is
// hostile. What reads whole must write back to the same bytes once normalised.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/brush/BrushListFile.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<StoredBrush> brushes;
  try {
    if (ReadBrushList(data, size, [&](StoredBrush&& b) { brushes.push_back(std::move(b)); }) !=
        noErr)
      return 0;
  } catch (const LException&) {
    return 0;
  }
  const std::vector<UInt8> once = WriteBrushList(brushes);
  std::vector<StoredBrush> again;
  ReadBrushList(once.data(), once.size(), [&](StoredBrush&& b) { again.push_back(std::move(b)); });
  if (WriteBrushList(again) != once) std::abort();
  return 0;
}
