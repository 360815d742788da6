#include "plugins/frame/PlugInWorkers.h"

#include <windows.h>

namespace frame {

bool LoadedAsOwnModule() {
  HMODULE self = nullptr;
  const LPCSTR address = reinterpret_cast<LPCSTR>(&LoadedAsOwnModule);
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          address, &self))
    return false;
  if (self == GetModuleHandleA(nullptr)) return false;
  // Pinned: the workers about to start wait in this module's code, which a FreeLibrary must not
  // take away under them.
  HMODULE pinned = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     address, &pinned);
  return true;
}

}  // namespace frame
