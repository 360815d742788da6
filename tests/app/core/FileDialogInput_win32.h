// The system's open and save dialogs answered with real keys, for the program tests under Wine.
#pragma once

#include <windows.h>

#include <string>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

// The path typed over the dialog's name field (Alt+N), then Enter; true once the dialog closed.
// A Return lost to a loaded machine leaves the dialog up with the path typed: pressed again.
inline bool AnswerFileDialog(HWND box, const std::string& path) {
  // The just-shown dialog drawn and taking input before its keys.
  WaitForWindowToShow(box);
  Chord({VK_MENU, 'N'});
  Chord({VK_HOME});
  Chord({VK_SHIFT, VK_END});
  TypeText(path);
  for (int tries = 0; tries < 3; ++tries) {
    Chord({VK_RETURN});
    if (WaitFor([box] { return IsWindowVisible(box) ? nullptr : HWND(1); }, 6000) != nullptr)
      return true;
  }
  return false;
}
