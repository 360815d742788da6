// The palettes at a start, under Wine on a 1024 x 768 desktop of this test's own: a first start
// shows the standard palettes apart from each other, the next start shows the ones open at quit
// where they were left, and an open menu is drawn over the palettes.
// Input is real (SendInput). Screenshots go to palette-start-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelPaletteStart";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/palette-start")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// A fresh copy of the program with no preferences: its next start is a first start.
bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA(PreferencesBeside(Program()).c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

void Shot(const std::string& name) {
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/palette-start-" + name + ".png", screen))
      << name;
}

RECT RectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

std::string Describe(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld, %ld)-(%ld, %ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

// The window a click at that point would reach, taken to its top-level window.
HWND TopWindowAt(int x, int y) {
  HWND w = WindowFromPoint(POINT{x, y});
  return w != nullptr ? GetAncestor(w, GA_ROOT) : nullptr;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const char* const kPaletteTitles[] = {"Tools",        "Player",      "Info",           "Rotospline",
                                      "Tool Options", "Super Clone", "Motion Tracker", "Color"};
const char* const kStandardPalettes[] = {"Tools", "Player", "Tool Options", "Color"};

class PaletteStart : public ::testing::Test {
 protected:
  void StartVistrel() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "", WorkFolder().c_str(), StartPalettes::AsAUser);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    ASSERT_NE(WaitFor([this] { return FindChildTitled(Client(), "Untitled Project-"); }), nullptr);
    WaitForProgramIdle(mVistrel);
  }
  HWND Client() const { return FindChildOfClass(mFrame, "MDICLIENT"); }
  // File > Exit, with nothing to save; true once the program ended well.
  bool Quit() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
    mVistrel = Process{};
    return code == 0;
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) Chord({VK_ESCAPE});
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  HWND Palette(const char* title) { return FindWindowOf(mVistrel, "LFloaterClass", title); }
  // The palette once it is shown and seen: its caption not under another window.
  HWND ShownPalette(const char* title, DWORD timeoutMs = 10000) {
    return WaitFor(
        [&]() -> HWND {
          HWND w = FindVisibleWindowOf(mVistrel, "LFloaterClass", title);
          if (w == nullptr) return nullptr;
          const RECT r = RectOf(w);
          const int y = r.top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2;
          if (TopWindowAt((r.left + r.right) / 2, y) != w || TopWindowAt(r.left + 8, y) != w)
            return nullptr;
          // The window list can have it in front while the desktop still draws the frame's grey
          // workspace over it.
          HDC screen = GetDC(nullptr);
          const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
          const bool drawn = GetPixel(screen, (r.left + r.right) / 2, y) != workspace &&
                             GetPixel(screen, r.left + 6, (r.top + r.bottom) / 2) != workspace;
          ReleaseDC(nullptr, screen);
          return drawn ? w : nullptr;
        },
        timeoutMs);
  }
  // The n-th title of the frame's menu bar (from 0) as drawn: the runs of ink along the bar,
  // apart by more than a letter's gap (another process's menus cannot be asked for their items).
  RECT MenuBarTitle(int n) {
    POINT clientTop{0, 0};
    ClientToScreen(mFrame, &clientTop);
    const RECT frame = RectOf(mFrame);
    const int barHeight = GetSystemMetrics(SM_CYMENU);
    const RECT bar{clientTop.x, clientTop.y - barHeight + 2, frame.right - 8, clientTop.y - 2};
    const std::vector<unsigned> px = ScreenAreaPixels(bar);
    const int width = bar.right - bar.left, height = bar.bottom - bar.top;
    if (px.empty()) return RECT{};
    const unsigned ground = px[size_t(width) - 1] & 0xFFFFFF;
    auto inked = [&](int x) {
      for (int y = 0; y < height; ++y) {
        const unsigned v = px[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
        int d = 0;
        for (int shift : {0, 8, 16})
          d += std::abs(int((v >> shift) & 255) - int((ground >> shift) & 255));
        if (d > 150) return true;
      }
      return false;
    };
    int found = -1, start = -1, blank = 0;
    for (int x = 0; x <= width; ++x) {
      const bool ink = x < width && inked(x);
      if (ink) {
        if (start < 0) start = x;
        blank = 0;
      } else if (start >= 0 && ++blank > 5) {
        if (++found == n)
          return RECT{bar.left + start, bar.top, bar.left + x - blank + 1, bar.bottom};
        start = -1;
      }
    }
    return RECT{};
  }

  Process mVistrel;
  HWND mFrame = nullptr;
};

TEST_F(PaletteStart,
       AFirstStartShowsTheStandardPalettesApartAndTheNextThoseOpenAtQuitWhereTheyWere) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  for (const char* title : kStandardPalettes)
    ASSERT_NE(ShownPalette(title), nullptr) << title << " is not seen at the first start";
  Shot("first-start");
  for (const char* title : kPaletteTitles) {
    bool standard = false;
    for (const char* s : kStandardPalettes) standard = standard || std::string(s) == title;
    if (!standard) {
      EXPECT_FALSE(IsWindowVisible(Palette(title))) << title;
    }
  }
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  POINT menuBottom{0, 0};
  ClientToScreen(mFrame, &menuBottom);
  const size_t count = sizeof kStandardPalettes / sizeof kStandardPalettes[0];
  for (size_t i = 0; i < count; ++i) {
    const char* a = kStandardPalettes[i];
    const RECT r = RectOf(Palette(a));
    EXPECT_TRUE(r.left >= work.left && r.right <= work.right && r.bottom <= work.bottom &&
                r.top >= menuBottom.y)
        << a << " at " << Describe(r) << " is not inside the work area below the menu bar";
    for (size_t j = i + 1; j < count; ++j) {
      const char* b = kStandardPalettes[j];
      EXPECT_FALSE(Overlap(r, RectOf(Palette(b))))
          << a << " " << Describe(r) << " overlaps " << b << " " << Describe(RectOf(Palette(b)));
    }
  }

  // The Player closed by its close box, the Color palette dragged by its caption.
  HWND player = Palette("Player");
  const RECT p = RectOf(player);
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  Click(p.right - caption / 2 - 3, p.top + caption / 2 + 2);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(player); }))
      << "the Player's close box did not close it";
  HWND color = Palette("Color");
  const RECT before = RectOf(color);
  const POINT grip{(before.left + before.right) / 2, before.top + caption / 2 + 2};
  const POINT to{grip.x - 300, grip.y + 40};
  DragAt(grip, to);
  ASSERT_TRUE(WaitUntil([&] { return RectOf(color).left != before.left; }))
      << "the Color palette did not move";
  const RECT moved = RectOf(color), tools = RectOf(Palette("Tools")),
             options = RectOf(Palette("Tool Options"));
  Shot("before-quit");
  ASSERT_TRUE(Quit());

  StartVistrel();
  ASSERT_NE(ShownPalette("Color"), nullptr);
  ASSERT_NE(ShownPalette("Tools"), nullptr);
  ASSERT_NE(ShownPalette("Tool Options"), nullptr);
  Shot("next-start");
  EXPECT_FALSE(IsWindowVisible(Palette("Player"))) << "the Player closed at quit is shown again";
  EXPECT_EQ(Describe(RectOf(Palette("Color"))), Describe(moved));
  EXPECT_EQ(Describe(RectOf(Palette("Tools"))), Describe(tools));
  EXPECT_EQ(Describe(RectOf(Palette("Tool Options"))), Describe(options));

  // The palettes shown at the start leave the keys to the program: Tab hides them, and a second
  // Tab shows them again.
  Chord({VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(Palette("Tools")); }))
      << "Tab after the start did not hide the palettes";
  EXPECT_FALSE(IsWindowVisible(Palette("Color")));
  Chord({VK_TAB});
  EXPECT_NE(ShownPalette("Tools"), nullptr) << "a second Tab did not show the palettes";
}

