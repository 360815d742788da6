// Reads arbitrary bytes as an Electric Image file (its header, the first frames) and decodes them
// directly as run-coded pixels of a small image: every count in them is hostile.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "media/ElectricImage.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      std::string(P_tmpdir) + "/vistrel-ei-fuzz-" + std::to_string(getpid()) + ".img";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  FSSpec spec;
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  try {
    UInt32 count = 0;
    EIFrameHeader first;
    ReadEIFileInfo(spec, count, first);
    for (SInt32 frame : {0, 2, 70000}) {
      EIFrameHeader h;
      std::vector<UInt8> argb;
      ReadEIFrame(spec, frame, h, argb);
      if (argb.size() != size_t(h.Width()) * size_t(h.Height()) * 4) __builtin_trap();
    }
  } catch (const LException&) {
  }
  for (SInt32 pixelBytes : {3, 4}) {
    std::vector<UInt8> argb;
    std::string reason;
    DecodeEIFrame(data, size, pixelBytes, 5, 3, argb, reason);
    if (argb.size() != 5 * 3 * 4) __builtin_trap();
  }
  std::remove(path.c_str());
  return 0;
}
