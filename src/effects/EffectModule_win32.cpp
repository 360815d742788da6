#include "effects/EffectModule.h"

#include <windows.h>

int LoadEffectModule(const std::string& path, const std::string& entryName, PF_EffectEntry& entry,
                     std::string& why) {
  entry = nullptr;
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  const DWORD error = module == nullptr ? GetLastError() : 0;
  SetErrorMode(previous);
  if (module == nullptr) {
    why = "effect plug-in " + path + ": the library does not load (system error " +
          std::to_string(error) + ")";
    return kEffectModuleNotLoaded;
  }
  // Never freed: a node's plug-in may be called again at any time.
  FARPROC found = GetProcAddress(module, entryName.c_str());
  if (found == nullptr) {
    why = "effect plug-in " + path + ": no entry point \"" + entryName + "\"";
    return kEffectModuleNoEntry;
  }
  entry = reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(found));
  return 0;
}
