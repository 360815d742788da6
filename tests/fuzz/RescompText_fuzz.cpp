// Compiles arbitrary bytes as resource text, the way the build compiles resources/*.rtext, and
// holds the compiler to its promise that printing and parsing again gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rescomp/Resource.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> fork;
  try {
    fork = rescomp::WriteResourceFork(rescomp::ParseResourceText(text, "fuzz.rtext"));
  } catch (const rescomp::Error&) {
    return 0;
  }
  const std::string printed =
      rescomp::PrintResourceText(rescomp::ReadResourceFork(fork, "fuzz.rsrc"));
  const std::vector<uint8_t> again =
      rescomp::WriteResourceFork(rescomp::ParseResourceText(printed, "printed.rtext"));
  if (again != fork) __builtin_trap();  // the printed text compiles to other bytes
  return 0;
}
