// The "PopMenu" window class: a drop-down choice drawn by the program that keeps its items in a
// native popup menu and answers the combo-box messages (CB_ADDSTRING, CB_SETCURSEL, ...), so code
// written for a combo box drives it unchanged. A choice is reported to the parent as WM_COMMAND
// (control id, CBN_SELCHANGE).
//
// Window data: the font and the items' menu in pointer-sized slots (handles are 64 bits wide on
// Win64), then the selected item (16 bits) and the check-mark mode flag (32 bits).
#pragma once

#include <windows.h>

extern const char kPopMenuClassName[];  // "PopMenu"

constexpr int kPopMenuFontOffset = 0;
constexpr int kPopMenuMenuOffset = int(sizeof(LONG_PTR));
constexpr int kPopMenuSelectionOffset = 2 * int(sizeof(LONG_PTR));
constexpr int kPopMenuCheckModeOffset = kPopMenuSelectionOffset + 4;
constexpr int kPopMenuExtraBytes = kPopMenuCheckModeOffset + 4;

// wParam an item's position, lParam 1 to enable it, 0 to grey it (it cannot be chosen then).
constexpr UINT kPopMenuEnableItem = WM_APP + 0x2D1;

// Registers the class (idempotent): redraw on size, arrow cursor, window-colour background.
bool RegisterPopMenuClass(HINSTANCE instance);
LRESULT CALLBACK PopMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
