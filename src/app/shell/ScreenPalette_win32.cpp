/*
 * Gives a window a colour palette on screens of 8 bits per pixel or less. The palette is built
 * from the application's colour table at first need and kept in a global for later calls; deeper
 * screens get none.
 */
#include <windows.h>

#include <vector>

#include "app/shell/ScreenPalette.h"

namespace {

HPALETTE gScreenPalette = nullptr;

HPALETTE MakeScreenPalette() {
  CTabHandle table = GetScreenPaletteTable();
  const std::vector<ScreenPaletteColor> colors = ScreenPaletteColors(table);
  DisposeCTable(table);
  if (colors.empty()) return nullptr;
  // LOGPALETTE already contains one entry, so 256 colours get room for 257; palNumEntries carries
  // the true count.
  std::vector<BYTE> bytes(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = WORD(colors.size());
  for (size_t i = 0; i < colors.size(); ++i)
    logical->palPalEntry[i] = PALETTEENTRY{colors[i].red, colors[i].green, colors[i].blue, 0};
  return CreatePalette(logical);
}

}  // namespace

SInt16 GetScreenDepth() {
  HDC screen = GetDC(nullptr);
  // A screen with 4 planes of 1 bit each counts as 4.
  const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return SInt16(bits);
}

bool SetUpScreenPalette(void* window, bool background) {
  if (GetScreenDepth() > 8) return false;
  // A failed build leaves null here, so the next call tries again.
  if (gScreenPalette == nullptr) gScreenPalette = MakeScreenPalette();
  HWND hwnd = static_cast<HWND>(window);
  if (gScreenPalette != nullptr && hwnd != nullptr) {
    HDC dc = GetDC(hwnd);
    SelectPalette(dc, gScreenPalette, background ? TRUE : FALSE);
    RealizePalette(dc);
    ReleaseDC(hwnd, dc);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return true;
}
