// The main window's place across starts, under Wine on a 1024 x 768 desktop of this test's own:
// moved and sized by the mouse, it comes back there; maximised, it comes back maximised; a place
// left on a screen that is gone comes back onto this one. The Color palette's size at a first
// start and after a section is opened. Input is real (SendInput). Screenshots go to
// frame-place-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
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
constexpr char kDesktopName[] = "VistrelFramePlace";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(kShotFolder + "/frame-place"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) {
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/frame-place-" + name + ".png", screen))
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

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes the frame's record into the preferences file: part 'wspf' (version 1), record 10 six
// bytes from 20 + 54 (left, top, big-endian 16 bits; zoomed; visible), its width and height the
// 32-bit words at 80 and 84.
bool WriteFrameRecord(const std::string& path, int left, int top, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + got);
  static const unsigned char kPart[] = {'w', 's', 'p', 'f', 0, 0, 0, 0x50};
  bool found = false;
  for (size_t at = 0; !found && at + 88 <= bytes.size(); ++at) {
    if (std::memcmp(&bytes[at], kPart, sizeof kPart) != 0 || bytes[at + 19] != 1) continue;
    found = true;
    auto put16 = [&](size_t where, int v) {
      bytes[where] = UInt8(v >> 8);
      bytes[where + 1] = UInt8(v);
    };
    auto put32 = [&](size_t where, int v) {
      put16(where, v >> 16);
      put16(where + 2, v & 0xFFFF);
    };
    put16(at + 74, left);
    put16(at + 76, top);
    bytes[at + 78] = 0;  // not zoomed
    bytes[at + 79] = 1;
    put32(at + 80, width);
    put32(at + 84, height);
  }
  if (found) {
    std::fseek(file, 0, SEEK_SET);
    found = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return found;
}

class FramePlace : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA(PreferencesBeside(Program()).c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  }
  void TearDown() override {
    if (mVistrel != nullptr && mVistrel->ok && mVistrel->WaitForExit(0) == STILL_ACTIVE) {
      EXPECT_EQ(QuitAnsweringNo(*mVistrel, mFrame, 2), 0u);
    }
  }
  // The first start as every program test has it (no saved frame place); the later ones with the
  // preferences as the last quit wrote them.
  void Start(StartPalettes palettes) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    mVistrel = std::make_unique<Process>();
    StartProgram(*mVistrel, Program(), "", WorkFolder().c_str(), palettes);
    ASSERT_TRUE(mVistrel->ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    ASSERT_NE(WaitFor([this] {
                return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "Untitled Project-");
              }),
              nullptr);
    WaitForProgramIdle(*mVistrel);
  }
  void Quit() {
    ASSERT_EQ(QuitAnsweringNo(*mVistrel, mFrame, 2), 0u) << "the program did not quit";
  }
  // Waits for the window's rectangle to be `wanted`; false when it does not come.
  static bool FrameBecomesFor(HWND window, const RECT& wanted) {
    return WaitFor([&] { return SameRect(RectOf(window), wanted) ? window : nullptr; }, 5000) !=
           nullptr;
  }
  bool FrameBecomes(const RECT& wanted) { return FrameBecomesFor(mFrame, wanted); }

  std::unique_ptr<Process> mVistrel;
  HWND mFrame = nullptr;
};

TEST_F(FramePlace, AFrameMovedAndSizedComesBackThereAndAMaximisedOneMaximised) {
  Start(StartPalettes::Hidden);
  EXPECT_FALSE(IsZoomed(mFrame)) << "a test start holds no saved place and is not maximised";
  const RECT first = RectOf(mFrame);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int border = GetSystemMetrics(SM_CYFRAME);

  // Its bottom-right corner dragged up and left, then its caption dragged down and right.
  const POINT corner{first.right - border / 2 - 1, first.bottom - border / 2 - 1};
  DragAt(corner, POINT{corner.x - 400, corner.y - 300});
  ASSERT_NE(
      WaitFor([&] { return RectOf(mFrame).right < first.right - 300 ? mFrame : nullptr; }, 5000),
      nullptr)
      << "the corner drag left the frame at " << Describe(RectOf(mFrame));
  const RECT sized = RectOf(mFrame);
  const POINT grip{sized.left + 150, sized.top + border + caption / 2};
  DragAt(grip, POINT{grip.x + 180, grip.y + 120});
  ASSERT_NE(
      WaitFor([&] { return RectOf(mFrame).left > sized.left + 100 ? mFrame : nullptr; }, 5000),
      nullptr)
      << "the caption drag left the frame at " << Describe(RectOf(mFrame));
  const RECT moved = RectOf(mFrame);
  EXPECT_EQ(moved.right - moved.left, sized.right - sized.left) << "the move changed the size";
  Shot("1-moved");
  Quit();

  // The next start: where it was left, at its size.
  Start(StartPalettes::AsAUser);
  EXPECT_TRUE(FrameBecomes(moved))
      << "the frame came back at " << Describe(RectOf(mFrame)) << ", left at " << Describe(moved);
  EXPECT_FALSE(IsZoomed(mFrame));
  Shot("2-restarted");

  // Maximised by a double click on its caption, it starts maximised.
  const RECT back = RectOf(mFrame);
  DoubleClick(back.left + 150, back.top + border + caption / 2);
  ASSERT_NE(WaitFor([&] { return IsZoomed(mFrame) ? mFrame : nullptr; }, 5000), nullptr)
      << "the double click did not maximise the frame";
  Quit();
  Start(StartPalettes::AsAUser);
  EXPECT_NE(WaitFor([&] { return IsZoomed(mFrame) ? mFrame : nullptr; }, 5000), nullptr)
      << "the frame maximised at quit starts at " << Describe(RectOf(mFrame));
  Shot("3-maximised");
  Quit();
}

