// The system's compressor dialog that every AVI save of the program brings up, answered with a
// real click on OK: it opens on full frames, so the AVI is written uncompressed.
#pragma once

#include <windows.h>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

// True once the dialog came up and closed again; OK is clicked again when a click into the
// just-opened dialog was lost on a loaded machine.
inline bool AcceptAviCompressorDialog(const Process& program, DWORD timeoutMs = 20000) {
  HWND dialog = WaitFor([&] { return FindVisibleWindowOf(program, "#32770", "Video Compression"); },
                        timeoutMs);
  if (dialog == nullptr) return false;
  // The just-shown dialog drawn and taking input before the click (a lost click is clicked again).
  WaitForWindowToShow(dialog);
  for (int i = 0; i < 3; ++i) {
    HWND ok = VisibleChildTitled(dialog, "OK");
    if (ok == nullptr) return !IsWindowVisible(dialog);
    ClickWindow(ok);
    if (WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 6000) != nullptr)
      return true;
  }
  return false;
}
