// Real input for the program tests under Wine: keys and the mouse through SendInput, so that the
// key and button states change as the user's would.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/app/core/InputTaken_win32.h"

// After input sent to `taker`: until its thread has taken it, at most a couple of seconds, then
// the test goes on. With no thread of another process to ask (a window of this one, or no window
// left), a pause of `unaskedMs` instead: nothing else tells when the input was taken.
inline void WaitForInputTaken(const InputTaker& taker, DWORD unaskedMs) {
  if (taker.thread == 0 || taker.thread == GetCurrentThreadId() ||
      StandingWindowOf(taker) == nullptr) {
    Sleep(unaskedMs);  // no thread to ask: the pause is all there is
    return;
  }
  WaitForTakerToTake(taker, 2000);
}

inline void SendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  Sleep(30);  // a typing hand's pace: key events apart in time, as a keyboard sends them
}

// Wine moves the X pointer for every SendInput move under a pointer grab, so the window under it
// takes an EnterNotify, and the keymap that follows puts Ctrl, Alt and Shift back to what the X
// server holds (all up: it never sees SendInput's keys). Each Wine process does that when it next
// waits for messages, which a loaded program does late: after a modifier the test pressed since.
// This lets the crossing events of the moves so far reach both processes and be handled: this
// process waits for messages once, and the foreground window's thread answers two messages (between
// them it has waited for messages and so handled what X had sent it).
inline void LetWineTakeTheMoves() {
  Sleep(40);  // the X server's crossing events come on its own clock, after the moves
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
  if (HWND front = GetForegroundWindow())
    for (int trip = 0; trip < 2; ++trip) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(front, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &answer);
    }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

// A modifier held down while this lives. It goes down once the moves made so far can no longer put
// it back up (LetWineTakeTheMoves); a focus change or a crossing that still comes (a move while it
// is held, a window that opens) puts it up, so a watcher sends it down again whenever it reads it
// up.
class HeldKey {
 public:
  explicit HeldKey(WORD key) : mKey(key), mStop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    LetWineTakeTheMoves();
    SendKey(key, true);
    LetWineTakeTheMoves();
    if ((GetAsyncKeyState(key) & 0x8000) == 0) SendKey(key, true);
    mWatcher = CreateThread(nullptr, 0, &HeldKey::Watch, this, 0, nullptr);
  }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;
  ~HeldKey() {
    Release();
    CloseHandle(mStop);
  }
  // Lets the key go; later calls do nothing.
  void Release() {
    if (mWatcher == nullptr) return;
    SetEvent(mStop);
    WaitForSingleObject(mWatcher, INFINITE);
    CloseHandle(mWatcher);
    mWatcher = nullptr;
    SendKey(mKey, false);
  }
  // How often the key was found up and sent again.
  LONG Resent() const { return mResent; }

 private:
  static DWORD WINAPI Watch(LPVOID self) {
    auto& held = *static_cast<HeldKey*>(self);
    while (WaitForSingleObject(held.mStop, 10) == WAIT_TIMEOUT)
      if ((GetAsyncKeyState(held.mKey) & 0x8000) == 0) {
        SendKey(held.mKey, true);
        InterlockedIncrement(&held.mResent);
      }
    return 0;
  }

  WORD mKey;
  HANDLE mStop;
  HANDLE mWatcher = nullptr;
  volatile LONG mResent = 0;
};

inline bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      return true;
    default:
      return false;
  }
}

// Presses the keys in order and lets them go in reverse: {VK_CONTROL, 'Q'} is Ctrl+Q. The moves
// made before cannot put its modifiers up (LetWineTakeTheMoves), and before each other key the
// modifiers already down are read back and sent again if Wine put them up all the same.
inline void Chord(const std::vector<WORD>& keys) {
  if (!keys.empty() && IsModifierKey(keys.front())) LetWineTakeTheMoves();
  const InputTaker taker = KeyTaker();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!IsModifierKey(keys[i]) && i > 0 && IsModifierKey(keys[i - 1])) {
      // A reset the program has pending lands before the modifiers are read back.
      LetWineTakeTheMoves();
      for (size_t held = 0; held < i; ++held)
        if (IsModifierKey(keys[held]) && (GetAsyncKeyState(keys[held]) & 0x8000) == 0)
          SendKey(keys[held], true);
    }
    SendKey(keys[i], true);
  }
  for (size_t i = keys.size(); i-- > 0;) SendKey(keys[i], false);
  WaitForInputTaken(taker, 100);
}
inline void Chord(std::initializer_list<WORD> keys) { Chord(std::vector<WORD>(keys)); }

