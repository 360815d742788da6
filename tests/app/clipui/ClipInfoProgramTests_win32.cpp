// The clip dialogs' info panel in the real program under Wine: a movie imported through File >
// Import Footage..., its row selected in the project window, File > Clip Settings... names the
// movie's codec on the Compression line. Input is real (SendInput); the dialog's picture goes to
// clipinfo-movie.bmp in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kMediaData = VISTREL_MEDIA_DATA;

std::string WorkFolder() { return FullPath(kShotFolder + "/clipinfo-program"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

class ClipInfoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    EndProgramsAt(Program());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), std::string(), WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    WaitForProgramIdle(mVistrel);
  }
  void TearDown() override {
    if (!mVistrel.ok || mVistrel.WaitForExit(0) != STILL_ACTIVE) return;
    if (HWND dialog = FindWindowOf(mVistrel, "LDialogClass", "Clip Settings"))
      if (HWND cancel = VisibleChildTitled(dialog, "Cancel")) ClickWindow(cancel);
    WaitForProgramIdle(mVistrel);
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    for (int i = 0; i < 3 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
      HWND box = WaitForQuestion(mVistrel, 3000);
      if (box == nullptr) break;
      PostMessageA(box, WM_COMMAND, IDNO, 0);
    }
    EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
  }
  void Focus() {
    RECT r{};
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitUntil([this] { return GetForegroundWindow() == mFrame; }, 5000);
  }
  // A File menu item by its key; a menu chosen under load may lose its key, so twice at most.
  HWND FromFileMenu(WORD key, const char* className, const char* title) {
    for (int tries = 0; tries < 2; ++tries) {
      if (tries > 0)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      Focus();
      Chord({VK_MENU, 'F'});
      WaitFor([] { return FrontPopup(); }, 3000);  // the File menu open
      Chord({key});
      if (HWND w = WaitFor([&] { return FindVisibleWindowOf(mVistrel, className, title); }, 10000))
        return w;
    }
    return nullptr;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

TEST_F(ClipInfoProgram, ClipSettingsNamesTheCodecOfAnImportedMovie) {
  HWND open = FromFileMenu('I', "#32770", nullptr);
  ASSERT_NE(open, nullptr) << "Import Footage brought no dialog";
  ASSERT_TRUE(AnswerFileDialog(open, FullPath(kMediaData + "/footage/anim.mov")));
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window after the import";
  WaitForProgramIdle(mVistrel);
  ASSERT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "after the import: " << ChildTexts(FindDialogOf(mVistrel));

  // The movie's row (the first, 20 high from 101 down) selected, so Clip Settings acts on it.
  const POINT row = ScreenPointOf(bin, POINT{80, 111});
  ArriveAt(row);
  MouseAt(row, MOUSEEVENTF_LEFTDOWN);
  MouseAt(row, MOUSEEVENTF_LEFTUP);
  WaitForWindowToShow(bin);

  HWND dialog = FromFileMenu('T', "LDialogClass", "Clip Settings");
  ASSERT_NE(dialog, nullptr) << "File > Clip Settings... opened no dialog";
  // The Animation codec ('rle ') of the file, the movie's 32 bits and its size.
  EXPECT_NE(WaitForCaption(dialog, "Animation"), nullptr) << "no codec name on the info panel";
  EXPECT_EQ(VisibleChildTitled(dialog, "N/A"), nullptr) << "the Compression line says N/A";
  EXPECT_NE(WaitForCaption(dialog, "Compression:"), nullptr);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForWindowToShow(dialog);
  RECT r{};
  GetWindowRect(dialog, &r);
  EXPECT_TRUE(SaveScreenAreaBmp(kShotFolder + "/clipinfo-movie.bmp", r));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop("VistrelClipInfo", "1024x768", argc, argv);
}
