/*
 * Reads the calling thread's message queue for the pointer and forces waiting paints through at
 * once. Moves are consumed while a release stays queued; both carry screen positions, converted
 * here to the window's client area and narrowed to 16 bits.
 */
#include <windows.h>

#include "app/tools/StrokePointer.h"
#include "platform/classlib/LWindow.h"

bool TakeNewestMouseMove(const LWindow& window, Point& portPoint) {
  MSG move;
  bool found = false;
  POINT at{};
  // Empties the queue of moves, keeping the last position; they are gone even when the missing
  // native window makes the answer false.
  while (PeekMessageA(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    at = move.pt;
    found = true;
  }
  if (!found || window.GetNativeWindow() == nullptr) return false;
  ScreenToClient(static_cast<HWND>(window.GetNativeWindow()), &at);
  portPoint = Point{SInt16(at.y), SInt16(at.x)};
  return true;
}

bool PeekButtonRelease(const LWindow& window, Point& portPoint) {
  const UINT up = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? WM_RBUTTONUP : WM_LBUTTONUP;
  MSG release;
  if (!PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE)) return false;
  if (window.GetNativeWindow() == nullptr) return false;
  POINT at = release.pt;
  ScreenToClient(static_cast<HWND>(window.GetNativeWindow()), &at);
  portPoint = Point{SInt16(at.y), SInt16(at.x)};
  return true;
}

void DrawWindowNow(const LWindow& window) {
  if (window.GetNativeWindow() != nullptr)
    UpdateWindow(static_cast<HWND>(window.GetNativeWindow()));
}

void DrawWindowAndControlsNow(const LWindow& window) {
  if (window.GetNativeWindow() != nullptr)
    RedrawWindow(static_cast<HWND>(window.GetNativeWindow()), nullptr, nullptr,
                 RDW_UPDATENOW | RDW_ALLCHILDREN);
}