// Windows may take an Alt let go alone as a step into the menu bar: the program's thread `thread`
// is taken out of it. The program has taken the keys once its frame answers; a menu mode it went
// into shows then.
inline void LeaveMenuMode(DWORD thread, HWND frame) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  for (int i = 0; i < 5; ++i) {
    WaitForWindowToTake(frame);
    if (!GetGUIThreadInfo(thread, &info) || !(info.flags & GUI_INMENUMODE)) break;
    Chord({VK_ESCAPE});
  }
}

inline void TypeDigits(const std::string& digits) {
  for (char c : digits) Chord({WORD(c)});
}

// Characters as the keyboard sends them (VK_PACKET), for a path with its colon and backslashes.
inline void TypeText(const std::string& text) {
  const InputTaker taker = KeyTaker();
  for (char c : text) {
    INPUT input[2]{};
    for (INPUT& i : input) {
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = WORD(static_cast<unsigned char>(c));
      i.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(15);  // a typing hand's pace
  }
  WaitForInputTaken(taker, 100);
}

// The frontmost open popup menu, or null.
inline HWND FrontPopup() {
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[16] = {};
    if (IsWindowVisible(w) && GetClassNameA(w, name, sizeof name) &&
        std::strcmp(name, "#32768") == 0)
      return w;
  }
  return nullptr;
}

// How many popup menus show.
inline int VisibleMenus() {
  int count = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, "#32768", nullptr))
    count += IsWindowVisible(w) ? 1 : 0;
  return count;
}

// The last press these helpers sent. A press near it (the double-click rectangle about it) within
// the double-click time reaches the program as the second press of a double click.
struct SentPress {
  bool sent = false;
  DWORD tick = 0;
  POINT at{};
};
inline SentPress& LastSentPress() {
  static SentPress last;
  return last;
}

// Before a press at `at` that is to be a click of its own: the rest of the double-click time of
// the last press when it was near, and a margin for the two clocks' steps. Time is the input here.
inline void WaitOutDoubleClickBefore(POINT at) {
  const SentPress& last = LastSentPress();
  if (!last.sent || std::abs(at.x - last.at.x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2 ||
      std::abs(at.y - last.at.y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2)
    return;
  const DWORD apart = GetDoubleClickTime() + 50;
  const DWORD since = GetTickCount() - last.tick;
  if (since < apart) Sleep(apart - since);
}

// Notes a press just sent: its time is read after the send, no earlier than the program's.
inline void NotePress(POINT at) {
  SentPress& last = LastSentPress();
  last.sent = true;
  last.tick = GetTickCount();
  last.at = at;
}

inline void MoveMouse(int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  Sleep(50);  // a hand's pace between two moves
}

// Wine can deliver a press where the pointer was before the last move, even after this process
// reads the new place (the program's view of the pointer follows later): so the pointer goes
// there, a pixel aside and back, waits until it reads there and rests `restMs` before a press.
inline void ArriveAt(POINT aim, DWORD restMs = 400) {
  // The X server echoes each move on its own clock: the moves are apart in time so that each
  // echo comes before the next move.
  MoveMouse(aim.x, aim.y);
  Sleep(150);  // the X server's echo of this move before the next
  MoveMouse(aim.x + 1, aim.y);
  Sleep(150);  // the same
  MoveMouse(aim.x, aim.y);
  POINT q{};
  for (int read = 0; read < 100; ++read) {
    GetCursorPos(&q);
    if (std::abs(q.x - aim.x) <= 1 && std::abs(q.y - aim.y) <= 1) break;
    Sleep(20);  // a polling step
  }
  Sleep(restMs);  // the pointer at rest: a hand's time before the press
}

// Whether the pointer reads off `aim` once the input has been still for longer than the tenth of
// a second in which Wine answers a read with the input's place: it then answers with the X
// server's pointer, which does not follow the input while another X client holds the pointer
// grabbed (the moves and presses still reach the programs where the input put them).
inline bool PointerHeldOff(POINT aim) {
  Sleep(150);  // past Wine's tenth of a second
  POINT q{};
  GetCursorPos(&q);
  return std::abs(q.x - aim.x) > 1 || std::abs(q.y - aim.y) > 1;
}

// While this lives another X client holds the pointer, as any program may: a popup menu of this
// process, in a thread of its own, at the screen's corner (Wine grabs the X pointer for a menu).
// The input still reaches the programs where it puts the pointer, but the X server's pointer stays
// where it was, and a read of the pointer once the input is a tenth of a second old answers that.
class PointerHeldElsewhere {
 public:
  PointerHeldElsewhere() : mReady(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    DWORD menuThread = 0;
    mThread = CreateThread(nullptr, 0, &PointerHeldElsewhere::Run, this, 0, &menuThread);
    WaitForSingleObject(mReady, 5000);
    // The grab comes with the menu's mode.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    for (int poll = 0; poll < 250; ++poll) {
      if (GetGUIThreadInfo(menuThread, &info) && (info.flags & GUI_INMENUMODE) != 0) break;
      Sleep(20);  // a polling step
    }
  }
  PointerHeldElsewhere(const PointerHeldElsewhere&) = delete;
  PointerHeldElsewhere& operator=(const PointerHeldElsewhere&) = delete;
  ~PointerHeldElsewhere() {
    PostMessageA(mOwner, WM_CANCELMODE, 0, 0);
    WaitForSingleObject(mThread, 5000);
    CloseHandle(mThread);
    CloseHandle(mReady);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* hold = static_cast<PointerHeldElsewhere*>(self);
    const int right = GetSystemMetrics(SM_CXSCREEN), bottom = GetSystemMetrics(SM_CYSCREEN);
    hold->mOwner =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "STATIC", "", WS_POPUP | WS_VISIBLE,
                        right - 4, bottom - 4, 4, 4, nullptr, nullptr, nullptr, nullptr);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "Held");
    SetEvent(hold->mReady);
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, right - 1,
                   bottom - 1, 0, hold->mOwner, nullptr);
    DestroyMenu(menu);
    DestroyWindow(hold->mOwner);
    return 0;
  }
  HANDLE mReady;
  HANDLE mThread = nullptr;
  HWND mOwner = nullptr;
};

