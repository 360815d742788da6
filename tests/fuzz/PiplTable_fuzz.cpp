// Reads arbitrary bytes as a plug-in's PiPL table (src/plugins/*/*/*.pipl) and writes its .rc text,
// as the build does for every plug-in.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/piplgen/PiplTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  try {
    const piplgen::Pipl pipl = piplgen::ParsePiplTable(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz.pipl");
    volatile size_t sink = piplgen::PiplResourceScript(pipl, "fuzz.pipl").size();
    (void)sink;
  } catch (const piplgen::PiplError&) {
  }
  return 0;
}
