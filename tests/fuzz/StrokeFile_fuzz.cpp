// Reads arbitrary bytes as a recorded-stroke file: every count and length is hostile. What reads
// whole must write back as the current version and read again to the same bytes. FX presets
// resolve against a program folder, so relative and whole stored paths are both walked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/brush/StrokeFile.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FSSpec kFolder = {0, 0,
                                 "\x0b"
                                 "C:\\Vistrel\\"};
  std::vector<StrokeRecord> strokes;
  try {
    if (ReadStrokeFile(
            data, size, [&](StrokeRecord&& s) { strokes.push_back(std::move(s)); }, kFolder) !=
        noErr)
      return 0;
  } catch (const LException&) {
    return 0;
  }
  const std::vector<UInt8> once = WriteStrokeFile(strokes, kFolder);
  std::vector<StrokeRecord> again;
  ReadStrokeFile(
      once.data(), once.size(), [&](StrokeRecord&& s) { again.push_back(std::move(s)); }, kFolder);
  if (WriteStrokeFile(again, kFolder) != once) std::abort();
  return 0;
}