// The thread of `window` kept from running for `ms`, as a program busy with other work is: the
// input that comes meanwhile waits for it.
inline void ThreadBusyFor(HWND window, DWORD ms) {
  HANDLE thread =
      OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr));
  if (thread != nullptr) SuspendThread(thread);
  Sleep(ms);  // the time the program is busy
  if (thread != nullptr) {
    ResumeThread(thread);
    CloseHandle(thread);
  }
}

// Where the pointer really is after a move toward `aim` (screen coordinates), in `window`'s client
// coordinates. The absolute moves of SendInput round to the screen's grid, and a read can answer
// the position before the move for a while: read until the answer is within a pixel of the aim
// and stays.
inline POINT PointerNear(HWND window, POINT aim) {
  POINT p{}, q{};
  GetCursorPos(&p);
  for (int read = 0; read < 50; ++read) {
    Sleep(10);  // a polling step
    GetCursorPos(&q);
    const bool onAim = std::abs(q.x - aim.x) <= 1 && std::abs(q.y - aim.y) <= 1;
    if (onAim && q.x == p.x && q.y == p.y) break;
    p = q;
  }
  ScreenToClient(window, &p);
  return p;
}

// The button events carry the point too: under Wine a press without one can reach the program
// where its process last saw the pointer, not where the move just put it.
// The click ends once the thread of the window that took the press has taken it.
inline void Click(int x, int y) {
  MoveMouse(x, y);
  const InputTaker taker = TakerAt(POINT{x, y});
  WaitOutDoubleClickBefore(POINT{x, y});
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof input);
  NotePress(POINT{x, y});
  Sleep(50);  // the press held as a hand holds it
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  WaitForInputTaken(taker, 300);
}

// Both presses within the double-click time, each carrying the point like Click's.
inline void DoubleClick(int x, int y) {
  MoveMouse(x, y);
  const InputTaker taker = TakerAt(POINT{x, y});
  WaitForInputTaken(taker, 100);  // the pointer's arrival taken before the presses
  WaitOutDoubleClickBefore(POINT{x, y});
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  for (int press = 0; press < 2; ++press) {
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    NotePress(POINT{x, y});
    Sleep(40);  // the pace of a double click's presses, well inside the double-click time
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Sleep(40);  // the same
  }
  WaitForInputTaken(taker, 300);
}

