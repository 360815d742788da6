// A press keeps the Alt the program's key messages left down, and an Alt released where the
// program's windows do not see it (a dialog's field, a loop of its own) does not stay noted down.
#include <gtest/gtest.h>

#include <windows.h>

#include "win32/WindowProcs_win32.h"

namespace {

// The message through the queue and off it as a plain loop takes it, then to its window.
void Take(HWND window, UINT message, WPARAM key) {
  PostMessageA(window, message, key, message == WM_KEYUP ? LPARAM(0xC0000001) : 1);
  MSG taken{};
  ASSERT_TRUE(PeekMessageA(&taken, window, message, message, PM_REMOVE));
  DispatchMessageA(&taken);
}

TEST(PressModifiers, AltIsHeldByTheKeyMessagesTakenWhicheverWindowTookThem) {
  ASSERT_TRUE(RegisterClassLibraryWindowClasses(GetModuleHandleA(nullptr)));
  ASSERT_TRUE(NoteKeyMessagesTaken());
  HWND ours = CreateWindowA(kLWindowClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND field = CreateWindowA("EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* what;
    HWND down, up;  // who takes Alt's down and up (null: no up)
    UInt16 expected;
  };
  const Case cases[] = {
      {"down in our window", ours, nullptr, optionKey},
      {"down and up in our window", ours, ours, 0},
      {"down in ours, up in a field", ours, field, 0},
      {"down in a field", field, nullptr, optionKey},
  };
  for (const Case& c : cases) {
    Take(ours, WM_KEYUP, VK_MENU);  // nothing held
    Take(c.down, WM_KEYDOWN, VK_MENU);
    if (c.up != nullptr) Take(c.up, WM_KEYUP, VK_MENU);
    EXPECT_EQ(PressModifiers(0) & optionKey, c.expected) << c.what;
  }
  // The press's own Shift and Ctrl.
  Take(ours, WM_KEYUP, VK_MENU);
  EXPECT_EQ(PressModifiers(MK_SHIFT | MK_CONTROL), UInt16(shiftKey | cmdKey));
  DestroyWindow(field);
  DestroyWindow(ours);
}

}  // namespace
