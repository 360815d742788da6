// Reads arbitrary bytes as a numbered sequence of still files opened as footage: the still
// importer's open (the run of numbers around the opened file, its size and depth) and its frames
// read through the graphics importers into the clip's ports, straight and through proxies. The
// type is the one the bytes start like (PNG, TIFF, JPEG, BMP, else PICT), so each seed stays its
// format; the sequence is the bytes twice and their first half as the last frame.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/StillSequenceImporter.h"
#include "tests/fuzz/FootageFuzz.h"

namespace {

OSType TypeOf(const uint8_t* data, size_t size) {
  auto starts = [&](const char* magic, size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
  };
  if (starts("\x89PNG", 4)) return 'PNGf';
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return 'TIFF';
  if (starts("\xFF\xD8", 2)) return 'JPEG';
  if (starts("BM", 2)) return 'BMPf';
  return 'PICT';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  footagefuzz::SetUp();
  static const bool registered = [] {
    for (OSType t :
         {OSType('PNGf'), OSType('TIFF'), OSType('JPEG'), OSType('BMPf'), OSType('PICT')})
      RegisterImporter(t, MakeStillSequenceImporter);
    return true;
  }();
  (void)registered;
  if (!footagefuzz::WriteFile("fuzz.0001.img", data, size) ||
      !footagefuzz::WriteFile("fuzz.0002.img", data, size) ||
      !footagefuzz::WriteFile("fuzz.0003.img", data, size / 2))
    return 0;
  footagefuzz::ReadFootage("fuzz.0002.img", TypeOf(data, size));
  return 0;
}
