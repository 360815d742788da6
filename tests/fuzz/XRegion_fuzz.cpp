// Reads arbitrary bytes as a stored viewer region, then builds, scales and tests it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/streams/StreamReader.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/XRegion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  LHandleStream stream(h);
  StreamReader reader(&stream);
  try {
    XRegion region;
    region.Read(stream, reader);
    Rect bounds;
    region.GetBounds(&bounds);
    region.Contains(Point{SInt16(bounds.top + 1), SInt16(bounds.left + 1)});
    region.Scale(1.5f, bounds.left, bounds.top);
    region.GetRgn();
  } catch (const LException&) {
  }
  return 0;
}
