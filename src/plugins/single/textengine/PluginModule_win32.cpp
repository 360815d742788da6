#include "plugins/single/textengine/PluginModule.h"

#include <windows.h>

namespace {
HINSTANCE gModule = nullptr;
}  // namespace

namespace text {
void* PluginModule() { return gModule; }
}  // namespace text

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}
