// Opens arbitrary bytes as a whole project file through the document, as File > Open and the
// command line do: the document frame, the project, its window states, the bin and its items, the
// clips (with their trackers) and compositions they hold, and the resolve pass over the tree. The
// seeds are every golden project file. On failure the document leaves a fresh untitled one behind,
// which goes too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/AppClasses.h"
#include "app/project/ProjectDoc.h"
#include "base/Exceptions.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

const std::string& FilePath() { return fuzzscratch::File("vistrel-project-fuzz-", ".cpj"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static const bool registered = [] {
    RegisterAppClasses();
    return true;
  }();
  (void)registered;
  const std::string& path = FilePath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  FSSpec spec;
  if (FSMakeFSSpecFromPath(path.c_str(), &spec) != noErr) return 0;
  // No allocation may be larger than the input justifies: every one beyond this fails loudly.
  SetMemoryFailureLimitForTesting(Size(size) + 65536);
  try {
    delete ProjectDoc::OpenFile(spec, nullptr);
  } catch (const LException&) {
    delete ProjectDocument();
  } catch (const OrvaneException&) {
    delete ProjectDocument();
  }
  SetMemoryFailureLimitForTesting(-1);
  return 0;
}
