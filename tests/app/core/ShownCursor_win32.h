// The cursor the program under Wine shows, for the program tests of its tool cursors. Under Wine
// another program's cursor can be told apart by its handle but not read; the program makes one
// cursor per resource, so one cursor shown again is one handle again.
#pragma once

#include <windows.h>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

// The cursor the system shows now.
inline HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// The cursor once the pointer rests at `at` and the program has taken the moves: the program sets
// it as the pointer arrives, so the cursor that holds for a while is its answer.
inline HCURSOR CursorAt(POINT at) {
  MoveMouse(at.x + 2, at.y + 2);
  MoveMouse(at.x, at.y);
  if (HWND under = WindowFromPoint(at)) WaitForWindowToTake(under);
  HCURSOR shown = ShownCursor();
  for (int steady = 0, tries = 0; steady < 3 && tries < 60; ++tries) {
    Sleep(50);  // the cursor must hold for a while: time itself is what is measured
    const HCURSOR now = ShownCursor();
    steady = now == shown ? steady + 1 : 0;
    shown = now;
  }
  return shown;
}
