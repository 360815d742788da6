// PICT footage in the real program under Wine, on a 1024 x 768 desktop of its own: a picture
// painted in a grey and one painted in red, each imported with File > Import Footage... (keys
// and the file dialog, SendInput), and their rows' Clip Settings...: the grey picture's footage
// is "256 Grays", the red one's "Millions (24-bit)".
// Screenshot: pictcolors-settings.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelPictColors";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/pictcolors-program")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// A PICT file of a 40 x 30 frame painted in one colour (8-bit channels): the 512-byte header, the
// version 2 picture's header, the colour and a paint of the whole frame.
bool WritePaintedPict(const std::string& path, unsigned char r, unsigned char g, unsigned char b) {
  std::vector<unsigned char> pict(512, 0);
  auto u16 = [&](unsigned v) {
    pict.push_back((v >> 8) & 0xFF);
    pict.push_back(v & 0xFF);
  };
  const unsigned frame[] = {0, 0, 30, 40};  // top, left, bottom, right
  u16(0);                                   // size, set below
  for (unsigned v : frame) u16(v);
  u16(0x0011), u16(0x02FF), u16(0x0C00);  // version 2, its header
  u16(0xFFFE), u16(0), u16(0x48), u16(0), u16(0x48), u16(0);
  for (unsigned v : frame) u16(v);
  u16(0), u16(0);
  u16(0x001A), u16(r * 257u), u16(g * 257u), u16(b * 257u);  // the foreground colour
  u16(0x0031);                                               // paint the frame
  for (unsigned v : frame) u16(v);
  u16(0x00FF);
  const size_t size = pict.size() - 512;
  pict[512] = (size >> 8) & 0xFF;
  pict[513] = size & 0xFF;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(pict.data(), 1, pict.size(), file) == pict.size();
  return std::fclose(file) == 0 && ok;
}

class PictColorsUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program())) << GetLastError();
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), std::string(), WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    WaitForProgramIdle(mVistrel, 5000);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND settings = FindVisibleWindowOf(mVistrel, "LDialogClass", "Clip Settings"))
        PostMessageA(settings, WM_COMMAND, MAKEWPARAM(901, 0), 0);
      if (QuitAnsweringNo(mVistrel, mFrame, 2) == STILL_ACTIVE)
        TerminateProcess(mVistrel.info.hProcess, 1);
    }
  }
  void Focus() {
    RECT r{};
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForProgramIdle(mVistrel, 3000);
  }
  // File > Import Footage... (Alt+F, I), the file typed into the dialog; again when a loaded
  // machine lost a key.
  testing::AssertionResult Import(const std::string& path) {
    HWND box = nullptr;
    for (int attempt = 0; attempt < 3 && box == nullptr; ++attempt) {
      if (attempt > 0)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      Focus();
      Chord({VK_MENU, 'F'});
      WaitForProgramIdle(mVistrel, 2000);
      Chord({'I'});
      box = WaitForQuestion(mVistrel, 10000);
    }
    if (box == nullptr) return testing::AssertionFailure() << "no file dialog came";
    if (!AnswerFileDialog(box, path)) return testing::AssertionFailure() << "the dialog stayed";
    WaitForProgramIdle(mVistrel, 5000);
    return testing::AssertionSuccess();
  }
  // The texts of Clip Settings... (Alt+F, T) for the bin's row `row` (from 1), clicked first.
  std::string SettingsOfRow(HWND bin, int row) {
    POINT at{20 + 60, 101 + 20 * (row - 1) + 10};  // the name column of the bin's table
    ClientToScreen(bin, &at);
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 3 && dialog == nullptr; ++attempt) {
      ClickAt(at);
      WaitForProgramIdle(mVistrel, 3000);
      Chord({VK_MENU, 'F'});
      WaitForProgramIdle(mVistrel, 2000);
      Chord({'T'});
      dialog = WaitFor(
          [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Clip Settings"); }, 8000);
      if (dialog == nullptr)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
    }
    if (dialog == nullptr) return "(no Clip Settings)";
    WaitForWindowToShow(dialog);
    const std::string texts = ChildTexts(dialog);
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(
        kShotFolder + "/pictcolors-settings-" + std::to_string(row) + ".png", r));
    for (int i = 0; i < 3 && IsWindowVisible(dialog); ++i) {
      Chord({VK_ESCAPE});
      WaitUntil([dialog] { return !IsWindowVisible(dialog); }, 4000);
    }
    return texts;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

TEST_F(PictColorsUnderWine, AGreyPictIsGreyFootageAndARedOneMillionsOfColours) {
  const std::string grey = WorkFolder() + "\\grey.pct", red = WorkFolder() + "\\red.pct";
  ASSERT_TRUE(WritePaintedPict(grey, 0x80, 0x80, 0x80));
  ASSERT_TRUE(WritePaintedPict(red, 0xFF, 0, 0));
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no bin window";
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  ASSERT_TRUE(Import(grey));
  const std::string greyTexts = SettingsOfRow(bin, 1);
  EXPECT_NE(greyTexts.find("256 Grays"), std::string::npos) << greyTexts;
  // With the red one beside it, one row of each.
  ASSERT_TRUE(Import(red));
  const std::string texts = SettingsOfRow(bin, 1) + SettingsOfRow(bin, 2);
  EXPECT_NE(texts.find("256 Grays"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Millions (24-bit)"), std::string::npos) << texts;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
