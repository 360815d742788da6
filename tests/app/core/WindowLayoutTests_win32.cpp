// The timeline's and the composition window's layout as a new user meets it, in the real program
// under Wine on a 1024 x 768 desktop of its own, with real input (SendInput). Screenshots go to
// window-layout-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

namespace {

using namespace effectsession;

constexpr char kDesktopName[] = "VistrelWindowLayout";
constexpr char kDesktopSize[] = "1024x768";

void Shot(HWND window, const std::string& name) {
  RECT r{}, shown{};
  GetWindowRect(window, &r);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&shown, &r, &screen);
  WaitForWindowToShow(window);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/window-layout-" + name + ".png", shown))
      << name;
}

class WindowLayout : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!mSession.vistrel.ok || mSession.vistrel.WaitForExit(0) != STILL_ACTIVE) return;
    for (int i = 0; i < 3 && VisibleMenus() > 0; ++i) Chord({VK_ESCAPE});
    QuitAnsweringNo(mSession.vistrel, mSession.frame, 3);
  }
  void Start(const std::string& folder) {
    WorkFolderName() = folder;
    DeleteFileA((WorkFolder() + "\\Vistrel.exe").c_str());
    MakeWorkFolder({"levels"});
    ASSERT_TRUE(WriteRedProject("layout.cpj"));
    mSession.Start("layout.cpj", 0xFF0000u);
  }
  RedSession mSession;
};

// ---- the composition window maximized

// The screen box where the composition window shows its picture: its client less the scroll bars
// (their edges) and the bar under the horizontal one.
RECT PictureArea(HWND comp) {
  RECT area{};
  GetClientRect(comp, &area);
  MapWindowPoints(comp, nullptr, reinterpret_cast<POINT*>(&area), 2);
  for (HWND bar : VisibleChildren(comp, "ScrollBar")) {
    RECT r{};
    GetWindowRect(bar, &r);
    if (r.bottom - r.top > r.right - r.left)
      area.right = std::min(area.right, r.left);
    else
      area.bottom = std::min(area.bottom, r.top);
  }
  return area;
}

// What of the picture area is neither the canvas around the picture nor the picture itself
// (the composition, `size` at `centre`, a pixel of its frame included): "" when nothing.
std::string StrayPixels(const RECT& area, POINT centre, SIZE size) {
  const std::vector<uint32_t> pixels = ReadScreenPixels(area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (pixels.empty()) return "no picture area";
  const uint32_t canvas = pixels.front();
  const RECT picture{centre.x - size.cx / 2 - 2, centre.y - size.cy / 2 - 2,
                     centre.x + size.cx / 2 + 2, centre.y + size.cy / 2 + 2};
  int stray = 0;
  POINT first{};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const POINT at{area.left + x, area.top + y};
      if (PtInRect(&picture, at) || pixels[size_t(y) * size_t(width) + size_t(x)] == canvas)
        continue;
      if (stray++ == 0) first = at;
    }
  if (stray == 0) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%d pixels, the first at %ld, %ld", stray, first.x, first.y);
  return text;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Maximized, the window draws itself whole at its new size: one picture, in the middle of the
// area the scroll bars leave, nothing of the old size's picture or bar left over; restored, the
// same in its old place.
TEST_F(WindowLayout, AMaximizedCompositionWindowShowsOnePictureCentredAndItsBarAtTheBottom) {
  Start("window-layout-maximize");
  if (HasFatalFailure()) return;
  const SIZE composition{200, 150};
  const auto check = [&](const char* when) {
    const RECT area = PictureArea(mSession.comp);
    const RECT red = mSession.BoxOf(0xFF0000u);
    EXPECT_EQ(red.right - red.left, 80) << when << ": one red layer, 80 wide";
    EXPECT_EQ(red.bottom - red.top, 60) << when;
    const POINT middle = Middle(area), shown = Middle(red);
    EXPECT_LE(std::abs(shown.x - middle.x), 1) << when << ": the picture's middle";
    EXPECT_LE(std::abs(shown.y - middle.y), 1) << when << ": the picture's middle";
    EXPECT_EQ(StrayPixels(area, shown, composition), "") << when;
    // The bar: under the picture area, across the client's bottom.
    RECT client{};
    GetClientRect(mSession.comp, &client);
    MapWindowPoints(mSession.comp, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (HWND field : VisibleChildren(mSession.comp, "Static")) {
      RECT r{};
      GetWindowRect(field, &r);
      EXPECT_GE(r.top, area.bottom) << when << ": the bar's frame number under the picture";
      EXPECT_LE(r.bottom, client.bottom) << when;
    }
  };
  check("before");
  Shot(mSession.frame, "comp-before");
  RECT before{};
  GetWindowRect(mSession.comp, &before);

  // A double click on the title maximizes the window, as its box does.
  DoubleClick(before.left + 60, before.top + 10);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(mSession.comp) != FALSE; }, 5000))
      << "a double click on the title did not maximize the window";
  WaitForProgramIdle(mSession.vistrel, 5000);
  WaitForSettledScreen(PictureArea(mSession.comp));
  Shot(mSession.frame, "comp-maximized");
  check("maximized");

  // Its restore box, the middle of the three at the menu bar's right end, restores it.
  RECT frame{};
  GetWindowRect(mSession.frame, &frame);
  POINT menuBar{0, 0};
  ClientToScreen(mSession.frame, &menuBar);
  ClickAt(POINT{frame.right - 29, menuBar.y - 10});
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(mSession.comp) == FALSE; }, 5000))
      << "the restore box did not restore the window";
  WaitForProgramIdle(mSession.vistrel, 5000);
  WaitForSettledScreen(PictureArea(mSession.comp));
  Shot(mSession.frame, "comp-restored");
  RECT after{};
  GetWindowRect(mSession.comp, &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << "restored to where it was";
  check("restored");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
