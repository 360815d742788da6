// The gradient control in Win32: the module's folder, the presets folder's listing, the colour
// and save dialogs, the screen eyedropper, and the control drawn with GDI into an off-screen
// bitmap that is then copied to the event's device context.
#include "plugins/HuegradeControl/HuegradePlatform.h"

#include "plugins/AELib/GlobalMgr.h"
#include "plugins/HuegradeControl/HuegradeControl.h"

#include <windows.h>
// The dialogs' header needs windows.h first.
#include <commdlg.h>

#include <cstring>
#include <string>

namespace aelib::huegrade_platform {

namespace {
constexpr const char* kUnit = "HuegradeControl/HuegradeControl";

COLORREF Ref(PF_Pixel p) { return RGB(p.red, p.green, p.blue); }

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF c) {
  RECT r{left, top, right, bottom};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void FrameBox(HDC dc, int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// White and light grey squares of 3 x 3, every other one, rows shifted by 3.
COLORREF Checker(int x, int y) {
  return ((x / 3 + y / 3) & 1) ? RGB(0xCC, 0xCC, 0xCC) : RGB(255, 255, 255);
}

// c over the checkerboard by its alpha: v = bg (255 - a) + c a + 128, (v + v / 256) / 256.
COLORREF Over(COLORREF bg, PF_Pixel c) {
  auto mix = [&](int b, int v) {
    const int t = b * (255 - c.alpha) + v * c.alpha + 128;
    return (t + t / 256) / 256;
  };
  return RGB(mix(GetRValue(bg), c.red), mix(GetGValue(bg), c.green), mix(GetBValue(bg), c.blue));
}

// A key marker: a small triangle under the bar pointing at x, filled black when selected.
void Marker(HDC dc, int x, int y, bool selected, PF_Pixel colour) {
  POINT tri[3] = {{x, y}, {x - 4, y + 5}, {x + 4, y + 5}};
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH));
  Polygon(dc, tri, 3);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  FillBox(dc, x - 2, y + 6, x + 3, y + 11, Ref(colour));
}
}  // namespace

bool ModuleFolder(char* path, size_t capacity) {
  char full[MAX_PATH] = "";
  const DWORD n =
      GetModuleFileNameA(static_cast<HMODULE>(OwnModuleHandle()), full, DWORD(sizeof full));
  if (n == 0 || n >= sizeof full) return false;
  char* cut = std::strrchr(full, '\\');
  if (!cut) return false;
  cut[1] = 0;
  FrameworkAssert(std::strlen(full) < capacity, __LINE__, kUnit);
  std::strcpy(path, full);
  return true;
}

bool ListFolder(const char* folder, void (*fn)(void*, const char*), void* context) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((std::string(folder) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) fn(context, data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

bool MoveOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void WarningBox(const char* text, const char* title) {
  MessageBoxA(static_cast<HWND>(DialogParentWindow()), text, title, MB_OK | MB_ICONWARNING);
}

bool ChooseColour(void* owner, PF_Pixel& colour, CustomColors& custom) {
  const COLORREF initial = Ref(colour);
  custom.SetColor(initial);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = static_cast<HWND>(owner);
  cc.rgbResult = initial;
  COLORREF colours[16];
  for (int k = 0; k < 16; ++k) colours[k] = custom.colours[k];
  cc.lpCustColors = colours;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  const bool ok = ChooseColorA(&cc) != FALSE;
  for (int k = 0; k < 16; ++k) custom.colours[k] = colours[k];
  if (!ok) return false;
  colour.red = GetRValue(cc.rgbResult);
  colour.green = GetGValue(cc.rgbResult);
  colour.blue = GetBValue(cc.rgbResult);
  return true;
}

bool AskSavePath(void* owner, const char* folder, const char* name, char* path, size_t capacity,
                 char* fileName, size_t nameCapacity) {
  char chosen[MAX_PATH] = "";
  std::strncpy(chosen, name, sizeof chosen - 1);
  char title[MAX_PATH] = "";
  OPENFILENAMEA of{};
  of.lStructSize = sizeof of;
  of.hwndOwner = static_cast<HWND>(owner);
  of.lpstrFile = chosen;
  of.nMaxFile = sizeof chosen;
  of.lpstrFileTitle = title;
  of.nMaxFileTitle = sizeof title;
  of.lpstrInitialDir = folder;
  of.Flags = OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&of)) return false;
  if (std::strlen(chosen) >= capacity || std::strlen(title) >= nameCapacity) return false;
  std::strcpy(path, chosen);
  std::strcpy(fileName, title);
  return true;
}

