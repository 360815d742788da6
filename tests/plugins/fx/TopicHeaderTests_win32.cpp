// A topic row's header as GDI draws it in the effect controls: its line across the row's middle
// and its name, both inside the row (the row below draws over anything past it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "plugins/AELib/UIDraw.h"

namespace {

TEST(TopicHeader, TheLineAndTheNameStayInsideTheRow) {
  constexpr int kW = 240, kH = 48;
  constexpr PF_Rect kRow{10, 0, 26, kW};  // top, left, bottom, right: a 16-pixel title row
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kW;
  info.bmiHeader.biHeight = -kH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT all{0, 0, kW, kH};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkColor(dc, RGB(255, 255, 255));
  const UINT align = GetTextAlign(dc);
  aelib::platform::TopicHeader(dc, kRow, " Original Colors ");
  GdiFlush();
  EXPECT_EQ(GetTextAlign(dc), align) << "the context's text alignment is given back";
  const auto* pixels = static_cast<const uint32_t*>(bits);
  int inside = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if ((pixels[y * kW + x] & 0xFFFFFF) == 0xFFFFFF) continue;
      (y >= kRow.top && y < kRow.bottom ? inside : outside) += 1;
    }
  // The name's ink beside the line's: the name's middle column band above the line.
  int name = 0;
  for (int y = kRow.top; y < (kRow.top + kRow.bottom) / 2 - 1; ++y)
    for (int x = kW / 2 - 17; x < kW - 8; ++x) name += (pixels[y * kW + x] & 0xFFFFFF) != 0xFFFFFF;
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_GT(inside, 200) << "no line or name drawn";
  EXPECT_GT(name, 20) << "the name shows little above the line";
  EXPECT_EQ(outside, 0) << "drawn past the row";
}

}  // namespace
