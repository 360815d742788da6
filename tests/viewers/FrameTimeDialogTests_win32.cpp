// The frame-time adjustment of the real program under Wine, on a desktop of its own: command
// 13219 (no menu item) sent to the film window opens "FrameTime Adjustment"; the last key is
// dragged with real input from output frame 6 to 4, keeping source frame 6, and OK makes a new
// clip of 4 frames: its first frame the source's first, its last the source's last, its third a
// blend of source frames 4 and 5.
// Screenshot: build/frametime.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelFrameTime";
constexpr char kDesktopSize[] = "1280x1024";
constexpr char kDialogTitle[] = "FrameTime Adjustment";
constexpr WORD kFrameTimeCommand = 13219;

// The graph at (25, 13) of the dialog, 334 x 196, spanning the clip's 6 frames: frame f at
// h = (f - 1) x 334 / 6, and source frames 1 to 6 over the 191 pixels above its bottom margin.
constexpr int kGraphLeft = 25, kGraphTop = 13;
constexpr POINT kOKButton{287 + 36, 266 + 11};

std::string WorkFolder() { return FullPath(kShotFolder + "/frametime"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

POINT GraphPoint(double frame, double source) {
  return POINT{kGraphLeft + int((frame - 1) * 334.0 / 6.0),
               kGraphTop + int(193.0 - (source - 1) * 191.0 / 5.0)};
}

class FrameTimeUnderWine : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 120, kFrames = 6;

  void SetUp() override {
    ASSERT_TRUE(CopyProgram());
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "frametime.cpj", "frametime.vraw", kW, kH, kFrames,
                                 1, kFrames));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\frametime.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([this] { return FindChildTitled(mClient, "frametime.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << ChildTexts(FindDialogOf(mVistrel));
    Activate(mWindow);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindWindowA(nullptr, kDialogTitle)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      EXPECT_EQ(QuitAnsweringNo(mVistrel, mFrame, 4), 0u);
    }
  }

  // The program in front with the clip window active, so that keys and commands reach it.
  void Activate(HWND window) {
    RECT r;
    GetWindowRect(mFrame, &r);
    ClickAt(POINT{(r.left + r.right) / 2, r.top + 12});
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  }

  // The red byte of the canvas's pixel (10, 10): frame x 40 + 10 in the source.
  int RedAt10(HWND window) {
    HDC screen = GetDC(nullptr);
    const POINT s = ScreenPointOf(window, POINT{10, 10});
    const COLORREF c = GetPixel(screen, s.x, s.y);
    ReleaseDC(nullptr, screen);
    return GetRValue(c);
  }
  int WaitForRed(HWND window, int red) {
    WaitFor([&] { return RedAt10(window) == red ? window : nullptr; }, 5000);
    return RedAt10(window);
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
  HWND mWindow = nullptr;
};

TEST_F(FrameTimeUnderWine, DraggingTheLastKeyShortensTheNewClip) {
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(kFrameTimeCommand, 0), 0);
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, kDialogTitle); }, 10000);
  ASSERT_NE(dialog, nullptr) << "command 13219 brought no dialog";
  WaitForWindowToShow(dialog);
  // The last key, from output frame 6 to a little past 4 (the pixel truncates), source frame 6.
  const POINT from = ScreenPointOf(dialog, GraphPoint(6, 6));
  ArriveAt(from);
  DragAt(from, ScreenPointOf(dialog, GraphPoint(4.1, 6)));
  WaitForProgramIdle(mVistrel, 5000);
  WaitForWindowToShow(dialog);
  SaveScreenShot(kPngFolder + "/frametime.png");
  ClickAt(ScreenPointOf(dialog, kOKButton));
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, kDialogTitle) ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "OK left the dialog open";
  HWND made = WaitFor(
      [this]() -> HWND {
        for (HWND w = GetWindow(mClient, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
          if (w != mWindow && IsWindowVisible(w)) return w;
        return nullptr;
      },
      10000);
  ASSERT_NE(made, nullptr) << "OK made no new clip window";
  Activate(made);
  Chord({VK_HOME});
  EXPECT_EQ(WaitForRed(made, 1 * 40 + 10), 1 * 40 + 10) << "frame 1 is the source's first";
  Chord({VK_END});
  EXPECT_EQ(WaitForRed(made, 6 * 40 + 10), 6 * 40 + 10) << "the last frame is the source's last";
  Chord({'Z'});  // one frame back
  // Frame 3 of the eased curve lies between source frames 4 and 5 (4.70), blended.
  WaitFor([&] { return RedAt10(made) != 6 * 40 + 10 ? made : nullptr; }, 5000);
  const int red = RedAt10(made);
  EXPECT_GT(red, 4 * 40 + 10);
  EXPECT_LT(red, 5 * 40 + 10);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