// A place saved on a screen that is not there now (far right and below this desktop): the frame
// comes back whole on this screen at its size, its caption within reach.
TEST_F(FramePlace, AFrameSavedOffEveryScreenComesBackOnThisOne) {
  Start(StartPalettes::Hidden);
  Quit();
  ASSERT_TRUE(WriteFrameRecord(PreferencesBeside(Program()), 3000, 2500, 600, 400))
      << "no window states in the preferences written at quit";
  Start(StartPalettes::AsAUser);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const RECT r = RectOf(mFrame);
  EXPECT_EQ(r.right - r.left, 600) << Describe(r);
  EXPECT_EQ(r.bottom - r.top, 400) << Describe(r);
  EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right &&
              r.bottom <= work.bottom)
      << "the frame is at " << Describe(r) << ", the work area " << Describe(work);
  // Its caption takes a click: the window under it is the frame.
  POINT onCaption{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + 6};
  HWND hit = WindowFromPoint(onCaption);
  EXPECT_EQ(hit != nullptr ? GetAncestor(hit, GA_ROOT) : nullptr, mFrame);
  Shot("4-off-screen");
  Quit();
}

// Minimised at quit (from its system menu, by keys), the frame comes back where it was before,
// not at the icon's place off the screen.
TEST_F(FramePlace, AFrameMinimisedAtQuitComesBackWhereItWasBefore) {
  Start(StartPalettes::Hidden);
  const RECT before = RectOf(mFrame);
  RECT r = before;
  Click((r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + 6);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  Chord({VK_MENU, VK_SPACE});
  ASSERT_NE(WaitFor(FrontPopup, 5000), nullptr) << "Alt+Space opened no system menu";
  Chord({'N'});
  ASSERT_NE(WaitFor([this] { return IsIconic(mFrame) ? mFrame : nullptr; }, 5000), nullptr)
      << "the system menu's Minimize left the frame at " << Describe(RectOf(mFrame));
  Quit();
  Start(StartPalettes::AsAUser);
  EXPECT_FALSE(IsIconic(mFrame));
  EXPECT_TRUE(FrameBecomes(before))
      << "the frame came back at " << Describe(RectOf(mFrame)) << ", not at " << Describe(before);
  Shot("8-after-minimised");
  Quit();
}

// The Color palette of a first start: both its sections closed (a fresh preferences file holds
// them closed), so it is as tall as its two title strips; a click on the "Color" title's triangle
// opens that section and the palette grows to show it; the next start opens it as it was left.
TEST_F(FramePlace, TheColorPaletteStartsClosedAndKeepsASectionOpened) {
  Start(StartPalettes::AsAUser);
  auto color = [this] { return FindVisibleWindowOf(*mVistrel, "LFloaterClass", "Color"); };
  HWND palette = WaitFor(color, 10000);
  ASSERT_NE(palette, nullptr) << "no Color palette at a first start";
  RECT client{};
  GetClientRect(palette, &client);
  EXPECT_LE(client.bottom, 2 * 16 + 2) << "the sections are not closed at a first start";
  Shot("5-color-closed");
  const RECT closed = RectOf(palette);

  // The triangle at the title strip's left end.
  ClickAt(ScreenPointOf(palette, POINT{12, 8}));
  ASSERT_NE(WaitFor(
                [&] {
                  RECT c{};
                  GetClientRect(palette, &c);
                  return c.bottom > client.bottom + 60 ? palette : nullptr;
                },
                5000),
            nullptr)
      << "a click on the Color title's triangle left the palette at " << Describe(RectOf(palette));
  const RECT opened = RectOf(palette);
  EXPECT_EQ(opened.left, closed.left);
  EXPECT_EQ(opened.top, closed.top) << "the palette grows down from where it was";
  Shot("6-color-opened");
  Quit();

  Start(StartPalettes::AsAUser);
  palette = WaitFor(color, 10000);
  ASSERT_NE(palette, nullptr) << "the Color palette open at quit is not shown at the next start";
  EXPECT_TRUE(FrameBecomesFor(palette, opened))
      << "the Color palette came back at " << Describe(RectOf(palette)) << ", left at "
      << Describe(opened);
  Shot("7-color-next-start");
  Quit();
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
