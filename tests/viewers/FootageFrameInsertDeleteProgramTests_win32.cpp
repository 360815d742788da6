// The real program under Wine on a desktop of its own: Insert Frames... and Delete Frames... from
// the in/out bar on a clip of a numbered image run, whose frames are read from the files by
// number: the frames checked by the clip window's pixels, taken back with Ctrl+Z, and kept through
// a save of the project and a new start. Screenshots go to build/footageframes-*.png.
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
constexpr char kDesktopName[] = "VistrelFootageFrames";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 240, kH = 160, kFrames = 4;

using inoutbar::Frame;
using inoutbar::KeyChord;
using inoutbar::kSeenH;
using inoutbar::kSeenW;
using inoutbar::WrongColours;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/footageframes")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

class FootageFramesUnderWine : public inoutbar::InOutBarUnderWine {
 protected:
  FootageFramesUnderWine() : InOutBarUnderWine(kPngFolder + "/footageframes-") {}
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    CreateDirectoryA((WorkFolder() + "\\projects").c_str(), nullptr);
    CreateDirectoryA((WorkFolder() + "\\projects\\Footage").c_str(), nullptr);
    for (int k = 1; k <= kFrames; ++k) {
      const Frame bgra = FramePixels(kW, kH, k);
      std::vector<UInt8> rgb;
      for (size_t i = 0; i < bgra.size(); i += 4)
        rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
      char name[64];
      std::snprintf(name, sizeof name, "\\projects\\Footage\\seq%04d.png", k);
      ASSERT_TRUE(SavePng(WorkFolder() + name, kW, kH, rgb));
    }
    ASSERT_TRUE(WriteProjectOf(WorkFolder(), "seq.cpj",
                               {ClipSpec{"seq0001.png", kW, kH, kFrames, 1, kFrames, 1, "PNGf"}}));
    Launch();
  }
  void Launch() { InOutBarUnderWine::Launch(Program(), WorkFolder(), "seq.cpj", "seq0001.png"); }
  void TearDown() override { Quit(); }
};

// A clip of a numbered PNG run (its frames read from the files by number). On its frame 2,
// Insert Frames... with 2 typed puts two blank frames there, the run's frames 2 to 4 after them;
// Ctrl+Z gives the four back. Delete Frames... from frame 2 to 3 leaves the run's frames 1 and 4;
// Ctrl+Z gives the four back; deleted again, the project saved, the program quit and started
// again shows frames 1 and 4 still.
TEST_F(FootageFramesUnderWine, InsertAndDeleteFramesOnAnImageRunWithUndoAndReopen) {
  std::vector<Frame> f;
  for (int k = 1; k <= kFrames; ++k) {
    const Frame full = FramePixels(kW, kH, k);
    Frame want(size_t(kSeenW) * kSeenH * 4);
    for (int y = 0; y < kSeenH; ++y)
      std::memcpy(&want[size_t(y) * kSeenW * 4], &full[size_t(y) * kW * 4], size_t(kSeenW) * 4);
    f.push_back(want);
  }
  const Frame blank;
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  Shot("opened");
  ExpectFrames(mSource, f, "the run as opened");

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(1, "insert-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Insert Frames", "2", "insert-dialog"));
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  Shot("inserted");
  ExpectFrames(mSource, {f[0], blank, blank, f[1], f[2], f[3]}, "after Insert Frames");
  Undo();
  Shot("insert-undone");
  ExpectFrames(mSource, f, "Insert Frames undone");

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(2, "delete-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Delete Frames", "3", "delete-dialog"));
  Shot("deleted");
  ExpectFrames(mSource, {f[0], f[3]}, "after Delete Frames");
  Undo();
  Shot("delete-undone");
  ExpectFrames(mSource, f, "Delete Frames undone");
  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(2, "delete-again-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Delete Frames", "3", "delete-again-dialog"));
  ExpectFrames(mSource, {f[0], f[3]}, "deleted again");

  // The project window in front, Ctrl+S, the file written.
  HWND project = nullptr;
  for (HWND child : MdiChildren(mClient))
    if (WindowText(child).find(".cpj") != std::string::npos) project = child;
  ASSERT_NE(project, nullptr) << "no project window";
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(project), 0);
  WaitForWindowToShow(project);
  const std::string file = WorkFolder() + "\\projects\\seq.cpj";
  const auto written = [&file] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data);
    return (UInt64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  };
  const UInt64 before = written();
  Sleep(1100);  // a later write gets a later time
  KeyChord({VK_CONTROL, 'S'});
  ASSERT_NE(WaitFor([&] { return written() != before ? project : nullptr; }, 10000), nullptr)
      << "Ctrl+S on the project window wrote nothing; box: " << ChildTexts(FindDialogOf(mVistrel));
  WaitForCommandToEnd();
  Shot("saved");
  Quit();
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  Shot("reopened");
  ExpectFrames(mSource, {f[0], f[3]}, "after the save and a new start");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
