// Reads arbitrary bytes as a still image of the format the target is built for (STILL_TYPE), so
// each reader sees hostile headers, counts and offsets.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/StillFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const StillFormat* format = FindStillFormat(STILL_TYPE);
  StillImage image;
  ErrorText why;
  if (format && format->read(data, size, image, why)) {
    std::vector<UInt8> out;
    format->write(image, out, why);
  }
  return 0;
}
