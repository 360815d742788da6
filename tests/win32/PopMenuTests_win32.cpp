// The "PopMenu" drop-down driven through the combo-box messages, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/core/InputTaken_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "win32/PopMenu_win32.h"

namespace {

std::vector<std::pair<WPARAM, LPARAM>> gParentCommands;

// The pointer moved to a screen point, with a button change when given.
void MouseAt(POINT p, DWORD button) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((p.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((p.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  SendInput(1, &input, sizeof input);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gParentCommands.emplace_back(wParam, lParam);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// One parent for the suite: under Xvfb without a window manager Wine waits for every top-level
// window it unmaps.
class PopMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterPopMenuClass(instance));
    ASSERT_TRUE(RegisterPopMenuClass(instance));  // a second time is fine
    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hInstance = instance;
    parentClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    parentClass.lpszClassName = "PopMenuTestParent";
    RegisterClassA(&parentClass);
    mParent = CreateWindowExA(WS_EX_TOOLWINDOW, "PopMenuTestParent", "", WS_POPUP | WS_VISIBLE, 40,
                              40, 300, 200, nullptr, nullptr, instance, nullptr);
  }
  static void TearDownTestSuite() { DestroyWindow(mParent); }
  void SetUp() override {
    ASSERT_NE(mParent, nullptr);
    gParentCommands.clear();
  }
  void TearDown() override {
    while (HWND child = GetWindow(mParent, GW_CHILD)) DestroyWindow(child);
  }

  static HWND Make(int width, int height, int id = 77) {
    return CreateWindowExA(0, kPopMenuClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, width, height,
                           mParent, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleA(nullptr),
                           nullptr);
  }
  static HMENU MenuOf(HWND w) {
    return reinterpret_cast<HMENU>(GetWindowLongPtrA(w, kPopMenuMenuOffset));
  }
  static std::string Text(HWND w, int index) {
    char buffer[256] = "?";
    const LRESULT length =
        SendMessageA(w, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(length, LRESULT(std::string(buffer).size()));
    EXPECT_EQ(SendMessageA(w, CB_GETLBTEXTLEN, WPARAM(index), 0), length) << "the length asked";
    return buffer;
  }
  static std::string WindowText(HWND w) {
    char buffer[256] = {};
    GetWindowTextA(w, buffer, sizeof buffer);
    return buffer;
  }
  static HWND mParent;
};
HWND PopMenuTest::mParent = nullptr;

TEST_F(PopMenuTest, ItemsComeFromSemicolonTextsWithSeparatorsAndPositionIds) {
  HWND pop = Make(120, 20);
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(SendMessageA(pop, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(pop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red;-;blue")), 0);
  HMENU menu = MenuOf(pop);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(SendMessageA(pop, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 0u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 2u);
  EXPECT_NE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  // The first added item is selected and shown.
  EXPECT_EQ(SendMessageA(pop, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(WindowText(pop), "red");
  EXPECT_EQ(Text(pop, 2), "blue");
  EXPECT_EQ(Text(pop, 5), "");  // no such item: empty, 0

  // Inserting before an item, and past the end as an add (which selects what it added).
  EXPECT_EQ(SendMessageA(pop, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("green")), 1);
  EXPECT_EQ(Text(pop, 1), "green");
  EXPECT_EQ(SendMessageA(pop, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x;y")), 4);
  EXPECT_EQ(SendMessageA(pop, CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageA(pop, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(WindowText(pop), "x");
  EXPECT_EQ(SendMessageA(pop, CB_DELETESTRING, 0, 0), 5);
  EXPECT_EQ(Text(pop, 0), "green");
  EXPECT_EQ(SendMessageA(pop, CB_DELETESTRING, 40, 0), CB_ERR);
}

TEST_F(PopMenuTest, AChoiceFromTheMenuSelectsAndTellsTheParent) {
  HWND pop = Make(120, 20, 4400);
  SendMessageA(pop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Normal;Multiply;-;Screen"));
  // What TrackPopupMenu sends back: the item id, no control handle.
  EXPECT_EQ(SendMessageA(pop, WM_COMMAND, 3, 0), 1);
  EXPECT_EQ(SendMessageA(pop, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(WindowText(pop), "Screen");
  EXPECT_TRUE(gParentCommands.empty());  // posted, not sent
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  ASSERT_EQ(gParentCommands.size(), 1u);
  EXPECT_EQ(gParentCommands[0].first, MAKEWPARAM(4400, CBN_SELCHANGE));
  EXPECT_EQ(gParentCommands[0].second, reinterpret_cast<LPARAM>(pop));
}

TEST_F(PopMenuTest, TallControlsMarkTheSelectionAndTakeTheirFontsHeight) {
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC dc = GetDC(mParent);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(mParent, dc);

  struct Case {
    int height;
    bool checkMode;
  };
  for (const Case c : {Case{30, true}, Case{20, false}}) {
    HWND pop = Make(120, c.height);
    SendMessageA(pop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a;b;c"));
    HMENU menu = MenuOf(pop);
    SendMessageA(pop, CB_SETCURSEL, 2, 0);
    EXPECT_EQ((GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED) != 0, false) << c.height;
    EXPECT_EQ((GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED) != 0, c.checkMode) << c.height;
    SendMessageA(pop, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(pop, WM_GETFONT, 0, 0)), font);
    RECT r;
    GetWindowRect(pop, &r);
    EXPECT_EQ(r.bottom - r.top, c.checkMode ? metrics.tmHeight : c.height) << c.height;
    DestroyWindow(pop);
  }
}

TEST_F(PopMenuTest, DrawsAFieldAndADropButtonWithItsArrow) {
  HWND pop = Make(120, 20);
  SendMessageA(pop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  HWND narrow = CreateWindowExA(0, kPopMenuClassName, "", WS_CHILD | WS_VISIBLE, 200, 10, 16, 20,
                                mParent, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(mParent);
  UpdateWindow(pop);
  UpdateWindow(narrow);
  GdiFlush();
  struct Probe {
    HWND window;
    int x, y;
    COLORREF expected;
  };
  // The field is sunken by 2 pixels: the button is the 14 pixels left of x = 118, its arrow's
  // 7-pixel top row at the button's vertical middle less 2.
  const int buttonCentre = (104 + 118) / 2;
  const Probe probes[] = {
      {pop, 50, 15, GetSysColor(COLOR_WINDOW)},  // the field
      {pop, buttonCentre, 8, RGB(0, 0, 0)},      // arrow, top row
      {pop, buttonCentre - 3, 8, RGB(0, 0, 0)},
      {pop, buttonCentre, 11, RGB(0, 0, 0)},  // arrow tip
      {pop, buttonCentre - 1, 11, GetSysColor(COLOR_BTNFACE)},
      {narrow, 8, 8, RGB(0, 0, 0)},  // a narrow one is its button alone
      {narrow, 4, 15, GetSysColor(COLOR_BTNFACE)},
  };
  for (const Probe& p : probes) {
    HDC dc = GetDC(p.window);
    EXPECT_EQ(GetPixel(dc, p.x, p.y), p.expected) << p.x << "," << p.y;
    ReleaseDC(p.window, dc);
  }
}

// A button event at a screen point, the point carried in the same event. Sent from a thread
// other than the windows' own: it waits on that thread to take the pointer's arrival before the
// press, and the release before it ends.
void ClickAt(POINT p) {
  MouseAt(p, 0);
  const InputTaker taker = TakerAt(p);
  WaitForTakerToTake(taker);
  MouseAt(p, MOUSEEVENTF_LEFTDOWN);
  Sleep(60);  // the press held as a hand holds it
  MouseAt(p, MOUSEEVENTF_LEFTUP);
  WaitForTakerToTake(taker);
}

HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

template <typename Ready>
bool PollFor(Ready ready, DWORD milliseconds) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(20))
    if (ready()) return true;
  return ready();
}

// Real clicks: the control's menu drops on a click, an item clicked in it is chosen, and then
// every click on another control of the window reaches that control; the menu stays shut. The
// input runs on its own thread while this one pumps messages (the menu's loop among them).
TEST_F(PopMenuTest, AClickedChoiceLeavesTheMenuShutForClicksElsewhere) {
  HWND pop = Make(120, 20, 4401);
  SendMessageA(pop, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red;green;blue"));
  HWND other = CreateWindowExA(0, "button", "Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 160,
                               100, 100, 30, mParent, reinterpret_cast<HMENU>(INT_PTR(4402)),
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(mParent);
  SetFocus(mParent);
  auto centre = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const POINT popAt = centre(pop), otherAt = centre(other);
  constexpr int kPresses = 4;
  std::atomic<bool> dropped{false}, closed{false}, done{false};
  std::atomic<int> reopened{0};
  std::thread input([&] {
    ClickAt(popAt);
    HWND menu = nullptr;
    dropped = PollFor([&] { return (menu = OpenMenuWindow()) != nullptr; }, 3000);
    if (dropped) {
      RECT m;
      GetWindowRect(menu, &m);
      const int itemHeight = (m.bottom - m.top) / 3;
      ClickAt(POINT{(m.left + m.right) / 2, m.top + itemHeight * 2 + itemHeight / 2});
      closed = PollFor([] { return OpenMenuWindow() == nullptr; }, 3000);
    }
    for (int i = 0; closed && i < kPresses; ++i) {
      ClickAt(otherAt);
      if (PollFor([] { return OpenMenuWindow() != nullptr; }, 300)) {
        ++reopened;
        MouseAt(POINT{5, 5}, MOUSEEVENTF_LEFTDOWN);  // off the menu: shuts it
        MouseAt(POINT{5, 5}, MOUSEEVENTF_LEFTUP);
        PollFor([] { return OpenMenuWindow() == nullptr; }, 3000);
      }
    }
    done = true;
  });
  while (!done) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  input.join();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  UpdateWindow(pop);
  RECT shown;
  GetWindowRect(mParent, &shown);
  SaveScreenAreaBmp(std::string(VISTREL_SHOT_FOLDER) + "/popmenu-clicked-choice.bmp", shown);
  ASSERT_TRUE(dropped) << "a click on the control dropped no menu";
  ASSERT_TRUE(closed) << "the clicked item left the menu open";
  EXPECT_EQ(SendMessageA(pop, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(WindowText(pop), "blue");
  int choices = 0, otherClicks = 0;
  for (const auto& command : gParentCommands) {
    if (command.first == MAKEWPARAM(4401, CBN_SELCHANGE)) ++choices;
    if (command.first == MAKEWPARAM(4402, BN_CLICKED)) ++otherClicks;
  }
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(reopened, 0) << "clicks on the other control dropped the menu again";
  EXPECT_EQ(otherClicks, kPresses);
}

}  // namespace
