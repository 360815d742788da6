// The Windows side of sizing a clip window to its zoomed image: the window keeps its top-left
// corner inside the MDI client unless the new size would leave the client's area, and then moves
// to the area's top-left and is cut to it. And of Hide Screen: the window loses its caption and
// borders and covers the MDI client of the maximised program frame, and comes back from there to
// the place, styles and frame state it had. And of drops from other programs: each clip window is
// registered with OLE as it shows, so a picture file dragged from the desktop reaches its canvas.
#include <windows.h>

#include <algorithm>

#include "viewers/clip/ClipViewGeometry.h"
#include "viewers/clip/ClipViewLayout.h"
#include "viewers/clip/ClipWindow.h"
#include "win32/DropAreaBridge_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/WindowProcs_win32.h"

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

constexpr LONG_PTR kFrameStyles =
    WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr LONG_PTR kFrameExStyles = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;

void HideScreenInMDIClient(LWindow& window, bool enter, HideScreenFrame& saved) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  HWND parent = GetParent(hwnd);  // the MDI client; null for a window of its own
  constexpr UINT kRedraw = SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  if (enter) {
    RECT now;
    GetWindowRect(hwnd, &now);
    if (parent != nullptr) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    saved.left = now.left;
    saved.top = now.top;
    saved.right = now.right;
    saved.bottom = now.bottom;
    saved.style = style;
    saved.exStyle = exStyle;
    saved.programWasMaximized = gFrameWindow != nullptr && IsZoomed(gFrameWindow) != FALSE;
    saved.saved = true;
    if (gFrameWindow != nullptr && !saved.programWasMaximized)
      SendMessageA(gFrameWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~kFrameStyles);
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, exStyle & ~kFrameExStyles);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent != nullptr) GetClientRect(parent, &area);
    SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, kRedraw);
    return;
  }
  if (!saved.saved) return;
  SetWindowLongPtrA(hwnd, GWL_STYLE, saved.style);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, saved.exStyle);
  // The frame first: the saved place is the MDI client's, as it was then.
  if (gFrameWindow != nullptr && !saved.programWasMaximized)
    SendMessageA(gFrameWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetWindowPos(hwnd, nullptr, saved.left, saved.top, saved.right - saved.left,
               saved.bottom - saved.top, kRedraw | SWP_NOZORDER);
  saved.saved = false;
}

// The content rectangle in the MDI client's coordinates; a maximised or minimised window gives
// the place it comes back to.
bool GetContentInMDIClient(const LWindow& window, Rect& bounds) {
  HWND hwnd = NativeWindowOf(const_cast<LWindow&>(window));
  HWND client = gMDIClientWindow;
  if (hwnd == nullptr || client == nullptr || GetParent(hwnd) != client) return false;
  RECT content;
  GetClientRect(hwnd, &content);
  MapWindowPoints(hwnd, client, reinterpret_cast<POINT*>(&content), 2);
  if (IsZoomed(hwnd) || IsIconic(hwnd)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(hwnd, &placement);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    const RECT& normal = placement.rcNormalPosition;
    content = RECT{normal.left - frame.left, normal.top - frame.top, normal.right - frame.right,
                   normal.bottom - frame.bottom};
  }
  bounds = Rect{SInt16(content.top), SInt16(content.left), SInt16(content.bottom),
                SInt16(content.right)};
  return true;
}

// The saved content rectangle with the window's frame around it, moved back inside the MDI
// client by what lies outside (the top-left corner shown first); the size is kept.
bool SetContentInMDIClient(LWindow& window, const Rect& bounds) {
  HWND hwnd = NativeWindowOf(window);
  HWND client = gMDIClientWindow;
  if (hwnd == nullptr || client == nullptr || GetParent(hwnd) != client) return false;
  RECT outer{bounds.left, bounds.top, bounds.right, bounds.bottom};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  RECT area;
  GetClientRect(client, &area);
  const LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
  const LONG left = std::max<LONG>(0, std::min<LONG>(outer.left, area.right - width));
  const LONG top = std::max<LONG>(0, std::min<LONG>(outer.top, area.bottom - height));
  MoveWindow(hwnd, left, top, width, height, TRUE);
  return true;
}

}  // namespace

ClipWindowPlatform Win32ClipWindowPlatform() {
  ClipWindowPlatform platform;
  platform.place = PlaceInMDIClient;
  // Picture files dropped from the desktop reach the canvas's drop area, as files reach the bin's.
  platform.registerDrops = [](LWindow& window) { AttachDropTarget(&window); };
  platform.hideScreen = HideScreenInMDIClient;
  platform.frame = ClipWindowFrameHooks{GetContentInMDIClient, SetContentInMDIClient};
  platform.exportPicture = Win32CanvasExport();
  return platform;
}
