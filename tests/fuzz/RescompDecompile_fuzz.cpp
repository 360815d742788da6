// Decompiles arbitrary bytes as `rescomp decompile` does (a resource file, or a program with one
// appended), then compiles the text again: it must give the resources the file held. Both sides
// are compared as written forks, which put types and ids in order (a file may hold them in any).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/rescomp/Resource.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::vector<uint8_t> file(data, data + size);
  std::vector<rescomp::Resource> resources;
  try {
    resources = rescomp::ReadResourceFork(rescomp::ForkOfFile(file, "fuzz.rsrc"), "fuzz.rsrc");
  } catch (const rescomp::Error&) {
    return 0;
  }
  const std::string printed = rescomp::PrintResourceText(resources);
  std::vector<uint8_t> held;
  try {
    // A damaged fork may hold one type and id twice: writing refuses it, and so does the compiler.
    held = rescomp::WriteResourceFork(resources);
  } catch (const rescomp::Error&) {
    return 0;
  }
  if (rescomp::WriteResourceFork(rescomp::ParseResourceText(printed, "printed.rtext")) != held)
    __builtin_trap();  // decompiled text that compiles to other resources
  return 0;
}
