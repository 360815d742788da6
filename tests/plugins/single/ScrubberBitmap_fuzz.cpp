// The scrubber bitmap decoder: any bytes either decode into a bitmap of the declared size or fail,
// never read outside the buffer.
#include "plugins/single/Quadwarp/ScrubberPlatform.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frame::OffscreenBitmap bitmap;
  if (quadwarp::DecodeBitmapResource(data, size, bitmap)) {
    if (bitmap.Width() < 1 || bitmap.Width() > 1000 || bitmap.Height() < 1 ||
        bitmap.Height() > 1000)
      __builtin_trap();
  }
  return 0;
}
