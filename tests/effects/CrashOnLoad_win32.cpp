// A library that fails while it loads: its entry point faults at process attach.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) *static_cast<volatile int*>(nullptr) = 1;
  return TRUE;
}
