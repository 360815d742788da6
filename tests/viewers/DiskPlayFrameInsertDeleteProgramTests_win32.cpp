// The real program under Wine on a desktop of its own: Insert Frames... and Delete Frames... from
// the in/out bar on a clip that plays from disk (its frames kept in a DurudIvoze file of its own):
// the frames checked by the clip window's pixels, taken back with Ctrl+Z, and kept through a save
// of the project and a new start. Screenshots go to build/diskframes-*.png.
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
constexpr char kDesktopName[] = "VistrelDiskFrames";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 240, kH = 160, kFrames = 4;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/diskframes")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
using inoutbar::Frame;
using inoutbar::KeyChord;
using inoutbar::WrongColours;

// The bytes of the clip's DurudIvoze file ("disk <seconds> <counter>.ccc" in the cache folder of
// the DurudIvoze disk, C:\ by default); 0 while it has none.
constexpr char kDiskFiles[] = "C:\\VistrelCache\\disk *.ccc";
UInt64 DiskFileBytes() {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(kDiskFiles, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return (UInt64(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

class DiskFramesUnderWine : public inoutbar::InOutBarUnderWine {
 protected:
  DiskFramesUnderWine() : InOutBarUnderWine(kPngFolder + "/diskframes-") {}
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    // A file a run that did not end left behind.
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(kDiskFiles, &found);
    if (search != INVALID_HANDLE_VALUE) {
      do DeleteFileA((std::string("C:\\VistrelCache\\") + found.cFileName).c_str());
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
    ClipSpec spec{"disk.vraw", kW, kH, kFrames, 1, kFrames, 1};
    spec.durudIvoze = true;
    ASSERT_TRUE(WriteProjectOf(WorkFolder(), "disk.cpj", {spec}));
    Launch();
  }
  void Launch() { InOutBarUnderWine::Launch(Program(), WorkFolder(), "disk.cpj", "disk.vraw"); }
  void TearDown() override { Quit(); }
};

// A clip of raw footage that plays from disk. On its frame 2, Insert Frames... with 2 typed puts
// two blank frames there; Ctrl+Z gives the four back. Delete Frames... from frame 2 to 3 leaves
// frames 1 and 4; Ctrl+Z gives the four back. Frames 2 to 3 deleted again and one blank frame put
// in at 2, the project saved, the program quit and started again shows frame 1, a blank, frame 4.
// Played after the insert, the six frames fill six slots of the clip's disk file.
TEST_F(DiskFramesUnderWine, InsertAndDeleteFramesOnADiskPlayClipWithUndoAndReopen) {
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  Shot("opened");
  const std::vector<Frame> f = SeeFrames(mSource, kFrames);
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
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  Shot("inserted");
  ExpectFrames(mSource, {f[0], blank, blank, f[1], f[2], f[3]}, "after Insert Frames");
  // Space plays the clip from disk: each frame is written to its slot of the clip's DurudIvoze
  // file on the way, six frames filling six slots (the two new frames in slots of their own, not
  // in those of the frames they moved on, which would leave four). Space again stops it.
  const UInt64 sixSlots = 6ull * kW * kH * 4;
  Chord({VK_SPACE});
  WaitUntil([&] { return DiskFileBytes() >= sixSlots; }, 20000);
  Shot("played");
  Chord({VK_SPACE});
  WaitForCommandToEnd();
  EXPECT_GE(DiskFileBytes(), sixSlots) << "the frames played from disk filled fewer slots";
  ExpectFrames(mSource, {f[0], blank, blank, f[1], f[2], f[3]}, "played from disk");
  Undo();
  Shot("insert-undone");
  ExpectFrames(mSource, f, "Insert Frames undone");

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(2, "delete-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Delete Frames", "3", "delete-dialog"));
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Shot("deleted");
  ExpectFrames(mSource, {f[0], f[3]}, "after Delete Frames");
  Undo();
  Shot("delete-undone");
  ExpectFrames(mSource, f, "Delete Frames undone");

  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(2, "delete-again-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Delete Frames", "3", "delete-again-dialog"));
  GoToFrame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseBarItem(1, "insert-again-popup"));
  ASSERT_NO_FATAL_FAILURE(AnswerDialog("Insert Frames", "1", "insert-again-dialog"));
  ASSERT_NO_FATAL_FAILURE(FocusOn(mSource));
  const std::vector<Frame> kept{f[0], blank, f[3]};
  ExpectFrames(mSource, kept, "deleted and inserted again");

  // The project window in front, Ctrl+S, the file written.
  HWND project = nullptr;
  for (HWND child : MdiChildren(mClient))
    if (WindowText(child).find(".cpj") != std::string::npos) project = child;
  ASSERT_NE(project, nullptr) << "no project window";
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(project), 0);
  WaitForWindowToShow(project);
  const std::string file = WorkFolder() + "\\projects\\disk.cpj";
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
  ExpectFrames(mSource, kept, "after the save and a new start");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
