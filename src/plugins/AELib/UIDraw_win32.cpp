// The drawing routines in GDI, into the event's device context.
#include "plugins/AELib/UIDraw.h"

#include <windows.h>

#include <cstring>

namespace aelib::platform {

namespace {
RECT Win(const PF_Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
}  // namespace

void Rect(void* dc, int32_t what, const PF_Rect& r) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  RECT w = Win(r);
  if (what == 0) {
    InvertRect(hdc, &w);
  } else if (what == 1) {
    HBRUSH brush = CreateSolidBrush(GetBkColor(hdc));
    FillRect(hdc, &w, brush);
    DeleteObject(brush);
  } else {
    FrameRect(hdc, &w, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

void Line(void* dc, bool draw, int16_t x, int16_t y) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  if (draw)
    LineTo(hdc, x, y);
  else
    MoveToEx(hdc, x, y, nullptr);
}

void DrawMode(void* dc, int32_t mode) {
  if (dc) SetROP2(static_cast<HDC>(dc), mode);
}

void Ellipse(void* dc, const PF_Rect& r, bool filled) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  HGDIOBJ pen = SelectObject(hdc, GetStockObject(WHITE_PEN));
  HGDIOBJ brush = SelectObject(hdc, GetStockObject(filled ? WHITE_BRUSH : NULL_BRUSH));
  ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  SelectObject(hdc, brush);
  SelectObject(hdc, pen);
}

// The dotted pen replaces the context's and is deleted once the old one is back.
void DottedPen(void* dc, bool dotted) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  static HGDIOBJ before = nullptr;
  static int beforeMode = OPAQUE;
  if (dotted) {
    if (before) return;
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    if (!pen) return;
    before = SelectObject(hdc, pen);
    beforeMode = SetBkMode(hdc, TRANSPARENT);
  } else if (before) {
    DeleteObject(SelectObject(hdc, before));
    SetBkMode(hdc, beforeMode);
    before = nullptr;
  }
}

void TopicHeader(void* dc, const PF_Rect& row, const char* text) {
  HDC hdc = static_cast<HDC>(dc);
  if (!hdc) return;
  RECT w = Win(row);
  HBRUSH brush = CreateSolidBrush(GetBkColor(hdc));
  FillRect(hdc, &w, brush);
  DeleteObject(brush);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, pen);
  const int y = (row.top + row.bottom) / 2;
  MoveToEx(hdc, row.left + 16, y, nullptr);
  LineTo(hdc, row.right - 8, y);
  SelectObject(hdc, old);
  DeleteObject(pen);
  if (text[0]) {
    // y is the name's baseline: drawn from its top, the name ran into the row below, whose own
    // drawing then hid it.
    const UINT align = SetTextAlign(hdc, TA_LEFT | TA_BASELINE);
    TextOutA(hdc, (row.left + row.right) / 2 - 17, row.bottom - 4, text, int(std::strlen(text)));
    SetTextAlign(hdc, align);
  }
}

int32_t TextWidth(void* dc, const char* text) {
  HDC hdc = static_cast<HDC>(dc);
  // Without a window to measure in (a click before any drawing), the host build's measure, so a
  // layout made then still places every word apart.
  if (!hdc) return 6 * int32_t(std::strlen(text));
  SIZE size{};
  GetTextExtentPoint32A(hdc, text, int(std::strlen(text)), &size);
  return size.cx;
}

}  // namespace aelib::platform
