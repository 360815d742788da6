#include "plugins/frame/ToolboxGlue.h"

#include <windows.h>

namespace frame {

MouseSource& SystemMouseSource() {
  struct Cursor : MouseSource {
    Point Mouse(void* drawing_context) override {
      POINT p{};
      GetCursorPos(&p);
      if (HWND window = WindowFromDC(static_cast<HDC>(drawing_context))) ScreenToClient(window, &p);
      return Point{SInt16(p.y), SInt16(p.x)};
    }
    bool ButtonDown() override {
      // The primary button, whichever physical button the user has swapped it to.
      const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
      return (GetAsyncKeyState(button) & 0x8000) != 0;
    }
  };
  static Cursor cursor;
  return cursor;
}

}  // namespace frame
