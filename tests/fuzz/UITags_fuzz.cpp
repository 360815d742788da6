// Reads arbitrary bytes as the UI tags' stream form (version, count, pairs), so the count meets
// hostile input before anything is allocated for it.

#include <cstddef>
#include <cstdint>

#include "base/streams/StreamReader.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "ui/rows/UITags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  Handle bytes = NewHandle(Size(size));
  if (bytes == nullptr) return 0;
  if (size != 0) BlockMoveData(data, *bytes, Size(size));
  LHandleStream stream(bytes);
  StreamReader reader(&stream);
  try {
    UITags tags(stream, reader);
    SInt32 value = 0;
    tags.GetTag('itmE', value);
  } catch (const LException&) {
  }
  return 0;
}
