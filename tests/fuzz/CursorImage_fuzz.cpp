// Reads arbitrary bytes as a 'CURS' resource: the size and the hot spot are all it may trust.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/toolbox/Cursors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CursorImage image{};
  std::string error;
  if (ReadCursorImage(data, size, image, &error) &&
      (image.hotSpot.v < 0 || image.hotSpot.v >= kCursorSide || image.hotSpot.h < 0 ||
       image.hotSpot.h >= kCursorSide))
    __builtin_trap();
  return 0;
}
