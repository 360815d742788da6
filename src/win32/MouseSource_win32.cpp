#include "win32/MouseSource_win32.h"

#include <windows.h>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "win32/WindowProcs_win32.h"

namespace {

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The messages name the logical button: the primary one's release is WM_LBUTTONUP whether or not
// the buttons are swapped (the asynchronous key state, below, names the physical one).
UINT PrimaryUp() { return WM_LBUTTONUP; }

UInt16 ModifierOf(WPARAM key) {
  switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
      return shiftKey;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      return cmdKey;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      return optionKey;
    default:
      return 0;
  }
}

class Win32MouseSource : public QueuedReleaseMouseSource {
 public:
  // Once the button has come up, Shift and Ctrl as its release message has them (the state when
  // it came, however late the loop asks: a busy program would otherwise miss a key let go just
  // after the button, and under Wine the release's own move can set the key state back).
  UInt16 GetModifiers() override {
    UInt16 modifiers = 0;
    if (KeyDown(VK_SHIFT)) modifiers |= shiftKey;
    if (KeyDown(VK_CONTROL)) modifiers |= cmdKey;
    if (KeyDown(VK_MENU)) modifiers |= optionKey;
    MSG release;
    if (PeekMessageA(&release, nullptr, PrimaryUp(), PrimaryUp(), PM_NOREMOVE)) {
      modifiers &= UInt16(~(shiftKey | cmdKey));
      if ((release.wParam & MK_SHIFT) != 0) modifiers |= shiftKey;
      if ((release.wParam & MK_CONTROL) != 0) modifiers |= cmdKey;
    }
    return modifiers;
  }
  // Under Wine a move under the drag's capture brings a crossing event, and with it the key state
  // set back to the X server's (all up for keys sent as input), with no key message; a key let go
  // sends its key-up to this thread, which has the focus, and the polling loop leaves it queued.
  // The first waiting key-up of each kind is looked at: a hand lets one key go at a time, and the
  // loop asks at every poll.
  UInt16 GetModifiersSincePress(UInt16 atPress) override {
    UInt16 letGo = 0;
    MSG key;
    for (UINT up : {UINT(WM_KEYUP), UINT(WM_SYSKEYUP)})
      if (PeekMessageA(&key, nullptr, up, up, PM_NOREMOVE)) letGo |= ModifierOf(key.wParam);
    return UInt16(GetModifiers() | (atPress & (shiftKey | cmdKey | optionKey) & ~letGo));
  }
  // Lets the system run (and the input that moves the mouse arrive) between two polls.
  void Pause() override { Sleep(5); }
  void DiscardClicks() override {
    MSG click;
    while (PeekMessageA(&click, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) Note(click);
    while (PeekMessageA(&click, nullptr, WM_NCLBUTTONDOWN, WM_NCMBUTTONDBLCLK, PM_REMOVE))
      Note(click);
  }

 protected:
  // The asynchronous state alone can still read as up just after the press (Wine keeps it for a
  // few milliseconds after it was last read), so the state of the messages taken so far counts
  // too.
  bool ButtonHeld() override {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? VK_RBUTTON : VK_LBUTTON;
    return KeyDown(button) || (GetKeyState(button) & 0x8000) != 0;
  }
  // The release's own point: where the system saw the button come up.
  bool QueuedRelease(Release& outRelease) override {
    const UINT up = PrimaryUp();
    MSG release;
    if (!PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE)) return false;
    outRelease = Release{Point{SInt16(release.pt.y), SInt16(release.pt.x)}, UInt32(release.time)};
    return true;
  }
  // Under Wine a read of the pointer answers with the X server's once the input is a tenth of a
  // second old, and that one stays where the last warp the server allowed left it (another client
  // holding the pointer refuses the rest): a drag held still would jump back there. So while a
  // click is followed, the moves queued for the program count too, and a read the system's own
  // history dates before the newest of them is that stale pointer. On Windows the read is never
  // older than the queue, and the pointer over another program's window reads as it is.
  Point CursorNow(bool followingClick) override {
    if (followingClick) {
      MSG move;
      while (PeekMessageA(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) Note(move);
    }
    POINT at{};
    GetCursorPos(&at);
    if (followingClick && mNewestSeen && (at.x != mNewest.x || at.y != mNewest.y) &&
        ReadBefore(at, mNewestTime))
      at = mNewest;
    return Point{SInt16(at.y), SInt16(at.x)};
  }
  // Only this click's input counts: an earlier click's could make a true read look stale. The
  // press that began it is its first: before any move comes, a read the system's history dates
  // before the press is the stale pointer too (a stroke held still after its press ran its first
  // segment to where the X server's pointer was left). It is known where the last message taken
  // is that press.
  void ClickBegins() override {
    mNewestSeen = false;
    const EventRecord& event = CurrentEventRecord();
    const DWORD pos = GetMessagePos();
    const DWORD time = DWORD(GetMessageTime());
    const POINT at{SInt16(LOWORD(pos)), SInt16(HIWORD(pos))};
    if (CurrentEventIsPress() && event.where.h == at.x && event.where.v == at.y &&
        event.when == UInt32(UInt64(time) * 60 / 1000))
      Note(at, time);
  }
  Point ToPort(const LWindow* window, Point screen) override {
    POINT at{screen.h, screen.v};
    if (window != nullptr && window->GetNativeWindow() != nullptr)
      ScreenToClient(static_cast<HWND>(window->GetNativeWindow()), &at);
    return Point{SInt16(at.y), SInt16(at.x)};
  }

 private:
  // Input taken from the queue: the newest point and its time stamp (the clock wraps: compared
  // by difference).
  void Note(const MSG& input) { Note(input.pt, input.time); }
  void Note(POINT at, DWORD time) {
    if (mNewestSeen && LONG(time - mNewestTime) < 0) return;
    mNewestSeen = true;
    mNewest = at;
    mNewestTime = time;
  }
  // Whether the system's history of pointer moves has `at` last earlier than `time` (false when
  // it has no such point: a place no input put the pointer is taken as read).
  static bool ReadBefore(POINT at, DWORD time) {
    MOUSEMOVEPOINT read{};
    read.x = at.x;
    read.y = at.y;
    MOUSEMOVEPOINT last{};
    if (GetMouseMovePointsEx(sizeof read, &read, &last, 1, GMMP_USE_DISPLAY_POINTS) < 1)
      return false;
    return LONG(last.time - time) < 0;
  }

  bool mNewestSeen = false;
  POINT mNewest{};
  DWORD mNewestTime = 0;
};

Win32MouseSource gSource;

}  // namespace

void InstallWin32MouseSource() { SetMouseSource(&gSource); }
