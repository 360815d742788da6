#include "effects/GlueLibrary.h"

#include <array>

namespace {

constexpr std::array<const char*, kGlueEntryCount> kNames = {
    "Ice_PF_CONVOLVE",     "Ice_PF_GAUSSIAN_KERNEL", "IceTrackerInit",
    "IceTrackerShutdown",  "NewTrackerObject",       "DoCorrelate",
    "DisposeTrackerObject"};

std::array<void*, kGlueEntryCount> gEntries{};
bool gBound = false;
GlueLoader* gLoader = nullptr;

GlueLoader& Loader() { return gLoader ? *gLoader : PlatformGlueLoader(); }

void Bind() {
  GlueLoader& loader = Loader();
  // Only from the "Plug-ins" folder beside the program, by full path: a library of that name
  // found by the system's search (the start folder, PATH) would run inside the program.
  void* library = nullptr;
  std::string path = loader.ProgramPath();
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos) {
    path.erase(slash + 1);
    library = loader.Load(path + "Plug-ins\\AEGlue.dll");
  }
  gEntries.fill(nullptr);
  if (library)
    for (size_t i = 0; i < kNames.size(); ++i) gEntries[i] = loader.Find(library, kNames[i]);
  gBound = true;
}

}  // namespace

const char* GlueEntryName(int n) {
  return n >= 0 && n < kGlueEntryCount ? kNames[size_t(n)] : nullptr;
}

void* LoadGlueEntry(int n) {
  if (!gBound) Bind();
  return n >= 0 && n < kGlueEntryCount ? gEntries[size_t(n)] : nullptr;
}

void StartGlueLibrary() {
  if (void* init = LoadGlueEntry(kGlueTrackerInit)) reinterpret_cast<GlueVoidFunction>(init)();
}

void StopGlueLibrary() {
  if (void* stop = LoadGlueEntry(kGlueTrackerShutdown)) reinterpret_cast<GlueVoidFunction>(stop)();
}

void SetGlueLoaderForTesting(GlueLoader* loader) {
  gLoader = loader;
  gBound = false;
  gEntries.fill(nullptr);
}

#ifndef _WIN32
// The host build has no libraries of the Windows program to load.
GlueLoader& PlatformGlueLoader() {
  struct None : GlueLoader {
    void* Load(const std::string&) override { return nullptr; }
    void* Find(void*, const char*) override { return nullptr; }
    std::string ProgramPath() override { return {}; }
  };
  static None none;
  return none;
}
#endif
