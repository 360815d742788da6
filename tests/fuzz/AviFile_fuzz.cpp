// Reads arbitrary bytes as an AVI file: its headers, its index or frame chunks, and frames at
// both ends and past the last; and the same structure with any codec allowed. Every size and
// offset in them is hostile.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "media/AviFile.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      std::string(P_tmpdir) + "/vistrel-avi-fuzz-" + std::to_string(getpid()) + ".avi";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    AviReader reader(path, "fuzz.avi");
    const AviInfo& info = reader.Info();
    for (UInt32 frame : {0u, 1u, 0xFFFFFFFFu}) {
      std::vector<UInt8> bgra;
      reader.ReadFrame(frame, bgra);
      if (bgra.size() != size_t(info.width) * size_t(info.height) * 4) __builtin_trap();
    }
  } catch (const LException&) {
  }
  // The structure check that comes before Video for Windows, which takes any codec.
  try {
    AviReader check(path, "fuzz.avi", true);
  } catch (const LException&) {
  }
  std::remove(path.c_str());
  return 0;
}
