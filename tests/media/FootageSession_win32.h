// The program tests that bring footage into the real program under Wine: File > Import
// Footage... by its keys with the path typed into the file dialog, the project window it makes,
// and a clip's window opened by a double click on the project window's row.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

namespace footagesession {

// The project window's table: its top, the rows' height, and where the name column starts.
constexpr int kTableTop = 101, kRowHeight = 20, kNameLeft = 20;

inline bool FileThere(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline POINT ClientPoint(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// A visible top-level window of the program with that title.
inline HWND TitledWindow(const Process& program, const char* title) {
  struct Search {
    DWORD pid;
    const char* title;
    HWND found;
  } search{program.info.dwProcessId, title, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid || !IsWindowVisible(w) || WindowText(w) != s->title) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program started by the suite: its frame, the frame's MDI client and the project window the
// import made.
class FootageSession : public ::testing::Test {
 protected:
  // The program's copy at `program` started in `folder` with `arguments`: its frame and client.
  void StartProgramIn(const std::string& program, const std::string& folder,
                      const std::string& arguments = std::string()) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, program, arguments, folder.c_str());
    ASSERT_TRUE(mVistrel.ok) << program << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  // Ends the program through File > Exit, a box left up cancelled first, its questions about
  // unsaved changes answered No.
  void EndProgram() {
    if (!mVistrel.ok || mVistrel.WaitForExit(0) != STILL_ACTIVE) return;
    if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
      HWND box = WaitForQuestion(mVistrel, 3000);
      if (box == nullptr) break;
      PostMessageA(box, WM_COMMAND, IDNO, 0);
      WaitUntil([&] { return !IsWindow(box); }, 3000);
    }
    EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
  }
  // The frame made active by a click on its caption (and `window` made the active document), once
  // the screen shows it.
  void Focus(HWND window = nullptr) {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitUntil([this] { return GetForegroundWindow() == mFrame; }, 5000);
    if (window != nullptr)
      SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(mFrame);
  }
  HWND Box(DWORD ms) {
    return WaitFor([this] { return FindVisibleWindowOf(mVistrel, "#32770"); }, ms);
  }
  HWND NoBox() { return FindVisibleWindowOf(mVistrel, "#32770"); }

  // File > Import Footage... by its keys, asked again (as a user asks again) when a loaded machine
  // lost a key of the menu's: its file dialog, or null.
  HWND OpenImportDialog() {
    HWND open = nullptr;
    for (int tries = 0; tries < 3 && open == nullptr; ++tries) {
      if (tries > 0)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      Focus();
      Chord({VK_MENU, 'F'});
      WaitFor([] { return FrontPopup(); }, 3000);  // the File menu open
      Chord({'I'});
      open = Box(10000);
    }
    return open;
  }

  // The same with `path` typed into the file dialog: the project window the import made, placed
  // at the frame's top left once the program is idle; null when there is none.
  HWND ImportFootage(const std::string& path) {
    HWND open = OpenImportDialog();
    EXPECT_NE(open, nullptr) << "Import Footage brought no dialog";
    if (open == nullptr) return nullptr;
    EXPECT_TRUE(AnswerFileDialog(open, path)) << ChildTexts(NoBox());
    mBin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 20000);
    EXPECT_NE(mBin, nullptr) << "no project window; box: " << ChildTexts(NoBox());
    if (mBin == nullptr) return nullptr;
    WaitForProgramIdle(mVistrel);
    EXPECT_EQ(NoBox(), nullptr) << "after the import: " << ChildTexts(NoBox());
    SetWindowPos(mBin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
    WaitForWindowToShow(mBin);
    return mBin;
  }

  // A window of the frame other than `bin` whose title starts with `title` (any titled one when
  // empty), or null.
  HWND OtherWindow(HWND bin, const std::string& title = std::string()) {
    for (HWND child : MdiChildren(mClient)) {
      const std::string text = WindowText(child);
      if (child != bin && IsWindowVisible(child) && !text.empty() && text.rfind(title, 0) == 0)
        return child;
    }
    return nullptr;
  }

  // A double click on the project window's row (1 the first) until such a window comes up.
  HWND OpenRow(HWND bin, int row, const std::string& title = std::string()) {
    const POINT at = ClientPoint(bin, kNameLeft + 60, kTableTop + (row - 1) * kRowHeight + 10);
    HWND window = nullptr;
    for (int attempt = 0; attempt < 4 && window == nullptr; ++attempt) {
      // A click on the info pane first, which does nothing there: under Wine the first click
      // after another window was active now and then only activates.
      const POINT info = ClientPoint(bin, 300, 40);
      Click(info.x, info.y);
      DoubleClick(at.x, at.y);
      window = WaitFor([&] { return OtherWindow(bin, title); }, 8000);
    }
    return window;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mBin = nullptr;
};

}  // namespace footagesession
