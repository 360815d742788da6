#include "win32/MouseSource_win32.h"

#include <windows.h>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"

namespace {

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

class Win32MouseSource : public MouseSource {
 public:
  // As the Toolbox has it: the button is down and its release is not waiting in the queue. The
  // asynchronous state alone can still read as up just after the press (Wine keeps it for a few
  // milliseconds after it was last read), so the state of the messages taken so far counts too;
  // the queued release ends the click in either case.
  bool StillDown() override {
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    MSG release;
    const UINT up = swapped ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE)) return false;
    const int button = swapped ? VK_RBUTTON : VK_LBUTTON;
    return KeyDown(button) || (GetKeyState(button) & 0x8000) != 0;
  }
  Point GetMouse(const LWindow* window) override {
    POINT at{};
    GetCursorPos(&at);
    if (window != nullptr && window->GetNativeWindow() != nullptr)
      ScreenToClient(static_cast<HWND>(window->GetNativeWindow()), &at);
    return Point{SInt16(at.y), SInt16(at.x)};
  }
  // The queued release's own point (where the system saw the button come up); with the release
  // already taken, the pointer now.
  bool GetReleasePoint(const LWindow* window, Point& outWhere) override {
    const UINT up = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? WM_RBUTTONUP : WM_LBUTTONUP;
    MSG release;
    POINT at{};
    if (PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE))
      at = release.pt;
    else
      GetCursorPos(&at);
    if (window != nullptr && window->GetNativeWindow() != nullptr)
      ScreenToClient(static_cast<HWND>(window->GetNativeWindow()), &at);
    outWhere = Point{SInt16(at.y), SInt16(at.x)};
    return true;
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
  void DiscardClicks() override {
    MSG click;
    while (PeekMessageA(&click, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
    while (PeekMessageA(&click, nullptr, WM_NCLBUTTONDOWN, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
    }
  }
};

Win32MouseSource gSource;

}  // namespace

void InstallWin32MouseSource() { SetMouseSource(&gSource); }
