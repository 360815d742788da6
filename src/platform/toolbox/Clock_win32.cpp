// The keyboard as the system sees it now, through GetAsyncKeyState.

#include <windows.h>

#include <vector>

#include "platform/toolbox/ClockHost.h"

namespace {

class AsyncKeys final : public ToolboxKeySource {
 public:
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
  // The thread's key state: the toggle follows the key messages this thread has taken.
  bool IsKeyToggled(int virtualKey) override { return (GetKeyState(virtualKey) & 1) != 0; }
  void DiscardQueuedPresses(int virtualKey) override {
    for (DWORD start = GetTickCount(); IsKeyDown(virtualKey) && GetTickCount() - start < 2000;)
      Sleep(10);
    MSG message;
    for (UINT kind : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
      // Each of the key's own, leaving the rest in order.
      std::vector<MSG> others;
      while (PeekMessageA(&message, nullptr, kind, kind, PM_REMOVE)) {
        // Escape's character is its key's number.
        if (message.wParam != WPARAM(virtualKey)) others.push_back(message);
      }
      for (const MSG& kept : others)
        PostMessageA(kept.hwnd, kept.message, kept.wParam, kept.lParam);
    }
  }
};

}  // namespace

ToolboxKeySource& SystemKeySource() {
  static AsyncKeys keys;
  return keys;
}
