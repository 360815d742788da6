// The Tool Options' tolerance lock under Wine, on a desktop of its own: with the magic wand
// picked by a real click in the Tools palette, the options pane's lock is the padlock toggle, its
// open picture as its SVG source renders; a click locks it (down, the closed padlock), a second
// unlocks it again.
// Screenshots: tool-lock-open.png and tool-lock-locked.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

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
constexpr char kDesktopName[] = "VistrelToolLock";
constexpr char kDesktopSize[] = "1280x1024";
constexpr WORD kShowTools = 1790, kShowToolOptions = 1791;
// The options pane sits at (2, 64) of the palette; the wand's lock at (160, 24) in it, 18 x 18.
constexpr int kLockX = 2 + 160, kLockY = 64 + 24;

std::string WorkFolder() { return FullPath(kShotFolder + "/tool-lock"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void ClickAtClient(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  Click(p.x, p.y);
  WaitForWindowToTake(window);
}

void Shot(HWND window, const char* name) {
  RECT r{};
  GetWindowRect(window, &r);
  WaitForSettledScreen(r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/tool-lock-" + name + ".png", r));
}

TEST(ToolLockToggle, TheWandsLockIsAPadlockToggle) {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  ASSERT_TRUE(WriteClipProject(WorkFolder(), "lock.cpj", "shot.vraw", 64, 48, 1));
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  const Art open = Rendered(kArtFolder, "cicn", 14421, 16, 16);
  const Art closed = Rendered(kArtFolder, "cicn", 14422, 16, 16);
  ASSERT_FALSE(open.rgba.empty() || closed.rgba.empty()) << "no rendering of the padlocks";
  Process vistrel;
  StartProgram(vistrel, Program(), "projects\\lock.cpj", WorkFolder().c_str());
  ASSERT_TRUE(vistrel.ok) << Program();
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  HWND clip = WaitFor([&] { return FindChildTitled(client, "shot.vraw"); }, 20000);
  ASSERT_NE(clip, nullptr) << "no clip window";
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(clip), 0);

  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(kShowTools, 0), 0);
  HWND tools = WaitFor([&] { return FindVisibleWindowOf(vistrel, "LFloaterClass", "Tools"); });
  ASSERT_NE(tools, nullptr) << "no Tools palette";
  SetWindowPos(tools, nullptr, 1100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(kShowToolOptions, 0), 0);
  HWND options =
      WaitFor([&] { return FindVisibleWindowOf(vistrel, "LFloaterClass", "Tool Options"); });
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  SetWindowPos(options, nullptr, 500, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(options);

  // The options section opens by its triangle; the palette grows.
  RECT before{}, now{};
  GetWindowRect(options, &before);
  now = before;
  for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 90; ++attempt) {
    ClickAtClient(options, 10, 56);
    WaitUntil(
        [&] {
          GetWindowRect(options, &now);
          return now.bottom - before.bottom >= 90;
        },
        2000);
  }
  ASSERT_GE(now.bottom - before.bottom, 90) << "the options section did not open";

  // The magic wand: the Tools palette's third column, second row (the first click may only bring
  // the palette forward).
  const POINT lockArt{kLockX + 1, kLockY + 1};
  for (int attempt = 0; attempt < 3 && ArtShown(options, open, lockArt, 1) < 0.9; ++attempt) {
    ClickAtClient(tools, 4 + 56 + 14, 4 + 28 + 14);
    WaitUntil([&] { return ArtShown(options, open, lockArt, 1) >= 0.9; }, 3000);
  }
  Shot(options, "open");
  ASSERT_GE(ArtShown(options, open, lockArt, 1), 0.9) << "the wand's lock shows no open padlock";
  EXPECT_FALSE(IconToggleDown(options, kLockX, kLockY)) << "the lock starts down";

  // Locked: down, the closed padlock; unlocked again: up, the open one.
  ClickAtClient(options, kLockX + 9, kLockY + 9);
  EXPECT_TRUE(WaitUntil([&] { return IconToggleDown(options, kLockX, kLockY); }, 5000))
      << "the click left the lock up";
  EXPECT_GE(ArtShown(options, closed, lockArt, 2), 0.9) << "no closed padlock";
  Shot(options, "locked");
  ClickAtClient(options, kLockX + 9, kLockY + 9);
  EXPECT_TRUE(WaitUntil([&] { return !IconToggleDown(options, kLockX, kLockY); }, 5000))
      << "the second click left the lock down";
  EXPECT_GE(ArtShown(options, open, lockArt, 1), 0.9) << "no open padlock after unlocking";

  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  for (int question = 0; question < 3; ++question) {
    HWND box = WaitForQuestion(vistrel, 3000);
    if (box == nullptr) break;
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
  }
  EXPECT_EQ(vistrel.WaitForExit(kStartTimeoutMs), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
