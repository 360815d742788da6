// The bytes a tracker row's drag ('trkR') carries, read from bytes of any size: only exactly 12
// bytes with a valid clip id and a place from 1 read, and what reads encodes back to the same
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "track/TrackerDragFlavor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  ObjectID clip{1, 2};
  SInt32 index = -1;
  const bool read = DecodeTrackerDrag(data, size, clip, index);
  if (read && size != kTrackerDragSize) __builtin_trap();
  if (!read) {
    if (clip != (ObjectID{1, 2}) || index != -1) __builtin_trap();
    return 0;
  }
  if (index < 1) __builtin_trap();
  const auto again = EncodeTrackerDrag(clip, index);
  if (std::memcmp(again.data(), data, kTrackerDragSize) != 0) __builtin_trap();
  return 0;
}
