#include "platform/win32/MouseSource_win32.h"

#include <windows.h>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"

namespace {

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

class Win32MouseSource : public MouseSource {
 public:
  bool StillDown() override {
    return KeyDown(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON);
  }
  Point GetMouse(const LWindow* window) override {
    POINT at{};
    GetCursorPos(&at);
    if (window != nullptr && window->GetNativeWindow() != nullptr)
      ScreenToClient(static_cast<HWND>(window->GetNativeWindow()), &at);
    return Point{SInt16(at.y), SInt16(at.x)};
  }
  UInt16 GetModifiers() override {
    UInt16 modifiers = 0;
    if (KeyDown(VK_SHIFT)) modifiers |= shiftKey;
    if (KeyDown(VK_CONTROL)) modifiers |= cmdKey;
    if (KeyDown(VK_MENU)) modifiers |= optionKey;
    return modifiers;
  }
  // Lets the system run (and the input that moves the mouse arrive) between two polls.
  void Pause() override { Sleep(5); }
};

Win32MouseSource gSource;

}  // namespace

void InstallWin32MouseSource() { SetMouseSource(&gSource); }
