// The Super Clone palette's picture buttons under Wine, on a desktop of its own: over a clip
// window the palette's master buttons show their drawn source pictures, a click on one presses it
// and releases the one before; a click on a frame lock turns its open padlock into the closed one
// and a click on the gray toggle presses it. Each face is read from the screen and held to the
// build's rendering of the picture's SVG source.
// Screenshots: superclone-art-before.png and superclone-art-after.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/PictureButtonFace_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kArtFolder = VISTREL_ART_FOLDER;
constexpr char kDesktopName[] = "VistrelSuperCloneArt";
constexpr char kDesktopSize[] = "1024x768";
constexpr WORD kShowSuperClone = 1904;

std::string WorkFolder() { return FullPath(kShotFolder + "/superclone-art"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

class SuperClonePaletteArt : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "clone.cpj", "shot.vraw", 64, 48, 2));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\clone.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    HWND client = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(client, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(client, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window";
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    WaitForWindowToShow(mWindow);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 3; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // The palette shown over the clip window, in front, once its picture holds still.
  HWND ShowPalette() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(kShowSuperClone, 0), 0);
    HWND palette = WaitFor(
        [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Super Clone"); }, 10000);
    if (palette != nullptr) {
      SetWindowPos(palette, HWND_TOPMOST, 600, 400, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      WaitForWindowToShow(palette);
      WaitForSettled(palette);
    }
    return palette;
  }
  static void WaitForSettled(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    WaitForSettledScreen(r);
  }
  static void ClickIn(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    Click(p.x, p.y);
    WaitForWindowToTake(window);
  }
  void Shot(HWND palette, const char* name) {
    RECT r{};
    GetWindowRect(palette, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/superclone-art-" + name + ".png", r));
  }

  Process mVistrel;
  HWND mFrame = nullptr, mWindow = nullptr;
};

// The rows' master buttons (30 x 18 at 4, 25 + 22 k), frame locks (18 x 18 at 156, 25 + 22 k)
// and the gray toggle (18 x 18 at 275, 113).
constexpr int kRowTop = 25, kRowStep = 22, kSelectorLeft = 4, kLockLeft = 156;
constexpr POINT kGray{275, 113};

TEST_F(SuperClonePaletteArt, IconButtonsShowTheirPicturesAndTakeClicks) {
  HWND palette = ShowPalette();
  ASSERT_NE(palette, nullptr) << "no Super Clone palette";
  // The clip window made the target: the rows are enabled, source 1 the master.
  ASSERT_TRUE(WaitUntil(
      [&] { return PictureButtonPressed(palette, kSelectorLeft, kRowTop, 30, 18); }, 10000))
      << "source 1's button is not pressed";
  WaitForSettled(palette);
  Shot(palette, "before");
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("row " + std::to_string(k + 1));
    const Art source = Rendered(kArtFolder, "icon", 14411 + k, 30, 18);
    ASSERT_FALSE(source.rgba.empty()) << "no rendering of source " << k + 1 << "'s picture";
    EXPECT_GE(ArtShown(palette, source, POINT{kSelectorLeft, kRowTop + kRowStep * k}, 1), 0.9)
        << "the master button does not show its picture";
    EXPECT_EQ(PictureButtonPressed(palette, kSelectorLeft, kRowTop + kRowStep * k, 30, 18), k == 0);
    const POINT lock{kLockLeft + 1, kRowTop + kRowStep * k + 1};
    EXPECT_GE(ArtShown(palette, Rendered(kArtFolder, "cicn", 14421, 16, 16), lock, 1), 0.9)
        << "the frame lock does not show the open padlock";
  }
  const Art gray = Rendered(kArtFolder, "cicn", 14423, 16, 16);
  EXPECT_GE(ArtShown(palette, gray, POINT{kGray.x + 1, kGray.y + 1}, 1), 0.9);

  // A click on source 3's button makes it the master: pressed, source 1's released.
  ClickIn(palette, kSelectorLeft + 15, kRowTop + 2 * kRowStep + 9);
  EXPECT_TRUE(WaitUntil(
      [&] { return PictureButtonPressed(palette, kSelectorLeft, kRowTop + 2 * kRowStep, 30, 18); },
      5000))
      << "the click left source 3's button up";
  EXPECT_FALSE(PictureButtonPressed(palette, kSelectorLeft, kRowTop, 30, 18))
      << "source 1's button stays pressed beside the new master";

  // A click on row 2's lock locks its frame: the closed padlock shows, the open one is gone.
  const POINT lock2{kLockLeft + 1, kRowTop + kRowStep + 1};
  const Art closed = Rendered(kArtFolder, "cicn", 14422, 16, 16),
            open = Rendered(kArtFolder, "cicn", 14421, 16, 16);
  ASSERT_FALSE(closed.rgba.empty());
  EXPECT_FALSE(IconToggleDown(palette, kLockLeft, kRowTop + kRowStep));
  ClickIn(palette, kLockLeft + 9, kRowTop + kRowStep + 9);
  EXPECT_TRUE(WaitUntil([&] { return IconToggleDown(palette, kLockLeft, kRowTop + kRowStep); }))
      << "the lock toggle did not go down";
  EXPECT_TRUE(WaitUntil([&] { return ArtShown(palette, closed, lock2, 2) >= 0.9; }, 5000))
      << "the locked frame does not show the closed padlock";
  EXPECT_LT(ArtShown(palette, open, lock2, 2), 0.9) << "the open padlock still shows";
  // Row 1's lock is left open.
  EXPECT_GE(ArtShown(palette, open, POINT{kLockLeft + 1, kRowTop + 1}, 1), 0.9);

  // The gray toggle's click presses it.
  EXPECT_FALSE(IconToggleDown(palette, kGray.x, kGray.y)) << "the gray toggle starts down";
  ClickIn(palette, kGray.x + 9, kGray.y + 9);
  EXPECT_TRUE(WaitUntil([&] { return IconToggleDown(palette, kGray.x, kGray.y); }, 5000))
      << "the gray overlay toggle did not go down";
  EXPECT_GE(ArtShown(palette, gray, POINT{kGray.x + 1, kGray.y + 1}, 2), 0.9);
  WaitForSettled(palette);
  Shot(palette, "after");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
