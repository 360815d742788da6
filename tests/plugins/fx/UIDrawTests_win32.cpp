// The framework's custom UI drawing in real GDI: each routine draws into the event's device context
// (a 32-bit DIB here) where its rectangle says, and the popup button's menu returns the item a
// key chose.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/AELib/UIDraw.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace aelib;

namespace {

constexpr int kW = 64, kH = 48;
constexpr COLORREF kBack = RGB(200, 210, 220);

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kW;
    info.bmiHeader.biHeight = -kH;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap =
        CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < kW * kH; ++i) bits[i] = 0x00102030;
    SetBkColor(dc, kBack);
    Module().event_dc = dc;
  }
  void TearDown() override {
    Module().event_dc = nullptr;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    GdiFlush();
    return bits[y * kW + x] & 0xFFFFFF;
  }
  int CountOf(uint32_t rgb, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) == rgb;
    return n;
  }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

constexpr uint32_t kStart = 0x102030, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint32_t kBackRgb = 0xC8D2DC;

TEST_F(Canvas, RectanglesInvertEraseAndFrameTheirOwnPixelsOnly) {
  InvertMacRect(PF_Rect{2, 4, 6, 10});  // top, left, bottom, right
  EXPECT_EQ(At(4, 2), (~kStart) & 0xFFFFFF);
  EXPECT_EQ(At(9, 5), (~kStart) & 0xFFFFFF);
  EXPECT_EQ(At(10, 5), kStart) << "right edge outside";
  EXPECT_EQ(At(4, 6), kStart) << "bottom edge outside";

  EraseMacRect(PF_Rect{10, 0, 20, 8});
  EXPECT_EQ(CountOf(kBackRgb, 0, 10, 8, 20), 80);
  EXPECT_EQ(At(8, 10), kStart);

  FrameMacRect(PF_Rect{20, 20, 30, 40});
  EXPECT_EQ(CountOf(kBlack, 20, 20, 40, 30), 2 * 20 + 2 * 8);
  EXPECT_EQ(At(25, 25), kStart) << "a frame leaves its inside";
}

TEST_F(Canvas, LinesCirclesAndTheDottedPenDrawWhereTheirPointsSay) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToPoint(0, 40);
  LineToPoint(30, 40);
  EXPECT_EQ(CountOf(kWhite, 0, 40, kW, 41), 30) << "the end point is not drawn";

  SetDottedPen(true);
  MoveToPoint(0, 44);
  LineToPoint(40, 44);
  SetDottedPen(false);
  const int dots = CountOf(kWhite, 0, 44, kW, 45);
  EXPECT_GT(dots, 8);
  EXPECT_LT(dots, 32) << "dotted: gaps between the dots";
  EXPECT_EQ(CountOf(kStart, 0, 44, 40, 45), 40 - dots) << "the gaps keep what was there";
  SelectObject(dc, pen);

  DrawFilledCircle(PF_Rect{0, 40, 16, 56});
  EXPECT_EQ(At(48, 8), kWhite) << "the middle";
  EXPECT_EQ(At(40, 0), kStart) << "the corner outside the circle";
  DrawHollowCircle(PF_Rect{20, 44, 36, 60});
  EXPECT_EQ(At(52, 28), kStart) << "a hollow circle leaves its middle";
  EXPECT_GT(CountOf(kWhite, 44, 20, 60, 36), 30);
}

TEST_F(Canvas, TheTopicHeaderErasesItsRowAndDrawsItsRuleAcrossTheMiddle) {
  PF_EventExtra extra{};
  extra.effect_win.current_frame = PF_Rect{0, 0, 16, kW};
  void* before = Module().extra;
  Module().extra = &extra;
  PF_ParamDef def{};
  DrawTopicHeader(def);  // no name: the rule alone
  Module().extra = before;
  EXPECT_EQ(At(2, 2), kBackRgb);
  // A 2-pixel rule from x 16 to 56 (GDI's round ends add a pixel or so at each).
  EXPECT_GE(CountOf(kBlack, 16, 7, kW - 8, 9), 2 * (kW - 8 - 16) - 2);
  EXPECT_EQ(At(8, 8), kBackRgb);
  EXPECT_EQ(At(kW - 4, 8), kBackRgb);
  EXPECT_EQ(At(3, 20), kStart) << "below the row";
}

TEST_F(Canvas, ThePopupButtonLaysItsButtonRightOfItsLabel) {
  AEPopupMenu popup;
  SetPString(popup.label, "Set:");
  SetPString(popup.current, "One");
  popup.area = PF_Rect{4, 2, 20, 62};
  popup.Draw();
  SIZE label{};
  GetTextExtentPoint32A(dc, "Set:", 4, &label);
  EXPECT_EQ(popup.label_width, label.cx + 3);
  EXPECT_EQ(popup.button.left, 2 + label.cx + 2);
  EXPECT_EQ(popup.button.top, 5);
  EXPECT_EQ(popup.button.right, 62) << "the rest of the area, cut at its right";
  EXPECT_EQ(At(popup.button.left, 10), kBlack) << "the button's frame";
  EXPECT_EQ(At(popup.button.left + 1, popup.button.top + 1), kWhite) << "its light edge";
}

// The menu is the platform's: its window appears, a key moves to the second item and Return
// chooses it, which the popup takes as its current item.
TEST(PopupMenu, TrackReturnsTheItemAKeyChoseAndKeepsIt) {
  HWND owner = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 100,
                               200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SetForegroundWindow(owner);
  std::atomic<bool> done{false};
  std::thread keys([&] {
    for (int i = 0; i < 1000 && !done; ++i) {
      HWND menu = FindWindowA("#32768", nullptr);
      if (menu && IsWindowVisible(menu)) {
        for (WORD key : {WORD(VK_DOWN), WORD(VK_DOWN), WORD(VK_RETURN)}) {
          PostMessageA(menu, WM_KEYDOWN, key, 0);
          PostMessageA(menu, WM_KEYUP, key, 0xC0000000);
        }
        return;
      }
      Sleep(10);  // polling for the menu's window, which only the platform makes
    }
  });
  AEPopupMenu popup;
  popup.owner = owner;
  PString items[3] = {};
  SetPString(items[0], "First");
  SetPString(items[1], "Second");
  const int32_t chosen = popup.Track(items);
  done = true;
  keys.join();
  DestroyWindow(owner);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(std::memcmp(popup.current, items[1], 8), 0);
}

}  // namespace
