// The format plug-ins' libraries and files on Windows.
#include <windows.h>

#include "media/FormatPlugIns.h"

namespace {

std::string PathOf(const FSSpec& spec) {
  char path[MAX_PATH + 1];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

class Win32FormatPlugInSystem : public FormatPlugInSystem {
 public:
  void* LoadPlugIn(const std::string& path) override {
    // No system box for a library that is missing or lacks one it needs.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    SetErrorMode(previous);
    return module;
  }
  FormatEntryProc FindEntry(void* library, const std::string& name) override {
    return reinterpret_cast<FormatEntryProc>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str())));
  }
  void FreePlugIn(void* library) override { ::FreeLibrary(static_cast<HMODULE>(library)); }
  bool OpenFrameFile(const FSSpec& spec, bool forWriting, intptr_t& handle) override {
    HANDLE file = CreateFileA(
        PathOf(spec).c_str(), forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, 0, nullptr,
        forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle = reinterpret_cast<intptr_t>(file);
    return true;
  }
  void CloseFrameFile(intptr_t handle) override { CloseHandle(reinterpret_cast<HANDLE>(handle)); }
};

}  // namespace

FormatPlugInSystem& PlatformFormatPlugInSystem() {
  static Win32FormatPlugInSystem system;
  return system;
}
