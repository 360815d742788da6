// The rotospline palette rows' eye and lock toggles as the program tests read them: pictures the
// program draws into its row (no windows of their own), read from the screen. From a row's top
// left: the eye 15 x 15 at (8, 3), blank while its curve is hidden; the lock 13 x 13 at (39, 4),
// drawn open or shut, so every row shows one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/win32/ScreenBmp_win32.h"

struct RowToggle {
  RECT cell;
  POINT Centre() const { return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}; }
};

// The pixels of the pictures' dark outlines (#222222) inside the cell.
inline int DarkPixelsIn(const RECT& cell) {
  int dark = 0;
  for (uint32_t c : ReadScreenPixels(cell))
    if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) ++dark;
  return dark;
}

// The toggle shows its picture: for an eye, the curve is shown.
inline bool ToggleDrawn(const RowToggle& toggle) { return DarkPixelsIn(toggle.cell) >= 8; }

// A lock drawn shut: its body is filled dark, an open one's is white inside its outline.
inline bool LockShut(const RowToggle& lock) {
  const POINT c = lock.Centre();
  return DarkPixelsIn(RECT{c.x - 3, c.y + 1, c.x - 1, c.y + 4}) == 6;
}

// The toggles of the rows from `firstRow` (the screen point of the first row's top left), eye
// then lock, row after row while a row shows its lock, at most `maxRows` rows.
inline std::vector<RowToggle> RowToggles(POINT firstRow, int rowHeight, int maxRows = 12) {
  std::vector<RowToggle> toggles;
  for (int row = 0; row < maxRows; ++row) {
    const int top = firstRow.y + row * rowHeight;
    const RowToggle eye{RECT{firstRow.x + 8, top + 3, firstRow.x + 8 + 15, top + 3 + 15}};
    const RowToggle lock{RECT{firstRow.x + 39, top + 4, firstRow.x + 39 + 13, top + 4 + 13}};
    if (!ToggleDrawn(lock)) break;
    toggles.push_back(eye);
    toggles.push_back(lock);
  }
  return toggles;
}
