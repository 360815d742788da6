// Process entry. For now the program binds itself to the resource file appended to it and to its
// message strings, and says so; the frame window and the application object come later.
#include <windows.h>

#include <cstdio>

#include "AppStrings.h"
#include "Files.h"
#include "LException.h"
#include "ResourceSwappers.h"
#include "Resources.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RegisterResourceSwappers();

  char path[260] = {};
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
  FSSpec spec;
  SInt16 resFile = kResFileNotOpened;
  if (FSMakeFSSpecFromPath(path, &spec) == noErr) {
    resFile = FSpOpenResFile(&spec, fsRdPerm);
  }
  if (resFile == kResFileNotOpened) {
    MessageBoxA(nullptr, "The resource file appended to the program could not be opened.", "Vistrel",
                MB_OK | MB_ICONSTOP);
    return 0;
  }

  char text[512];
  try {
    LoadAppStrings();
    const unsigned char* first = GetAppString(0);
    std::snprintf(text, sizeof text,
                  "Vistrel has read its resource file and its message strings.\r\n\r\n"
                  "Message 0: %.*s\r\n\r\nThe program window is not built yet.",
                  int(first[0]), reinterpret_cast<const char*>(first + 1));
  } catch (const LException& e) {
    std::snprintf(text, sizeof text, "The message strings could not be read (error %ld).",
                  long(e.GetErrorCode()));
  }
  MessageBoxA(nullptr, text, "Vistrel", MB_OK | MB_ICONINFORMATION);
  FreeAppStrings();
  CloseResFile(resFile);
  return 0;
}