// The pointer moved to a screen point, and the button changed there when asked: the point travels
// in the button's event too (under Wine a bare press can land where the program last saw the
// pointer). SendMouseAt sends it alone; MouseAt then keeps a hand's pace.
inline void SendMouseAt(POINT at, DWORD button) {
  const bool press = (button & MOUSEEVENTF_LEFTDOWN) != 0;
  if (press) WaitOutDoubleClickBefore(at);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((at.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  SendInput(1, &input, sizeof input);
  if (press) NotePress(at);
}
inline void MouseAt(POINT at, DWORD button = 0) {
  SendMouseAt(at, button);
  Sleep(button != 0 ? 120 : 50);  // a hand's pace: a press held, a step between two moves
}

// One of the moves a pixel across and back at `at` that keep a program's pointer read on the
// input's place where PointerHeldOff answers true; HoldFreshAt holds there for `steps` of them.
inline void NudgeAt(POINT at, int step) { SendMouseAt(POINT{at.x + (step & 1), at.y}, 0); }
inline void HoldFreshAt(POINT at, int steps) {
  for (int step = 0; step < steps; ++step) {
    NudgeAt(at, step);
    Sleep(50);  // time is the input: each move comes inside Wine's tenth of a second
  }
}

// The pointer held exactly at `at` before a release ends a drag. The X server's late echo of an
// earlier move can put the pointer back where that move had it, once the program has handled it;
// the pointer is read back after the program answered and moved again until it stays there.
inline void SettleAt(POINT at) {
  for (int round = 0; round < 5; ++round) {
    LetWineTakeTheMoves();
    Sleep(100);  // a late echo comes on the X server's clock, with nothing to wait on: time for it
    POINT q{};
    GetCursorPos(&q);
    if (q.x == at.x && q.y == at.y) return;
    MouseAt(at);
  }
}

// A button change where the pointer already is (ArriveAt it first): no move travels with it, so
// Wine grabs and warps no pointer, and no crossing puts back up the modifiers held for the click.
inline void ButtonHere(DWORD button) {
  POINT here{};
  GetCursorPos(&here);
  const bool press = (button & MOUSEEVENTF_LEFTDOWN) != 0;
  if (press) WaitOutDoubleClickBefore(here);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = button;
  SendInput(1, &input, sizeof input);
  if (press) NotePress(here);
  Sleep(120);  // a press held, a release apart from it, as a hand makes them
}

// A Shift+Alt click where the pointer already is (ArriveAt it and let the program go idle first),
// pressed without a move so the modifiers stay down. Alt let go alone may put the frame of the
// program's GUI thread into menu mode; that is left again.
inline void ShiftAltClickHere(DWORD guiThread) {
  InputTaker program;
  program.thread = guiThread;
  {
    HeldKey shift(VK_SHIFT), alt(VK_MENU);
    WaitForInputTaken(program, 200);  // the program reads the keys at the press
    ButtonHere(MOUSEEVENTF_LEFTDOWN);
    Sleep(150);  // the press held, with ButtonHere's pace, as a hand holds it
    ButtonHere(MOUSEEVENTF_LEFTUP);
    WaitForInputTaken(program, 300);
    alt.Release();
    shift.Release();
  }
  // Menu mode comes as the thread takes Alt's release: looked for until two rounds in a row find
  // none.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  for (int round = 0, clear = 0; round < 5 && clear < 2; ++round) {
    WaitForInputTaken(program, 200);
    if (GetGUIThreadInfo(guiThread, &info) && (info.flags & GUI_INMENUMODE)) {
      Chord({VK_ESCAPE});
      clear = 0;
    } else {
      ++clear;
    }
  }
}

inline POINT ScreenPointOf(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

// A click once the program has taken the pointer's arrival, for controls that track the pointer's
// moves; it ends once the program has taken the release.
inline void ClickAt(POINT at) {
  MouseAt(at);
  const InputTaker taker = TakerAt(at);
  WaitForInputTaken(taker, 250);
  MouseAt(at, MOUSEEVENTF_LEFTDOWN);
  SendMouseAt(at, MOUSEEVENTF_LEFTUP);
  WaitForInputTaken(taker, 300);
}

// Pressed at the first point, moved to the last in steps with the button held, released there
// once the program has taken the moves: the program's loop polls the button, so it sees the last
// move first. A drag loop answers messages between its polls.
inline void DragAt(POINT from, POINT to) {
  MouseAt(from);
  const InputTaker taker = TakerAt(from);
  WaitForInputTaken(taker, 300);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  WaitForInputTaken(taker, 200);  // the press taken: the drag has begun before the moves
  for (int i = 1; i <= 10; ++i)
    MouseAt(POINT{from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
  WaitForInputTaken(taker, 400);
  SettleAt(to);
  SendMouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForInputTaken(taker, 300);
}

inline void ClickWindow(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The visible child windows of `parent`, at any depth, of a class (null: any), that lie inside it.
inline std::vector<HWND> VisibleChildren(HWND parent, const char* className = nullptr) {
  struct Search {
    const char* className;
    RECT inside;
    std::vector<HWND> found;
  } search{className, {}, {}};
  GetWindowRect(parent, &search.inside);
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        GetClassNameA(w, name, sizeof name);
        RECT r{}, common{};
        GetWindowRect(w, &r);
        if (IsWindowVisible(w) && IntersectRect(&common, &r, &s->inside) &&
            (s->className == nullptr || lstrcmpiA(name, s->className) == 0))
          s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible child whose text is `text`, or null.
inline HWND VisibleChildTitled(HWND parent, const std::string& text) {
  for (HWND w : VisibleChildren(parent)) {
    char t[256] = {};
    GetWindowTextA(w, t, sizeof t);
    if (text == t) return w;
  }
  return nullptr;
}
