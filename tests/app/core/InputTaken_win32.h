// Whether another process's window thread has taken the input sent to it: what the program tests
// and the real-input helpers wait on instead of a pause.
#pragma once

#include <windows.h>

// Until the thread of `window` has answered three messages sent one after another, at most
// `timeoutMs`: an answer comes once the thread is back at its messages, done with what it was
// handling. A thread takes sent messages before its input, so the first answer can come before it
// looked at the input sent just now; by the later ones it has taken that input too, as long as it
// gets to its input between two of them: after each answer this thread gives up the processor,
// or on a busy machine it asks again before the other has looked at its queue, every time. False
// when the thread did not answer in time (held in a loop of its own that takes no messages, or
// hung).
inline bool WaitForWindowToTake(HWND window, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  for (int trip = 0; trip < 3; ++trip) {
    const DWORD spent = GetTickCount() - start;
    DWORD_PTR answer = 0;
    if (spent >= timeoutMs ||
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs - spent, &answer) == 0)
      return false;
    Sleep(1);  // a yield, not a wait: the other thread runs on to its queue's input
  }
  return true;
}

// The thread that takes input at a window, and that window: found before the input is sent, since
// the input can end the window (a menu item, a dialog's button).
struct InputTaker {
  HWND window = nullptr;
  DWORD thread = 0;
};

inline InputTaker TakerOf(HWND window) {
  InputTaker taker;
  if (window == nullptr) return taker;
  taker.window = window;
  taker.thread = GetWindowThreadProcessId(window, nullptr);
  return taker;
}

// The one that takes a press at a screen point, and the one that takes keys now.
inline InputTaker TakerAt(POINT at) { return TakerOf(WindowFromPoint(at)); }
inline InputTaker KeyTaker() { return TakerOf(GetForegroundWindow()); }

// A window of the taker's thread that still stands: its own, else the thread's active, focus or
// capture window, else any top-level window of the thread; null when the thread has none left.
inline HWND StandingWindowOf(const InputTaker& taker) {
  if (taker.thread == 0) return nullptr;
  if (IsWindow(taker.window) && GetWindowThreadProcessId(taker.window, nullptr) == taker.thread)
    return taker.window;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(taker.thread, &info))
    for (HWND w : {info.hwndActive, info.hwndFocus, info.hwndCapture})
      if (w != nullptr && IsWindow(w)) return w;
  HWND any = nullptr;
  EnumThreadWindows(
      taker.thread,
      [](HWND w, LPARAM found) CALLBACK -> BOOL {
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&any));
  return any;
}

// Waits, at most `limitMs`, until the taker's thread has taken the input sent to it so far. Not for
// a window of this thread: it takes its input only when this thread looks at its messages. False
// when the thread did not answer in time (a loop of its own that takes no messages) or has no
// window left.
inline bool WaitForTakerToTake(const InputTaker& taker, DWORD limitMs = 2000) {
  if (taker.thread == 0 || taker.thread == GetCurrentThreadId()) return false;
  const DWORD start = GetTickCount();
  // A window that ends between two answers was ended by its thread, at the input perhaps: the
  // thread is asked again through another of its windows.
  for (HWND window = StandingWindowOf(taker); window != nullptr; window = StandingWindowOf(taker)) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= limitMs) return false;
    if (WaitForWindowToTake(window, limitMs - spent)) return true;
    if (IsWindow(window)) return false;
  }
  return false;
}

// Until the desktop's thread and the taker's have taken the moves sent so far. Wine warps the X
// pointer for each move, and the desktop's process (explorer) takes the warp's crossing with the
// pointer's place before the move: taken late, it puts the wineserver's pointer back there, where
// a bare button event then lands and a drag loop tracks it. Once the desktop has answered, what
// it puts back has been put back.
inline void WaitForMovesTaken(const InputTaker& taker) {
  WaitForWindowToTake(GetDesktopWindow(), 3000);
  WaitForTakerToTake(taker);
}
