// The real-input helpers against a window of their own on another thread, one that takes its
// input slowly: a click, a chord or typed text has been taken when the helper returns, and two
// clicks at one place stay two clicks while a double click stays one.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

namespace {

// Longer than any pause the helpers once kept after a release or a key (300 ms), so a helper that
// went on after a pause would return before the window took its input.
constexpr DWORD kSlowMs = 500;

struct Counts {
  volatile LONG downs = 0, ups = 0, doubles = 0, keyUps = 0, chars = 0;
};
Counts gCounts;
std::string gTyped;  // written by the window's thread only, read once its count is in

LRESULT CALLBACK SlowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      InterlockedIncrement(&gCounts.downs);
      return 0;
    case WM_LBUTTONDBLCLK:
      InterlockedIncrement(&gCounts.doubles);
      return 0;
    case WM_LBUTTONUP:
      Sleep(kSlowMs);  // a program busy with the click: time is what the fixture is about
      InterlockedIncrement(&gCounts.ups);
      return 0;
    case WM_KEYUP:
      if (wParam != VK_PACKET) {  // typed text is slow in its characters below
        Sleep(kSlowMs);           // the same for a key
        InterlockedIncrement(&gCounts.keyUps);
      }
      return 0;
    case WM_CHAR:
      Sleep(kSlowMs / 2);  // and for each character
      gTyped += char(wParam);
      InterlockedIncrement(&gCounts.chars);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// The window, 300 x 200 at (200, 200), on a thread of its own that serves it until it ends.
class SlowWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gCounts.downs = gCounts.ups = gCounts.doubles = gCounts.keyUps = gCounts.chars = 0;
    gTyped.clear();
    mReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    mThread = CreateThread(nullptr, 0, &SlowWindow::Serve, this, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(mReady, 10000), WAIT_OBJECT_0);
    ASSERT_NE(mWindow, nullptr);
    SetForegroundWindow(mWindow);
    ASSERT_TRUE(WaitUntil([&] {
      return GetForegroundWindow() == mWindow && WindowFromPoint(Center()) == mWindow;
    })) << "the window never came to the front";
    ArriveAt(Center(), 0);
    ASSERT_TRUE(WaitForWindowToTake(mWindow));
    gCounts.downs = gCounts.ups = gCounts.doubles = gCounts.keyUps = gCounts.chars = 0;
  }
  void TearDown() override {
    if (mWindow != nullptr) PostMessageA(mWindow, WM_CLOSE, 0, 0);
    if (mThread != nullptr) {
      WaitForSingleObject(mThread, 10000);
      CloseHandle(mThread);
    }
    CloseHandle(mReady);
  }
  static POINT Center() { return POINT{350, 300}; }

 private:
  static DWORD WINAPI Serve(LPVOID self) {
    auto& test = *static_cast<SlowWindow*>(self);
    WNDCLASSA kind{};
    kind.style = CS_DBLCLKS;
    kind.lpfnWndProc = SlowProc;
    kind.hInstance = GetModuleHandleA(nullptr);
    kind.hCursor = LoadCursor(nullptr, IDC_ARROW);
    kind.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    kind.lpszClassName = "RealInputSlowWindow";
    RegisterClassA(&kind);
    test.mWindow = CreateWindowExA(WS_EX_TOPMOST, kind.lpszClassName, "slow", WS_POPUP | WS_VISIBLE,
                                   200, 200, 300, 200, nullptr, nullptr, kind.hInstance, nullptr);
    SetEvent(test.mReady);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      if (message.message == WM_CLOSE || !IsWindow(test.mWindow)) break;
    }
    if (IsWindow(test.mWindow)) DestroyWindow(test.mWindow);
    return 0;
  }

 protected:
  HWND mWindow = nullptr;

 private:
  HANDLE mReady = nullptr;
  HANDLE mThread = nullptr;
};

TEST_F(SlowWindow, EachClickHelperReturnsOnceTheWindowTookTheRelease) {
  struct Case {
    const char* name;
    void (*click)(POINT);
  };
  const Case cases[] = {
      {"Click", [](POINT p) { Click(p.x, p.y); }},
      {"ClickAt", [](POINT p) { ClickAt(p); }},
      {"DragAt",
       [](POINT p) {
         DragAt(p, POINT{p.x + 40, p.y + 20});
       }},
  };
  LONG ups = 0;
  for (const Case& c : cases) {
    c.click(Center());
    ++ups;
    EXPECT_EQ(gCounts.ups, ups) << c.name << " returned before the window took its release";
  }
}

TEST_F(SlowWindow, ClicksAtOnePlaceStayClicksAndADoubleClickIsOne) {
  Click(Center().x, Center().y);
  ClickAt(Center());
  Click(Center().x + 1, Center().y + 1);
  EXPECT_EQ(gCounts.downs, 3);
  EXPECT_EQ(gCounts.doubles, 0) << "two clicks at one place became a double click";
  // Right after a click at the same place, so its first press must not pair with that click's.
  DoubleClick(Center().x, Center().y);
  EXPECT_EQ(gCounts.downs, 4);
  EXPECT_EQ(gCounts.doubles, 1);
  EXPECT_EQ(gCounts.ups, 5);
}

TEST_F(SlowWindow, ChordAndTypedTextAreTakenWhenTheyReturn) {
  Chord({'K'});
  EXPECT_EQ(gCounts.keyUps, 1) << "Chord returned before the window took the key";
  TypeText("ab");
  EXPECT_EQ(gCounts.chars, 3) << "TypeText returned before the window took the characters";
  EXPECT_EQ(gTyped.substr(gTyped.size() - 2), "ab");
}

}  // namespace
