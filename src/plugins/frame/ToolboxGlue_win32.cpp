#include "plugins/frame/ToolboxGlue.h"

#include <windows.h>

namespace frame {

namespace {

// The cursor and the primary button as the host's window has them. The pointer can move on and
// the button come up between two polls of a control's drag (a quick drag, a busy machine): while
// the release waits in the queue with its point, the button reads as held for one more poll, and
// that poll's pointer is the point where it came up, so the drag ends at the release.
class Cursor : public MouseSource {
 public:
  Point Mouse(void* drawing_context) override {
    POINT p{};
    if (mOwed)
      p = mOwedRelease.pt;
    else
      GetCursorPos(&p);
    if (mInClick) {
      mFollowed = true;
      mLast = p;
    }
    if (HWND window = WindowFromDC(static_cast<HDC>(drawing_context))) ScreenToClient(window, &p);
    return Point{SInt16(p.y), SInt16(p.x)};
  }
  bool ButtonDown() override {
    // The messages name the logical button (the primary one is "left" whether or not swapped);
    // the asynchronous state names the physical one.
    MSG release;
    if (PeekMessageA(&release, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
      if (mEnded && Same(release, mEndedRelease)) return false;
      if (mInClick && mFollowed && !mOwed && (release.pt.x != mLast.x || release.pt.y != mLast.y)) {
        mOwed = true;
        mOwedRelease = release;
        return true;
      }
      mEnded = true;
      mEndedRelease = release;
    } else {
      const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
      if ((GetAsyncKeyState(button) & 0x8000) != 0) {
        if (!mInClick) {
          mInClick = true;
          mFollowed = false;
        }
        mOwed = false;
        return true;
      }
    }
    mInClick = mFollowed = mOwed = false;
    return false;
  }

 private:
  static bool Same(const MSG& a, const MSG& b) {
    return a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
  }
  bool mInClick = false, mFollowed = false, mOwed = false, mEnded = false;
  POINT mLast{};
  MSG mOwedRelease{}, mEndedRelease{};
};

}  // namespace

MouseSource& SystemMouseSource() {
  static Cursor cursor;
  return cursor;
}

}  // namespace frame
