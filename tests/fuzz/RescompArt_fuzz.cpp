// Reads arbitrary bytes as the drawn pictures' list (resources/art/pictures.list) and makes each
// entry's resources from pixels cut from the same bytes, so the list's rules and the picture's
// size check meet hostile input.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/rescomp/ArtFile.h"
#include "tools/rescomp/Resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  try {
    const std::vector<rescomp::ArtEntry> entries = rescomp::ParseArtList(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.list");
    for (const rescomp::ArtEntry& entry : entries) {
      // The right size from the input's bytes repeated, and one byte short.
      const size_t need = size_t(entry.width) * size_t(entry.height) * 4;
      std::vector<uint8_t> rgba(need);
      for (size_t i = 0; i < need; ++i) rgba[i] = size ? data[i % size] : 0;
      volatile size_t sink = rescomp::ArtResources(entry, rgba, "fuzz").size();
      (void)sink;
      rgba.pop_back();
      try {
        rescomp::ArtResources(entry, rgba, "fuzz");
      } catch (const rescomp::Error&) {
      }
    }
  } catch (const rescomp::Error&) {
  }
  return 0;
}
