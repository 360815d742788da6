// Reads arbitrary bytes as an AVI file opened as footage: the AVI importer's open (size, depth,
// frame count and time base) and its frames read into the clip's ports, at both ends of the clip
// and past them, straight and through proxies.

#include <cstddef>
#include <cstdint>

#include "media/AviFile.h"
#include "tests/fuzz/FootageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  footagefuzz::SetUp();
  static const bool registered = (RegisterImporter(kAviFileType, MakeAviImporter), true);
  (void)registered;
  if (!footagefuzz::WriteFile("fuzz.avi", data, size)) return 0;
  footagefuzz::ReadFootage("fuzz.avi", kAviFileType);
  return 0;
}