bool PickScreenPixel(void* dc, const PF_Rect& swatch, PF_Pixel& picked) {
  HWND window = dc ? WindowFromDC(static_cast<HDC>(dc)) : nullptr;
  if (window) SetCapture(window);
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_CROSS));
  HDC screen = GetDC(nullptr);
  while (GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0) Sleep(10);
  GetAsyncKeyState(VK_ESCAPE);
  bool accepted = false;
  POINT last{-1, -1};
  for (;;) {
    if (GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0) {
      accepted = true;
      break;
    }
    if (GetAsyncKeyState(VK_ESCAPE) & 1) break;
    POINT p;
    GetCursorPos(&p);
    if (p.x != last.x || p.y != last.y) {
      last = p;
      const COLORREF c = GetPixel(screen, p.x, p.y);
      picked = PF_Pixel{255, GetRValue(c), GetGValue(c), GetBValue(c)};
      if (dc)
        FillBox(static_cast<HDC>(dc), swatch.left, swatch.top, swatch.right, swatch.bottom, c);
    }
    Sleep(10);
  }
  while (GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0) Sleep(10);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  ReleaseDC(nullptr, screen);
  if (window) ReleaseCapture();
  SetCursor(old);
  return accepted;
}

namespace {

// The font the labels were drawn in before, and the one made for them (deleted on restore).
struct LabelFont {
  HGDIOBJ previous;
  HFONT made;
};

HFONT CreateLabelFont() {
  for (const char* face : {"ADMUI3Sm", "Ariel"})
    if (HFONT font = CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face))
      return font;
  FrameworkAssert(false, __LINE__, kUnit);
  return nullptr;
}

}  // namespace

void* SelectLabelFont(void* dcv) {
  HDC dc = static_cast<HDC>(dcv);
  if (!dc) return nullptr;
  TEXTMETRICA metrics{};
  const bool small = GetTextMetricsA(dc, &metrics) && metrics.tmHeight <= 12;
  HFONT made = small ? nullptr : CreateLabelFont();
  HGDIOBJ font = small ? GetStockObject(ANSI_VAR_FONT) : made;
  return new LabelFont{SelectObject(dc, font), made};
}

void RestoreFont(void* dc, void* selected) {
  auto* label = static_cast<LabelFont*>(selected);
  if (!label) return;
  SelectObject(static_cast<HDC>(dc), label->previous);
  if (label->made) DeleteObject(label->made);
  delete label;
}

int32_t TextWidth(void* dc, const char* text) {
  if (!dc) return 24;
  SIZE size{};
  GetTextExtentPoint32A(static_cast<HDC>(dc), text, int(std::strlen(text)), &size);
  return size.cx;
}

