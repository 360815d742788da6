// A project window's row dragged with the real mouse and dropped on another window, for the
// program tests of the windows that take clips.
#pragma once

#include <windows.h>

#include "tests/app/core/RealInput_win32.h"

// The bin's rows (from 1) start below its info pane and header.
inline constexpr int kBinTableTop = 101, kBinRowHeight = 20;

inline POINT BinRowPoint(HWND bin, int row) {
  POINT at{80, kBinTableTop + kBinRowHeight * (row - 1) + kBinRowHeight / 2};
  ClientToScreen(bin, &at);
  return at;
}

// A real drag of a bin row's name cell to a screen point, released there.
inline void DragRowOnto(HWND bin, int row, POINT to) {
  const POINT from = BinRowPoint(bin, row);
  ArriveAt(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(300);  // the press held before the hand moves: the drag begins after a still press
  for (int i = 1; i <= 20; ++i) {
    MoveMouse(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
    Sleep(50);  // a hand's pace between two moves
  }
  // Nudged onto the point again and released there: Wine may take a late motion of an earlier
  // step as the pointer's last position.
  MoveMouse(to.x + 1, to.y);
  MoveMouse(to.x, to.y);
  Sleep(500);  // the hand at rest on the drop point before the release
  MouseAt(to, MOUSEEVENTF_LEFTUP);
}
