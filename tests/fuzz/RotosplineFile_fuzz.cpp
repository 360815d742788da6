// Reads arbitrary bytes as a rotospline file and writes back whatever it accepted.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/RotosplineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  LHandleStream stream(h);
  try {
    RotosplineFileHeader header;
    std::vector<std::unique_ptr<CurveClass>> curves;
    std::string why;
    if (ReadRotosplineFile(stream, header, curves, why) != 0) return 0;
    std::vector<const CurveClass*> out;
    for (const auto& c : curves) out.push_back(c.get());
    LHandleStream written;
    WriteRotosplineFile(written, header, out);
  } catch (const LException&) {
  }
  return 0;
}
