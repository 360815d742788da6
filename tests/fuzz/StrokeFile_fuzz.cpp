// Reads arbitrary bytes as a recorded-stroke file: every count and length is hostile. What reads
// whole must write back as the current version and read again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/brush/StrokeFile.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<StrokeRecord> strokes;
  try {
    if (ReadStrokeFile(data, size, [&](StrokeRecord&& s) { strokes.push_back(std::move(s)); }) !=
        noErr)
      return 0;
  } catch (const LException&) {
    return 0;
  }
  const std::vector<UInt8> once = WriteStrokeFile(strokes);
  std::vector<StrokeRecord> again;
  ReadStrokeFile(once.data(), once.size(),
                 [&](StrokeRecord&& s) { again.push_back(std::move(s)); });
  if (WriteStrokeFile(again) != once) std::abort();
  return 0;
}
