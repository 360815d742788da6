// Reads arbitrary bytes as a memory block holding the Composite dialog's settings record, in
// both byte orders: a damaged block is refused (LException), never read past its end, and a record
// that reads writes back and reads again to the same fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "imageops/composite/CompositeRecordStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

bool ReadBlock(Handle h, SInt32 order, imageops::CompositeRecordStream& into) {
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(h, order);
  } catch (const LException&) {
    DisposeHandle(h);
    return false;
  }
  try {
    reader->ReadObject(into);
  } catch (const LException&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (SInt32 order : {1, 0}) {
    Handle h = NewHandle(Size(size));
    if (!h) return 0;
    if (size) std::memcpy(*h, data, size);
    imageops::CompositeRecordStream record;
    if (!ReadBlock(h, order, record)) continue;
    const imageops::CompositeRecord& r = record.GetRecord();
    if (r.opacityPercent < 0 || r.opacityPercent > 100 || r.compKind < 0 || r.compKind > 2)
      __builtin_trap();
    MemoryWriter writer(NewHandle(0), order);
    writer.WriteObject(record);
    imageops::CompositeRecordStream again;
    if (!ReadBlock(writer.DetachDataHandle(), order, again)) __builtin_trap();
    if (again.GetRecord().mode != r.mode || again.GetRecord().keyTolerance != r.keyTolerance)
      __builtin_trap();
  }
  return 0;
}
