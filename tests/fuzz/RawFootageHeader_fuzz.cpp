// Reads arbitrary bytes as the start of a raw footage file, at the input's own size and as the
// head of files of other sizes, and checks an accepted header against the file it came from.

#include <cstddef>
#include <cstdint>
#include <string>

#include "clip/RawFrameImporter.h"

namespace {

void Check(const uint8_t* data, size_t size, UInt64 fileSize) {
  RawFootageHeader header;
  std::string reason;
  if (!ParseRawFootageHeader(data, size, fileSize, &header, &reason)) {
    if (reason.compare(0, 13, "raw footage: ") != 0)
      __builtin_trap();  // a refusal names its format
    return;
  }
  const UInt64 frameBytes = UInt64(header.width) * header.height * 4 * header.frameCount;
  if (header.width < 1 || header.width > kRawMaxSide || header.height < 1 ||
      header.height > kRawMaxSide || header.frameCount < 1 ||
      frameBytes > fileSize - kRawHeaderBytes ||
      SInt64(header.firstFrame) + header.frameCount - 1 > 0x7FFFFFFF)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size, size);
  if (size >= kRawHeaderBytes) {
    Check(data, kRawHeaderBytes, kRawHeaderBytes);
    Check(data, size, UInt64(size) << 20);
  }
  return 0;
}
