// Reads arbitrary bytes as the picture of a picture file (after its 512-byte header) into a port,
// as footage of picture files is read: drawn straight into the port, and through an import record
// at half size and at a grey footage depth, whose frame port and copy meet the picture's frame.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/GraphicPort.h"
#include "graphics/PortUtilities.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Pictures.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

const std::string& FilePath() { return fuzzscratch::File("vistrel-picture-fuzz-", ".pict"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static const bool started = [] {
    InitPortSystem();
    return true;
  }();
  (void)started;
  const std::string& path = FilePath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  static const char kHeader[kPictFileHeaderSize] = {};
  std::fwrite(kHeader, 1, sizeof kHeader, f);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  FSSpec spec;
  if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr) return 0;
  // Too short a file is said in an alert; there is none to show here.
  if (size < sizeof(Picture)) return 0;

  PictureImportInfo half;
  half.workingDepth = half.depth = 32;
  half.scalePercent = 50;
  half.bounds = Rect{10, 20, 40, 60};
  half.sourceBounds = Rect{0, 0, 15, 20};
  PictureImportInfo grey;
  grey.workingDepth = grey.depth = 8;
  grey.grey = true;
  grey.useSourceRect = true;
  grey.bounds = Rect{0, 0, 24, 32};
  grey.sourceBounds = Rect{4, 4, 20, 28};
  for (const PictureImportInfo* record : {static_cast<const PictureImportInfo*>(nullptr),
                                          static_cast<const PictureImportInfo*>(&half),
                                          static_cast<const PictureImportInfo*>(&grey)}) {
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, 24, 32}, kPixelFormatBGRA, 0, 1);
    if (port.IsEmpty()) return 0;
    try {
      ReadPictureFileIntoPort(spec, record, port);
    } catch (const LException&) {
    }
  }
  return 0;
}
