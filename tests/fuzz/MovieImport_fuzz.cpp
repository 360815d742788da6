// Reads arbitrary bytes as a movie file opened as footage: the movie importer's open (video track,
// box, sample description, frame count and rate) and its frames drawn through the movie layer
// into the clip's ports, at both ends of the clip and past them, straight and through proxies.

#include <cstddef>
#include <cstdint>

#include "media/MovieImporter.h"
#include "tests/fuzz/FootageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  footagefuzz::SetUp();
  static const bool registered = (RegisterImporter('MooV', MakeMovieImporter), true);
  (void)registered;
  if (!footagefuzz::WriteFile("fuzz.mov", data, size)) return 0;
  footagefuzz::ReadFootage("fuzz.mov", 'MooV');
  return 0;
}
