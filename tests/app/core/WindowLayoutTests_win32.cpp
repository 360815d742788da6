// The timeline's and the composition window's layout as a new user meets it, in the real program
// under Wine on a 1024 x 768 desktop of its own, with real input (SendInput). Screenshots go to
// window-layout-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "timeline/TimelineStrip.h"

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

// ---- the timeline's time column

// The first client x on row `y` of the colour; -1 when none.
int ColourX(HWND timeline, int y, COLORREF colour) {
  RECT c{};
  GetClientRect(timeline, &c);
  POINT from{0, y};
  ClientToScreen(timeline, &from);
  const std::vector<uint32_t> pixels =
      ReadScreenPixels(RECT{from.x, from.y, from.x + c.right, from.y + 1});
  const uint32_t want = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 |
                        uint32_t(GetBValue(colour));
  for (size_t x = 0; x < pixels.size(); ++x)
    if ((pixels[x] & 0xFFFFFF) == want) return int(x);
  return -1;
}

// The middle of the ruler's thumb, its label's red ink.
int ThumbMiddle(HWND timeline) {
  RECT c{};
  GetClientRect(timeline, &c);
  POINT from{0, 0};
  ClientToScreen(timeline, &from);
  const std::vector<uint32_t> pixels =
      ReadScreenPixels(RECT{from.x, from.y, from.x + c.right, from.y + 16});
  const uint32_t want = uint32_t(GetRValue(TimelineWindow::kTimeLineColor)) << 16 |
                        uint32_t(GetGValue(TimelineWindow::kTimeLineColor)) << 8 |
                        uint32_t(GetBValue(TimelineWindow::kTimeLineColor));
  int least = INT_MAX, most = -1;
  for (size_t i = 0; i < pixels.size(); ++i)
    if ((pixels[i] & 0xFFFFFF) == want) {
      least = std::min(least, int(i % size_t(c.right)));
      most = std::max(most, int(i % size_t(c.right)));
    }
  return most < 0 ? -1 : (least + most + 1) / 2;
}

// The divider between the names and the time column, on the rows' empty part at `y`.
int DividerX(HWND timeline, int y) { return ColourX(timeline, y, RGB(150, 150, 150)); }

// The window's box in the frame's client.
RECT InClient(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A new timeline shows the names and switches only, Expand/Contract View bringing the time
// column; widened first to the frame's edge, Expand keeps the window inside the frame, the names
// column giving back what it took; the divider between the names and the time column drags
// either way, the time column's ruler and rows following, as far as both keep room.
TEST_F(WindowLayout, TheTimelineExpandsWithinTheFrameAndItsDividerDrags) {
  WorkFolderName() = "window-layout-timeline";
  DeleteFileA((WorkFolder() + "\\Vistrel.exe").c_str());
  MakeWorkFolder({"levels"});
  ASSERT_TRUE(WriteRedProject("layout.cpj"));
  mSession.Open("layout.cpj", false);
  if (HasFatalFailure()) return;
  const HWND timeline = mSession.timeline;
  constexpr int kContracted =
      CLayerTimelineTable::kOutlineWidth + CLayerTimelineTable::kNavigatorWidth;
  // Contracted, at its first size: the names column takes the window's width.
  EXPECT_EQ(TimelineDividerX(timeline), -1) << "a new timeline opens contracted";
  RECT first{};
  GetClientRect(timeline, &first);
  EXPECT_EQ(first.right, 400) << "the first width";
  EXPECT_EQ(first.bottom, 288) << "the first height";
  SendMessageA(mSession.client, WM_MDIACTIVATE, WPARAM(timeline), 0);
  WaitForWindowToTake(timeline);
  Shot(mSession.frame, "timeline-opened");

  // Its right edge dragged to the frame's right edge: the names column takes the width.
  RECT client{};
  GetClientRect(mSession.client, &client);
  RECT r{};
  GetWindowRect(timeline, &r);
  POINT clientRight{client.right - 3, 0};
  ClientToScreen(mSession.client, &clientRight);
  DragAt(POINT{r.right - 2, (r.top + r.bottom) / 2}, POINT{clientRight.x, (r.top + r.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return TimelineClientWidth(timeline) > kContracted + 300; }, 5000))
      << "the timeline's edge did not drag: " << TimelineClientWidth(timeline);
  WaitForProgramIdle(mSession.vistrel, 5000);
  Shot(mSession.frame, "timeline-widened");

  // Expand: within the frame, the names back at their first width, the time column the rest.
  ClickAt(ScreenPointOf(timeline, TimelineExpandButton(timeline)));
  const int rowsY = TimelineWindow::kRulerHeight + CLayerItem::kRowHeight + 20;
  ASSERT_TRUE(WaitUntil([&] { return DividerX(timeline, rowsY) >= 0; }, 5000))
      << "Expand showed no time column";
  WaitForProgramIdle(mSession.vistrel, 5000);
  Shot(mSession.frame, "timeline-expanded");
  const RECT placed = InClient(timeline);
  EXPECT_GE(placed.left, 0);
  EXPECT_LE(placed.right, client.right) << "the expanded timeline passes the frame's edge";
  EXPECT_EQ(DividerX(timeline, rowsY), CLayerTimelineTable::kOutlineWidth - 1);
  EXPECT_GE(TimelineClientWidth(timeline) - kContracted, 300) << "the time column's width";

  // The divider dragged right, then far left: the names column wider, then as narrow as it goes.
  const auto dragDivider = [&](int by) {
    const int from = DividerX(timeline, rowsY);
    DragAt(ScreenPointOf(timeline, POINT{from, rowsY}),
           ScreenPointOf(timeline, POINT{from + by, rowsY}));
    WaitUntil([&] { return DividerX(timeline, rowsY) != from; }, 5000);
    WaitForProgramIdle(mSession.vistrel, 5000);
    return DividerX(timeline, rowsY);
  };
  const int line = ColourX(timeline, rowsY, TimelineWindow::kTimeLineColor);
  EXPECT_EQ(line, CLayerTimelineTable::kOutlineWidth + CLayerTimelineTable::kNavigatorWidth + 5)
      << "the current time's line at the time column's first frame";
  EXPECT_EQ(ThumbMiddle(timeline), line) << "the ruler's thumb over it";
  EXPECT_EQ(dragDivider(120), CLayerTimelineTable::kOutlineWidth - 1 + 120);
  EXPECT_EQ(ColourX(timeline, rowsY, TimelineWindow::kTimeLineColor), line + 120)
      << "the time column follows the divider";
  EXPECT_EQ(ThumbMiddle(timeline), line + 120) << "the ruler's thumb follows it";
  Shot(mSession.frame, "timeline-divider-right");
  EXPECT_EQ(dragDivider(-300), kLeastNamesWidth - 1) << "the names column's least width";
  Shot(mSession.frame, "timeline-divider-left");
  // The view options' button stays at the window's left edge and opens its menu.
  ClickAt(ScreenPointOf(timeline, POINT{11, 11}));
  EXPECT_TRUE(WaitUntil([] { return VisibleMenus() > 0; }, 3000)) << "no view options' menu";
  Chord({VK_ESCAPE});
  WaitUntil([] { return VisibleMenus() == 0; }, 3000);
  const RECT after = InClient(timeline);
  EXPECT_TRUE(EqualRect(&placed, &after)) << "the divider moves inside the window";
}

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
