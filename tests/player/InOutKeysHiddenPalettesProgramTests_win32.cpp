// The in and out keys of a composition window under Wine with every palette hidden (as a user who
// put them away with Tab, or who closed them before quitting): on a project of one clip in a
// 30-frame composition whose window the project reopens, '-' sets the in point and '=' the out
// point at the frame shown, read back by Shift+Home and Shift+End from the window's frame pane
// (build/inout-keys-hidden.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/timeline/PlateProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelInOutKeys";
constexpr char kDesktopSize[] = "1280x1024";
constexpr SInt32 kDuration = 30;

std::string WorkFolder() { return FullPath(kShotFolder + "/inoutkeys"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// The visible windows of the program that are no MDI children and not its frame: the palettes.
int ShownPalettes(const Process& program, HWND frame) {
  struct Search {
    DWORD pid;
    HWND frame;
    int shown;
  } s{program.info.dwProcessId, frame, 0};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && w != s->frame && IsWindowVisible(w)) ++s->shown;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.shown;
}

class InOutKeysUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    std::string why;
    try {
      ASSERT_TRUE(WritePlateProject(WorkFolder(), "keys.cpj", kDuration, &why)) << why;
    } catch (const LException& e) {
      FAIL() << why << ": " << e.what();
    }
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\keys.cpj", WorkFolder().c_str(),
                 StartPalettes::Hidden);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
    ASSERT_NE(mComp, nullptr) << "no composition window";
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      if (mFrame) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // The frame pane's number at the foot of the composition window, or -1.
  int FrameShown() const {
    for (HWND w : VisibleChildren(mComp, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  }
  void FrontComp() {
    SetForegroundWindow(mFrame);
    RECT r{};
    GetWindowRect(mComp, &r);
    ClickAt(POINT{r.left + 40, r.top + 8});  // its title bar, as a user brings it forward
    WaitForWindowToTake(mComp);
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mComp = nullptr;
};

TEST_F(InOutKeysUnderWine, MinusAndEqualsSetTheInAndOutPointsWithEveryPaletteHidden) {
  FrontComp();
  ASSERT_EQ(ShownPalettes(mVistrel, mFrame), 0) << "a palette is shown";
  const auto shows = [&](int frame) { return WaitUntil([&] { return FrameShown() == frame; }); };
  Chord({VK_HOME});
  ASSERT_TRUE(shows(1)) << "Home shows frame " << FrameShown();
  for (int step = 0; step < 3; ++step) Chord({'X'});
  ASSERT_TRUE(shows(4)) << "three X from frame 1 show frame " << FrameShown();
  Chord({VK_OEM_MINUS});
  for (int step = 0; step < 5; ++step) Chord({'X'});
  ASSERT_TRUE(shows(9)) << "five X from frame 4 show frame " << FrameShown();
  Chord({VK_OEM_PLUS});  // "=", unshifted
  // The keys went to the composition, not to a palette shown by the way.
  EXPECT_EQ(ShownPalettes(mVistrel, mFrame), 0) << "a key showed a palette";
  const struct {
    std::vector<WORD> keys;
    int frame;
  } cases[] = {
      {{VK_END}, kDuration},
      {{VK_SHIFT, VK_HOME}, 4},
      {{VK_HOME}, 1},
      {{VK_SHIFT, VK_END}, 9},
  };
  for (const auto& c : cases) {
    Chord(c.keys);
    EXPECT_TRUE(shows(c.frame)) << c.keys.size() << " keys ending " << c.keys.back() << ": frame "
                                << FrameShown() << ", not " << c.frame;
  }
  WaitForWindowToShow(mComp);
  RECT r;
  GetWindowRect(mComp, &r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/inout-keys-hidden.png", r));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
