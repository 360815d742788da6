/*
 * Backs the glue binding with the Windows library calls, through one loader object shared by all
 * callers.
 */
#include "effects/GlueLibrary.h"

#include <windows.h>

#include "platform/toolbox/FilesHost.h"

GlueLoader& PlatformGlueLoader() {
  struct System : GlueLoader {
    void* Load(const std::string& path) override {
      // A missing library is no error box: the program runs without it.
      const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
      HMODULE module = LoadLibraryA(path.c_str());
      // The error mode belongs to the whole process, so the earlier one is restored whether or not
      // the load worked.
      SetErrorMode(previous);
      return module;
    }
    void* Find(void* library, const char* name) override {
      return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
    }
    std::string ProgramPath() override { return HostProgramPath(); }
  };
  static System system;
  return system;
}
