#include "win32/FloatingDrag_win32.h"

namespace {

HWND gFrame = nullptr;

SnapRect ToSnap(const RECT& r) { return SnapRect{r.left, r.top, r.right, r.bottom}; }

bool ButtonDown() {
  return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 ||
         (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
}

HWND OwnerOf(HWND w) {
  return (GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : GetWindow(w, GW_OWNER);
}

}  // namespace

void SetFloatingDragFrameWindow(HWND frame) { gFrame = frame; }
HWND GetFloatingDragFrameWindow() { return gFrame; }

void DrawDragOutline(HDC dc, const RECT& r) {
  // A one-pixel checkerboard, so the outline shows on any background and a second call erases it.
  static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, kRows);
  if (bits == nullptr) return;
  HBRUSH brush = CreatePatternBrush(bits);
  DeleteObject(bits);
  if (brush == nullptr) return;
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBack = SetBkColor(dc, RGB(200, 200, 200));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  const int t = 1;  // frame thickness
  int w = r.right - r.left, h = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, w, t, PATINVERT);
  PatBlt(dc, r.left, r.bottom - t, w, t, PATINVERT);
  PatBlt(dc, r.left, r.top + t, t, h - 2 * t, PATINVERT);
  PatBlt(dc, r.right - t, r.top + t, t, h - 2 * t, PATINVERT);
  SelectObject(dc, oldBrush);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  DeleteObject(brush);
}

bool ComputeWindowSnap(HWND window, const RECT& dragged, SnapOffset* snap) {
  *snap = SnapOffset();
  SnapRect w = ToSnap(dragged);
  HWND owner = OwnerOf(window);
  for (HWND other = GetWindow(window, GW_HWNDFIRST); other != nullptr;
       other = GetWindow(other, GW_HWNDNEXT)) {
    if (other == window || other == gFrame || !IsWindowVisible(other) || OwnerOf(other) != owner)
      continue;
    RECT o;
    if (GetWindowRect(other, &o)) SnapToWindow(w, ToSnap(o), *snap);
  }
  if (gFrame == nullptr || !IsZoomed(gFrame)) {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
      area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SnapToWorkArea(w, ToSnap(area), *snap);
  }
  return !snap->IsZero();
}

void PaneDragOutline(HWND window, POINT start, POINT* newTopLeft) {
  RECT frame;
  GetWindowRect(window, &frame);
  *newTopLeft = POINT{frame.left, frame.top};
  if (!ButtonDown()) return;
  HWND desktop = GetDesktopWindow();
  HDC dc = GetWindowDC(desktop);
  if (dc == nullptr) return;
  RECT outline = frame;
  POINT last = start;
  SnapOffset snap;
  DrawDragOutline(dc, outline);
  auto follow = [&](POINT now) {
    if (now.x == last.x && now.y == last.y) return false;
    RECT moved = frame;
    OffsetRect(&moved, now.x - start.x, now.y - start.y);
    ComputeWindowSnap(window, moved, &snap);
    OffsetRect(&moved, -snap.x, -snap.y);
    DrawDragOutline(dc, moved);
    DrawDragOutline(dc, outline);
    outline = moved;
    last = now;
    return true;
  };
  while (ButtonDown()) {
    POINT now;
    GetCursorPos(&now);
    if (!follow(now)) Sleep(1);
  }
  // The pointer can move on and the button come up between two polls: the window lands where the
  // queued release says the button came up.
  MSG release;
  if (PeekMessageA(&release, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) ||
      PeekMessageA(&release, nullptr, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_NOREMOVE))
    follow(release.pt);
  DrawDragOutline(dc, outline);
  ReleaseDC(desktop, dc);
  *newTopLeft =
      POINT{frame.left + (last.x - start.x) - snap.x, frame.top + (last.y - start.y) - snap.y};
}

void DragFloatingWindow(HWND window, LPARAM cursor) {
  POINT start{SInt16(LOWORD(cursor)), SInt16(HIWORD(cursor))};
  POINT topLeft;
  PaneDragOutline(window, start, &topLeft);
  SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