// The Calculate menu opened by a click on the menu bar, after one on the Tools palette, drops over
// the palette at the left: its first item is the menu's, not the palette's, and the palette stays
// over the frame beside it.
TEST_F(PaletteStart, AnOpenMenuIsDrawnOverThePalettes) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND tools = ShownPalette("Tools");
  ASSERT_NE(tools, nullptr);
  // File, Edit, Calculate.
  const RECT item = MenuBarTitle(2);
  ASSERT_GT(item.right, item.left) << "no third title on the menu bar";
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);

  for (int round = 0; round < 2; ++round) {
    // As after a tool is picked: the palette clicked (its caption) before the menu bar is.
    const RECT palette = RectOf(tools);
    Click(palette.left + 20, palette.top + GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
    WaitForWindowToTake(mFrame);
    WaitForSettledScreen(screen);
    // The palette's picture where the menu will drop, then the menu opened over it.
    const std::vector<unsigned> closed = ScreenAreaPixels(screen);
    Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    HWND menu = WaitFor(FrontPopup, 5000);
    ASSERT_NE(menu, nullptr) << "the Calculate menu did not open";
    // The first item over the palette: the menu's first row below its top border, or the next
    // (a maximised frame's menu bar ends above the palette's top).
    const RECT shown = RectOf(menu);
    RECT first{shown.left + 3, shown.top + 3, shown.right - 3,
               shown.top + 3 + GetSystemMetrics(SM_CYMENUSIZE)};
    for (int row = 0; row < 3 && first.bottom <= RectOf(tools).top; ++row)
      OffsetRect(&first, 0, GetSystemMetrics(SM_CYMENUSIZE));
    // Things posted by the click (the palettes kept above the frame) have been handled.
    WaitForWindowToTake(mFrame);
    WaitForSettledScreen(RectOf(menu));
    if (round == 0) Shot("calculate-menu");
    ASSERT_TRUE(Overlap(first, RectOf(tools)))
        << "the first item " << Describe(first) << " is not over the Tools palette "
        << Describe(RectOf(tools)) << ": this test shows nothing";
    RECT shared{std::max(first.left, RectOf(tools).left), std::max(first.top, RectOf(tools).top),
                std::min(first.right, RectOf(tools).right), first.bottom};
    const POINT middle{(shared.left + shared.right) / 2, (shared.top + shared.bottom) / 2};
    char name[16] = {};
    GetClassNameA(WindowFromPoint(middle), name, sizeof name);
    EXPECT_STREQ(name, "#32768") << "what lies over the first item is not the menu";
    // The palette itself still over the frame beside the menu.
    const RECT t = RectOf(tools);
    ASSERT_LT(t.left + 8, first.left) << "no part of the Tools palette beside the menu";
    {
      const POINT beside{t.left + 6, (t.top + t.bottom) / 2};
      HDC dc = GetDC(nullptr);
      EXPECT_NE(GetPixel(dc, beside.x, beside.y), GetSysColor(COLOR_APPWORKSPACE))
          << "the Tools palette went under the frame when the menu opened";
      ReleaseDC(nullptr, dc);
      EXPECT_EQ(TopWindowAt(beside.x, beside.y), tools);
    }
    // On the screen: the item's own picture (the menu's colour and its text), not the palette's.
    const std::vector<unsigned> open = ScreenAreaPixels(screen);
    const int width = screen.right;
    auto rgb = [](COLORREF c) {
      return unsigned(GetRValue(c)) << 16 | unsigned(GetGValue(c)) << 8 | GetBValue(c);
    };
    int changed = 0, menuColoured = 0, total = 0;
    for (int y = shared.top; y < shared.bottom; ++y)
      for (int x = shared.left; x < shared.right; ++x) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const unsigned v = open[at] & 0xFFFFFF;
        ++total;
        if (v != (closed[at] & 0xFFFFFF)) ++changed;
        if (v == rgb(GetSysColor(COLOR_MENU)) || v == rgb(GetSysColor(COLOR_MENUTEXT)) ||
            v == rgb(GetSysColor(COLOR_GRAYTEXT)) || v == rgb(GetSysColor(COLOR_HIGHLIGHT)) ||
            v == rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)))
          ++menuColoured;
      }
    EXPECT_GT(changed, total / 4) << "the menu's first item shows the palette's picture";
    EXPECT_GT(menuColoured, total / 2) << "the menu's first item is not drawn in its colours";
    Chord({VK_ESCAPE});
    Chord({VK_ESCAPE});
    ASSERT_TRUE(WaitUntil([] { return FrontPopup() == nullptr; })) << "the menu stayed open";
    WaitForWindowToTake(mFrame);
    WaitForSettledScreen(screen);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
