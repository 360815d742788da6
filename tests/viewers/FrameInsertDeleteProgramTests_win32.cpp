// The real program under Wine on a desktop of its own: the in/out bar's Insert Frames... and
// Delete Frames..., reached by a right click on the player's in/out bar, their dialogs typed, the
// frames checked by the clip window's pixels and taken back with Ctrl+Z. The clip made in the
// program (FrameTime Adjustment's copy of the footage) takes the frames. Screenshots go to
// build/inoutframes-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"
#include "tests/viewers/InOutBarSession_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelInOutFrames";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 240, kH = 160, kFrames = 4;

using inoutbar::Frame;
using inoutbar::KeyChord;
using inoutbar::kSeenH;
using inoutbar::kSeenW;
using inoutbar::WrongColours;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/inoutframes")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

class InOutFramesUnderWine : public inoutbar::InOutBarUnderWine {
 protected:
  InOutFramesUnderWine() : InOutBarUnderWine(kPngFolder + "/inoutframes-") {}
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "inout.cpj", "inout.vraw", kW, kH, kFrames));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\inout.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mSource = WaitFor([&] { return FindChildTitled(mClient, "inout.vraw"); }, 20000);
    ASSERT_NE(mSource, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int i = 0; i < 8 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
};

// FrameTime Adjustment (straight) copies the footage into a clip made in the program. On its frame
// 2, Insert Frames... with 2 typed puts two blank frames there (frames 2 to 4 move on, six frames
// in all); Ctrl+Z gives the four back. Delete Frames... from frame 2 with end frame 3 typed leaves
// frames 1 and 4; Ctrl+Z again gives the four back.
TEST_F(InOutFramesUnderWine, InsertAndDeleteFramesFromTheInOutBarWithUndo) {
  FocusOn(mSource);
  KeyChord({VK_SHIFT, VK_HOME});
  KeyChord({VK_MENU, 'A'});
  KeyChord({'S'});
  KeyChord({'A'});
  HWND frameTime = WaitFor([] { return FindWindowA(nullptr, "FrameTime Adjustment"); }, 10000);
  ASSERT_NE(frameTime, nullptr) << "no FrameTime Adjustment; box: "
                                << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(frameTime);
  KeyChord({VK_RETURN});
  WaitForCommandToEnd();
  HWND made = WaitFor(
      [&]() -> HWND {
        for (HWND child : MdiChildren(mClient))
          if (child != mSource && WindowText(child).find(".cpj") == std::string::npos) return child;
        return nullptr;
      },
      20000);
  ASSERT_NE(made, nullptr) << "FrameTime Adjustment opened no clip window";
  ASSERT_NO_FATAL_FAILURE(FocusOn(made));
  const std::vector<Frame> f = SeeFrames(made, kFrames);
  for (int a = 0; a < kFrames; ++a)
    for (int b = a + 1; b < kFrames; ++b) {
      std::string first;
      ASSERT_GT(WrongColours(f[size_t(a)], f[size_t(b)], &first), 0)
          << "frames " << a + 1 << " and " << b + 1 << " look alike";
    }
  const Frame blank;

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(1, "insert-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Insert Frames", "2", "insert-dialog"));
  ASSERT_NO_FATAL_FAILURE(FocusOn(made));
  Shot("inserted");
  ExpectFrames(made, {f[0], blank, blank, f[1], f[2], f[3]}, "after Insert Frames");
  Undo();
  Shot("insert-undone");
  ExpectFrames(made, f, "Insert Frames undone");

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(2, "delete-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Delete Frames", "3", "delete-dialog"));
  Shot("deleted");
  ExpectFrames(made, {f[0], f[3]}, "after Delete Frames");
  Undo();
  Shot("delete-undone");
  ExpectFrames(made, f, "Delete Frames undone");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
