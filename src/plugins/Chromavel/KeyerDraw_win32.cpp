// The tools window's drawing through GDI on the event's device context, and HTML Help, which is
// loaded when help is first asked for ("hhctrl.ocx"), so the plug-in needs no import library.
#include <windows.h>

#include "plugins/Chromavel/KeyerDraw.h"

namespace chromavel::draw {

namespace {

HDC Dc(void* dc) { return static_cast<HDC>(dc); }
HPEN gErasingPen = nullptr;

using HtmlHelpA = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
constexpr UINT kHelpDisplayToc = 0x0001, kHelpInitialize = 0x001C, kHelpUninitialize = 0x001D;

HtmlHelpA HelpEntry() {
  static HtmlHelpA entry = [] {
    HMODULE module = LoadLibraryA("hhctrl.ocx");
    return module ? reinterpret_cast<HtmlHelpA>(
                        reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")))
                  : nullptr;
  }();
  return entry;
}

}  // namespace

uint32_t ButtonFaceColour() { return uint32_t(GetSysColor(COLOR_BTNFACE)); }

void Fill(void* dc, const PF_Rect& r, uint32_t colour) {
  if (!dc || r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH brush = CreateSolidBrush(COLORREF(colour));
  HGDIOBJ old = SelectObject(Dc(dc), brush);
  Rectangle(Dc(dc), r.left, r.top, r.right, r.bottom);
  // The edge in the colour too, whatever pen drew the rectangle.
  for (int x = r.left; x < r.right; ++x) {
    SetPixel(Dc(dc), x, r.top, COLORREF(colour));
    SetPixel(Dc(dc), x, r.bottom - 1, COLORREF(colour));
  }
  for (int y = r.top; y < r.bottom; ++y) {
    SetPixel(Dc(dc), r.left, y, COLORREF(colour));
    SetPixel(Dc(dc), r.right - 1, y, COLORREF(colour));
  }
  SelectObject(Dc(dc), old);
  DeleteObject(brush);
}

// The point is the start of the baseline, on the panel's colour. This host hands its device
// contexts over with top alignment and a white text background: both are set here around the
// text and put back, so the program's own drawing into the same context is left as it was.
void Text(void* dc, int32_t x, int32_t y, const char* text) {
  if (!dc) return;
  MoveToEx(Dc(dc), x, y, nullptr);
  HGDIOBJ old = SelectObject(Dc(dc), GetStockObject(ANSI_VAR_FONT));
  if (!old) return;
  const UINT align = SetTextAlign(Dc(dc), TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  const COLORREF back = SetBkColor(Dc(dc), GetSysColor(COLOR_BTNFACE));
  TextOutA(Dc(dc), x, y, text, int(lstrlenA(text)));
  SetBkColor(Dc(dc), back);
  if (align != GDI_ERROR) SetTextAlign(Dc(dc), align);
  SelectObject(Dc(dc), old);
}

void Image(void* dc, const PF_Rect& r, const uint32_t* words) {
  if (!dc || !words) return;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) SetPixel(Dc(dc), x, y, COLORREF(*words++));
}

void MoveTo(void* dc, int32_t x, int32_t y) {
  if (dc) MoveToEx(Dc(dc), x, y, nullptr);
}
void LineTo(void* dc, int32_t x, int32_t y) {
  if (dc) ::LineTo(Dc(dc), x, y);
}

void Invert(void* dc, const PF_Rect& r) {
  if (!dc) return;
  RECT rc{r.left, r.top, r.right, r.bottom};
  InvertRect(Dc(dc), &rc);
}

void MarkerPen(void* dc, bool erase) {
  if (!dc) return;
  if (erase) {
    if (!gErasingPen) gErasingPen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNFACE));
    SelectObject(Dc(dc), gErasingPen);
  } else {
    SelectObject(Dc(dc), GetStockObject(BLACK_PEN));
    if (gErasingPen) DeleteObject(gErasingPen);
    gErasingPen = nullptr;
  }
}

void HelpInitialize(void*, uint32_t* cookie) {
  DWORD_PTR value = 0;
  if (HtmlHelpA entry = HelpEntry()) entry(nullptr, nullptr, kHelpInitialize, DWORD_PTR(&value));
  *cookie = uint32_t(value);
}

void HelpShowContents(void* window, const char* path) {
  if (HtmlHelpA entry = HelpEntry()) entry(static_cast<HWND>(window), path, kHelpDisplayToc, 0);
}

void HelpUninitialize(void*, uint32_t cookie) {
  if (HtmlHelpA entry = HelpEntry()) entry(nullptr, nullptr, kHelpUninitialize, DWORD_PTR(cookie));
}

}  // namespace chromavel::draw
