#include "plugins/frame/PlugInWorkers.h"

#include <windows.h>

namespace frame {

bool LoadedAsOwnModule() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&LoadedAsOwnModule), &self))
    return false;
  return self != GetModuleHandleA(nullptr);
}

}  // namespace frame
