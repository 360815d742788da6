// The program's 256-colour palette for screens of 8 bits per pixel or fewer, made once from colour
// table 1012 (the system's standard 8-bit table when the resource file has none).
#pragma once

#include <vector>

#include "platform/toolbox/QuickDraw.h"

constexpr SInt16 kScreenPaletteTableID = 1012;

struct ScreenPaletteColor {
  UInt8 red, green, blue;
};

// Each entry's 16-bit components cut to their high bytes, at most 256 entries; none for a missing
// table or one whose count its block does not hold.
std::vector<ScreenPaletteColor> ScreenPaletteColors(CTabHandle table);
// The palette's table: 1012, else the standard 8-bit one; the caller disposes of it.
CTabHandle GetScreenPaletteTable();

// Windows (ScreenPalette_win32.cpp). On a screen of 8 bits or fewer: makes the palette once,
// selects it into the window's device context (as a background palette when asked), realises it
// and redraws the window; true. On deeper screens nothing, false.
bool SetUpScreenPalette(void* window, bool background);
SInt16 GetScreenDepth();
