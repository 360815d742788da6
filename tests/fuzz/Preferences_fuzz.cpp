// Reads arbitrary bytes as the preferences file's record, as start-up does: every part, its
// nested records and the alias blocks. The seed is the file a first start writes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/shell/VistrelPrefs.h"
#include "base/Exceptions.h"
#include "base/streams/StreamReader.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  Handle h = NewHandle(SInt32(size));
  if (h == nullptr) return 0;
  if (size) std::memcpy(*h, data, size);
  LHandleStream stream(h);
  // The file's 12-byte header is the file reader's; the record follows it.
  if (size >= 12) stream.SetMarker(12);
  // No allocation may be larger than the input justifies: every one beyond this fails loudly.
  SetMemoryFailureLimitForTesting(Size(size) + 65536);
  try {
    StreamReader reader(&stream);
    VistrelPrefs record;
    reader.ReadObject(record);
  } catch (const LException&) {
  } catch (const OrvaneException&) {
  }
  SetMemoryFailureLimitForTesting(-1);
  return 0;
}