bool DrawControl(void* dcv, HuegradeControl& c, const PF_Rect& f, const PF_Rect& save) {
  HDC dc = static_cast<HDC>(dcv);
  if (!dc) return false;
  RECT clip;
  const int region = GetClipBox(dc, &clip);
  if (region == NULLREGION || region == ERROR) return false;
  // This host's palette clips to its whole window, far wider than a row's control: what matters
  // is whether the clip reaches the frame at all.
  if (clip.right <= f.left || clip.left >= f.right || clip.bottom <= f.top || clip.top >= f.bottom)
    return false;
  const int w = f.right - 2 - f.left, h = f.bottom - 4 - f.top;
  if (w <= 0 || h <= 0) return false;
  HDC off = CreateCompatibleDC(dc);
  FrameworkAssert(off != nullptr, __LINE__, kUnit);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  FrameworkAssert(bitmap != nullptr, __LINE__, kUnit);
  HGDIOBJ oldBitmap = SelectObject(off, bitmap);
  const COLORREF background = GetBkColor(dc);
  // Drawn in the frame's coordinates, shifted by the frame's top-left.
  SetViewportOrgEx(off, -f.left, -f.top, nullptr);
  FillBox(off, f.left, f.top, f.right - 2, f.bottom - 4, background);
  FrameBox(off, f.left, f.top, f.right - 2, f.bottom - 4);

  const int bl = f.left + 6, bt = f.top + 2, br = f.right - 6, bb = f.top + 16;
  const int bw = br - bl;
  for (int i = 0; i < bw; ++i) {
    const PF_Pixel p = c.LutEntry(bw > 1 ? i * 255 / (bw - 1) : 0);
    for (int y = f.top + 3; y <= f.top + 14; ++y)
      SetPixelV(off, bl + i, y, Over(Checker(i, y - f.top - 3), p));
  }
  FrameBox(off, f.left + 5, bt, f.right - 5, bb);

  const int32_t selected = c.Selected();
  for (int n = 0; n < HuegradeControl::kKeys; ++n) {
    GradientKey k;
    if (!c.GetSortedKey(n, k)) break;
    if (k.id == selected) continue;
    const int x = int((bw - 1) * k.position + bl);
    Marker(off, x, k.keep ? bb : bb + 6, false, k.colour);
  }
  GradientKey sel;
  if (c.GetKeyBySlot(selected, sel)) {
    const int x = int((bw - 1) * sel.position + bl);
    Marker(off, x, sel.keep ? bb : bb + 6, true, sel.colour);
    // The key panel: swatch, eyedropper button, alpha bar and its marker.
    FrameBox(off, f.left + 5, f.top + 36, f.left + 27, f.top + 50);
    FillBox(off, f.left + 7, f.top + 38, f.left + 25, f.top + 48, Ref(sel.colour));
    FrameBox(off, f.left + 31, f.top + 36, f.left + 53, f.top + 50);
    HGDIOBJ pen = SelectObject(off, GetStockObject(BLACK_PEN));
    MoveToEx(off, f.left + 36, f.top + 46, nullptr);
    LineTo(off, f.left + 47, f.top + 39);
    SelectObject(off, pen);
    const int al = f.left + 58, ar = f.right - 6, at = f.top + 37, ab = f.top + 43;
    const int k = ar - al;
    for (int i = 0; i < k; ++i) {
      PF_Pixel p = sel.colour;
      p.alpha = uint8_t(k > 1 ? i * 255 / (k - 1) : 255);
      for (int y = at; y < ab; ++y) SetPixelV(off, al + i, y, Over(Checker(i, y - at), p));
    }
    FrameBox(off, f.left + 57, f.top + 36, f.right - 5, f.top + 44);
    const int hh = (k - 1) * sel.colour.alpha + 128;
    const int ax = al + (hh + hh / 256) / 256;
    POINT tri[3] = {{ax, f.top + 44}, {ax - 2, f.top + 47}, {ax + 2, f.top + 47}};
    HGDIOBJ brush = SelectObject(off, GetStockObject(BLACK_BRUSH));
    Polygon(off, tri, 3);
    SelectObject(off, brush);
  }
  // The "Save" link with its dotted underline.
  const int mode = SetBkMode(off, TRANSPARENT);
  SelectObject(off, GetCurrentObject(dc, OBJ_FONT));
  TextOutA(off, f.left + 25, f.top + 50, "Save", 4);
  SetBkMode(off, mode);
  for (int x = f.left + 24; x < save.right; x += 2) SetPixelV(off, x, f.top + 62, RGB(0, 0, 0));

  SetViewportOrgEx(off, 0, 0, nullptr);
  BitBlt(dc, f.left, f.top, w, h, off, 0, 0, SRCCOPY);
  SelectObject(off, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(off);
  return true;
}

}  // namespace aelib::huegrade_platform
