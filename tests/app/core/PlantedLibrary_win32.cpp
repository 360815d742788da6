// A library planted under the name of one the program loads ("AEGlue.dll", "Wintab32.dll"): when
// it is loaded it adds its own path as a line to the file VISTREL_PLANTED_MARK names.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char mark[MAX_PATH] = {}, path[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("VISTREL_PLANTED_MARK", mark, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return TRUE;
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH - 2);
  path[length] = '\r';
  path[length + 1] = '\n';
  HANDLE file = CreateFileA(mark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, path, length + 2, &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
