// Reads arbitrary bytes as a crop window's sub-window file. What reads whole must write back to
// the same bytes (a file of an ignored version excepted).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/classlib/LException.h"
#include "viewers/clip/SubWindowFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SubWindowRecord r;
  try {
    if (!ReadSubWindowRecord(data, size, r)) return 0;
  } catch (const LException&) {
    return 0;
  }
  const auto again = WriteSubWindowRecord(r);
  if (size != again.size() || std::memcmp(again.data(), data, size) != 0) std::abort();
  float crop[4];
  CropFromSubWindowRecord(r, 1.5f, crop);
  return 0;
}
