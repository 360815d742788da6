// The pane under the mouse for the hint tracker: the class-library window whose native window (or
// one of whose native controls) is under the cursor, searched down through its views.
#include <windows.h>

#include "app/core/Hints.h"
#include "platform/classlib/LWindow.h"
#include "platform/win32/NativeWindows_win32.h"

namespace {

LPane* FindPaneUnderCursor(Point) {
  // The event loop's records carry no mouse position here: ask for the cursor itself.
  POINT cursor;
  if (!GetCursorPos(&cursor)) return nullptr;
  LWindow* window = nullptr;
  for (HWND hwnd = WindowFromPoint(cursor); hwnd != nullptr && window == nullptr;
       hwnd = GetParent(hwnd))
    window = WindowOfNative(hwnd);
  if (window == nullptr || !window->IsVisible()) return nullptr;
  HWND native = NativeWindowOf(*window);
  if (native == nullptr || !ScreenToClient(native, &cursor)) return nullptr;
  LPane* hit = window->FindSubPaneHitBy(cursor.x, cursor.y);
  return hit != nullptr ? hit : window;
}

}  // namespace

void InstallWin32HintPaneFinder() { SetHintPaneFinder(FindPaneUnderCursor); }
