// Finding the program's palettes and reading their title bands, for the program tests of the
// composition windows and the effect controls.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

// The rows' title band (EffectParamRows.cpp) as the screen shows it.
constexpr uint32_t kTitleBand = 0xB8BCC8u;

struct WindowByTitle {
  DWORD pid;
  std::string prefix;
  HWND found = nullptr;
};

inline BOOL CALLBACK FindTitled(HWND w, LPARAM data) {
  auto* s = reinterpret_cast<WindowByTitle*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && WindowText(w).rfind(s->prefix, 0) == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// A visible window of the program whose title starts so, top-level or inside the frame.
inline HWND FindProgramWindow(const Process& program, HWND frame, const std::string& prefix) {
  WindowByTitle search{program.info.dwProcessId, prefix};
  EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr && frame != nullptr)
    EnumChildWindows(frame, FindTitled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The part of the window's client area on the screen (a tall palette reaches past its bottom).
inline RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  r.bottom = std::min<LONG>(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  r.right = std::min<LONG>(r.right, GetSystemMetrics(SM_CXSCREEN));
  return r;
}

// The tops of the title bands down the palette's client area, in screen rows.
inline std::vector<LONG> BandTops(HWND palette) {
  const RECT client = ClientOnScreen(palette);
  const std::vector<uint32_t> column =
      ReadScreenPixels(RECT{client.left + 3, client.top, client.left + 4, client.bottom});
  std::vector<LONG> tops;
  for (size_t y = 0; y < column.size(); ++y)
    if (column[y] == kTitleBand && (y == 0 || column[y - 1] != kTitleBand))
      tops.push_back(client.top + LONG(y) - 1);  // the band's bevel line above its face
  return tops;
}
