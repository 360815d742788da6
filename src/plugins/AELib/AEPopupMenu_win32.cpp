// The popup button and its menu in Win32.
#include "plugins/AELib/AEPopupMenu.h"

#include "plugins/AELib/GlobalMgr.h"

#include <windows.h>

namespace aelib::platform {

int32_t TrackMenu(void* dc, void* owner, const PString* items, int32_t x, int32_t y) {
  HMENU menu = CreatePopupMenu();
  FrameworkAssert(menu != nullptr, __LINE__, "AELib/AEPopupMenu");
  // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen.
  for (UINT k = 0; items[k][0] != 0; ++k) {
    const BOOL ok =
        AppendMenuA(menu, MF_STRING, k + 1, reinterpret_cast<const char*>(items[k] + 1));
    // Destroyed ahead of the assertion, so that a failure there leaves no menu behind.
    if (!ok) DestroyMenu(menu);
    FrameworkAssert(ok != FALSE, __LINE__, "AELib/AEPopupMenu");
  }
  // TrackPopupMenu wants screen coordinates: with a context origin of 300, a window origin of 20
  // and an x of 52 the menu opens at 332. Without a context both origins stay 0, and x and y are
  // taken as screen coordinates.
  POINT origin{0, 0}, window{0, 0};
  if (dc) {
    GetDCOrgEx(static_cast<HDC>(dc), &origin);
    GetWindowOrgEx(static_cast<HDC>(dc), &window);
  }
  const int chosen =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, origin.x - window.x + x,
                     origin.y - window.y + y, 0, static_cast<HWND>(owner), nullptr);
  DestroyMenu(menu);
  return chosen;
}

int32_t DrawLabel(void* dc, const PString label, int32_t x, int32_t y) {
  HDC hdc = static_cast<HDC>(dc);
  // Without a context the width is 0, and Draw then puts the button 2 pixels from the area's left
  // edge.
  if (!hdc) return 0;
  const char* text = reinterpret_cast<const char*>(label + 1);
  TextOutA(hdc, x, y, text, label[0]);
  SIZE size{};
  GetTextExtentPoint32A(hdc, text, label[0], &size);
  return size.cx;
}

void DrawButton(void* dc, const PF_Rect& b, const PString item) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  RECT r{b.left, b.top, b.right, b.bottom};
  FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // From here on r is the inside of the black frame, and the bevel, text and arrow are placed
  // against it.
  InflateRect(&r, -1, -1);
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HGDIOBJ old = SelectObject(hdc, GetStockObject(WHITE_PEN));
  MoveToEx(hdc, r.left, r.top, nullptr);
  LineTo(hdc, r.left, r.bottom);
  MoveToEx(hdc, r.left, r.top, nullptr);
  LineTo(hdc, r.right, r.top);
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  SelectObject(hdc, grey);
  MoveToEx(hdc, r.left, r.bottom - 1, nullptr);
  LineTo(hdc, r.right, r.bottom - 1);
  MoveToEx(hdc, r.right - 1, r.top, nullptr);
  LineTo(hdc, r.right - 1, r.bottom);
  // The grey pen is deselected first, because GDI does not delete a pen that is still selected
  // into a context.
  SelectObject(hdc, old);
  DeleteObject(grey);
  RECT text{r.left + 11, r.top - 1, r.right - 12, r.bottom};
  const int mode = SetBkMode(hdc, TRANSPARENT);
  DrawTextA(hdc, reinterpret_cast<const char*>(item + 1), item[0], &text,
            DT_SINGLELINE | DT_WORD_ELLIPSIS);
  SetBkMode(hdc, mode);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  // LineTo leaves out its end point, so the rows are 8, 6, 4, 2 and 0 pixels wide: a triangle
  // pointing down.
  for (int i = 0; i < 5; ++i) {
    MoveToEx(hdc, r.right - 12 + i, r.top + 3 + i, nullptr);
    LineTo(hdc, r.right - 4 - i, r.top + 3 + i);
  }
  SelectObject(hdc, old);
}

}  // namespace aelib::platform
