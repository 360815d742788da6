// The program under Wine with a clip window and the player palette, for the suites of the in/out
// bar's Insert Frames... and Delete Frames...: the bar's pop-up and dialogs driven by real input,
// the clip's frames stepped and compared on the screen, Ctrl+Z.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace inoutbar {

using Frame = std::vector<UInt8>;

inline void KeyChord(std::initializer_list<WORD> keys) {
  Chord(keys);
  WaitForForegroundToShow();
}

// The part of the view compared: the image's top left, clear of the player palette beside it.
inline constexpr int kSeenW = 200, kSeenH = 140;

// Pixels whose colour is not the wanted frame's (an empty one: not the first pixel's colour, a
// blank frame); the first one described.
inline int WrongColours(const Frame& shown, const Frame& want, std::string* first) {
  int wrong = 0;
  for (int y = 0; y < kSeenH; ++y)
    for (int x = 0; x < kSeenW; ++x) {
      const UInt8* got = &shown[(size_t(y) * kSeenW + x) * 4];
      const UInt8* expected = want.empty() ? &shown[0] : &want[(size_t(y) * kSeenW + x) * 4];
      if (std::memcmp(got, expected, 3) == 0 || wrong++ > 0) continue;
      char text[160];
      std::snprintf(text, sizeof text, "(%d, %d) shows %02x%02x%02x, expected %02x%02x%02x", x, y,
                    got[2], got[1], got[0], expected[2], expected[1], expected[0]);
      *first = text;
    }
  return wrong;
}

// The fixture's session; the suite starts the program and fills in the windows.
class InOutBarUnderWine : public ::testing::Test {
 protected:
  // shotPrefix: the screenshots' path up to the name of each.
  explicit InOutBarUnderWine(std::string shotPrefix) : mShotPrefix(std::move(shotPrefix)) {}
  void Shot(const std::string& name) const { SaveScreenShot(mShotPrefix + name + ".png"); }
  // The window in front, and the player palette showing it.
  void FocusOn(HWND window) {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
    if (FindVisibleWindowOf(mVistrel, "LFloaterClass", "Player") == nullptr)
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(5000, 0), 0);
    mPlayer =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Player"); }, 10000);
    ASSERT_NE(mPlayer, nullptr);
    WaitForProgramIdle(mVistrel);  // the player follows the frontmost clip view at idle time
  }
  // Starts `program` on projects\\<project> in `workFolder` and finds the clip window titled
  // `clipTitle`; a run before it, ended by Quit, is closed first.
  void Launch(const std::string& program, const std::string& workFolder, const std::string& project,
              const char* clipTitle) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    if (mVistrel.info.hProcess != nullptr) {
      CloseHandle(mVistrel.info.hProcess);
      CloseHandle(mVistrel.info.hThread);
      mVistrel.info = PROCESS_INFORMATION{};
      mVistrel.ok = false;
    }
    StartProgram(mVistrel, program, "projects\\" + project, workFolder.c_str());
    ASSERT_TRUE(mVistrel.ok) << program << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    // By its title: the project's window may be the only child for a moment.
    mSource = WaitFor([&] { return FindChildTitled(mClient, clipTitle); }, 20000);
    ASSERT_NE(mSource, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  }
  // Quit, every question answered No.
  void Quit() {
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
  void WaitForCommandToEnd() {
    WaitForProgramIdle(mVistrel, 20000);
    WaitForWindowToShow(mFrame);
  }
  // Item `item` (from 1) of the in/out bar's pop-up, opened with a right click on the bar (again
  // while a busy program lost the click), chosen with the arrow keys and Return.
  void ChooseBarItem(int item, const std::string& shot) {
    ArriveAt({900, 800}, 0);  // off the bar first, so the press below follows an arrival
    WaitForProgramIdle(mVistrel);
    HWND popup = nullptr;
    for (int attempt = 0; attempt < 3 && popup == nullptr; ++attempt) {
      POINT p{47 + 68, 94 + 3};
      ClientToScreen(mPlayer, &p);
      ArriveAt(p);
      MouseAt(p, MOUSEEVENTF_RIGHTDOWN);
      MouseAt(p, MOUSEEVENTF_RIGHTUP);
      popup = WaitFor(FrontPopup, 3000);
    }
    ASSERT_NE(popup, nullptr) << "a right click on the in/out bar opened no pop-up";
    WaitForProgramIdle(mVistrel);  // the menu's loop waiting for keys
    for (int k = 0; k < item; ++k) Chord({VK_DOWN});
    Shot(shot);
    Chord({VK_RETURN});
  }
  // The dialog `title` after the bar's item, its field (all of it) typed over, Return.
  void AnswerDialog(const char* title, const std::string& digits, const std::string& shot) {
    HWND dialog =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", title); }, 10000);
    ASSERT_NE(dialog, nullptr) << title
                               << " did not ask; box: " << ChildTexts(FindDialogOf(mVistrel));
    WaitForWindowToShow(dialog);
    Chord({VK_END});
    for (int k = 0; k < 6; ++k) Chord({VK_BACK});
    TypeDigits(digits);
    WaitForWindowToShow(dialog);
    Shot(shot);
    Chord({VK_RETURN});
    ASSERT_NE(WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 10000),
              nullptr)
        << title << ": the dialog stayed";
    WaitForCommandToEnd();
  }
  // The view once two looks a moment apart agree (a loaded Wine paints late).
  Frame Settled(HWND window) {
    Frame last = ViewPixels(window, kSeenW, kSeenH), now;
    for (int i = 0; i < 30; ++i) {
      Sleep(150);  // a polling step
      now = ViewPixels(window, kSeenW, kSeenH);
      if (now == last) break;
      last = now;
    }
    return now;
  }
  // The frames from Home on, stepped with X, each as a frame was seen before (empty: a blank
  // frame), then End showing the last: the clip's length.
  void ExpectFrames(HWND window, const std::vector<Frame>& frames, const std::string& what) {
    const auto expectShown = [&](const Frame& want, const std::string& which) {
      std::string first;
      int wrong = 0;
      WaitUntil(
          [&] {
            return (wrong = WrongColours(ViewPixels(window, kSeenW, kSeenH), want, &first)) == 0;
          },
          3000);
      EXPECT_EQ(wrong, 0) << what << ", " << which << ": " << first;
    };
    KeyChord({VK_HOME});
    for (size_t k = 0; k < frames.size(); ++k) {
      expectShown(frames[k], "frame " + std::to_string(k + 1));
      KeyChord({'X'});
    }
    KeyChord({VK_END});
    expectShown(frames.back(), "the last frame (End)");
  }
  // Frames 1 to count as the window shows them.
  std::vector<Frame> SeeFrames(HWND window, int count) {
    std::vector<Frame> seen;
    KeyChord({VK_HOME});
    for (int k = 1; k <= count; ++k) {
      WaitForCommandToEnd();
      seen.push_back(Settled(window));
      KeyChord({'X'});
    }
    return seen;
  }
  void GoToFrame(int frame) {
    KeyChord({VK_HOME});
    for (int k = 1; k < frame; ++k) KeyChord({'X'});
    WaitForCommandToEnd();
  }
  void Undo() {
    KeyChord({VK_CONTROL, 'Z'});
    WaitForCommandToEnd();
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mSource = nullptr, mPlayer = nullptr;

 private:
  std::string mShotPrefix;
};

}  // namespace inoutbar
