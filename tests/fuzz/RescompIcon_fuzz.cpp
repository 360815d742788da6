// Reads arbitrary bytes as an icon description (resources/win/icons/*.icontext) and writes the
// icon file, so every size, row and colour rule of the text meets hostile input.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/rescomp/IconFile.h"
#include "tools/rescomp/Resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 18)) return 0;
  try {
    std::vector<rescomp::IconImage> images = rescomp::ParseIconText(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.icontext");
    volatile size_t sink = rescomp::WriteIconFile(std::move(images)).size();
    (void)sink;
  } catch (const rescomp::Error&) {
  }
  return 0;
}
