// Splits arbitrary bytes as a file name under every flag setting and builds frame names from the
// result, then reads them as the record's stream form: the name must round-trip and the frame
// name stay within its 255 characters.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/streams/StreamReader.h"
#include "media/SequenceName.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Str255 name;
  name[0] = UInt8(size > 255 ? 255 : size);
  std::memcpy(name + 1, data, name[0]);
  for (UInt8 flags = 0; flags < 4; ++flags) {
    NameBreakdownRecord r;
    const bool found = NameBreakdownRecord::Parse(name, r, flags);
    Str255 out;
    NameBreakdownRecord::MakeFrameSpec(out, r, found ? r.number : -1);
    if (found && std::memcmp(out, name, name[0] + 1u) != 0) __builtin_trap();
    NameBreakdownRecord::MakeFrameSpec(out, r, 2147483647);
    NameBreakdownRecord::MakeFrameSpec(out, r, -2147483647 - 1);
  }
  try {
    LHandleStream in;
    in.WriteBlock(data, SInt32(size));
    in.SetMarker(0);
    StreamReader reader(&in);
    NameBreakdownRecord r;
    r.Read(in, reader);
    if (r.width < 0 || r.width > 255 || r.prefix.size() > 255) __builtin_trap();
    Str255 out;
    NameBreakdownRecord::MakeFrameSpec(out, r, r.number);
  } catch (const LException&) {
  }
  return 0;
}
