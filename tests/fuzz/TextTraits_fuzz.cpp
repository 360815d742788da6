// Reads arbitrary bytes as a text traits record: the fixed fields and the font name's length.

#include <cstddef>
#include <cstdint>

#include "platform/classlib/UTextTraits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextTraitsRecord record;
  if (UTextTraits::ParseTextTraits(data, size, &record) && size_t(record.fontName[0]) + 17 > size)
    __builtin_trap();
  return 0;
}
