#include <windows.h>

#include "platform/toolbox/SystemClipboard_win32.h"

bool OpenClipboardToReplace() {
  // A message-only window, made once: the clipboard's owner once emptied for it.
  static const HWND owner =
      CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // Nothing tells when another program closes the clipboard: a few tries a moment apart.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  return false;
}
