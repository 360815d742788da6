// Reads arbitrary bytes as a stored file-type row: its texts must stay within their fields, and a
// row read back is looked up in the table without harm.

#include <cstddef>
#include <cstdint>

#include "base/streams/StreamReader.h"
#include "media/FileTypes.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IOTypeList list;
  try {
    LHandleStream in;
    in.WriteBlock(data, SInt32(size));
    in.SetMarker(0);
    StreamReader reader(&in);
    IOType row;
    row.Read(in, reader);
    if (row.extension.size() > IOType::kMaxText || row.description.size() > IOType::kMaxText)
      __builtin_trap();
    const IOType* live = list.Find(row);
    if (live != nullptr && !(*live == row)) __builtin_trap();
  } catch (const LException&) {
  }
  return 0;
}
