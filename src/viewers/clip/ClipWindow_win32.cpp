// The Windows side of sizing a clip window to its zoomed image: the window keeps its top-left
// corner inside the MDI client unless the new size would leave the client's area, and then moves
// to the area's top-left and is cut to it.
#include <windows.h>

#include "platform/win32/NativeWindows_win32.h"
#include "platform/win32/WindowProcs_win32.h"
#include "viewers/clip/ClipViewGeometry.h"
#include "viewers/clip/ClipWindow.h"

namespace {

bool PlaceInMDIClient(LWindow& window, SInt32 contentWidth, SInt32 contentHeight) {
  HWND hwnd = NativeWindowOf(window);
  HWND client = gMDIClientWindow;
  if (hwnd == nullptr || client == nullptr || GetParent(hwnd) != client) return false;
  RECT outer{0, 0, LONG(contentWidth), LONG(contentHeight)};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  RECT now;
  GetWindowRect(hwnd, &now);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&now), 2);
  RECT area;
  GetClientRect(client, &area);
  const LongRect placed =
      ZoomedWindowBounds(LongRect{now.left, now.top, now.right, now.bottom},
                         (outer.right - outer.left) - kWindowImageSlack,
                         (outer.bottom - outer.top) - kWindowImageSlack,
                         LongRect{area.left, area.top, area.right, area.bottom});
  MoveWindow(hwnd, placed.left, placed.top, placed.Width(), placed.Height(), TRUE);
  return true;
}

}  // namespace

void InstallWin32ClipWindowPlacement() { SetClipWindowPlacement(PlaceInMDIClient); }
