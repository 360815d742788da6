#include <windows.h>

#include "app/core/AppWin32.h"
#include "win32/WindowProcs_win32.h"

namespace {

constexpr DWORD kDrainMs = 50;
constexpr UInt32 kMsPerTick = 16;

// The active window takes its own dialog keys (Tab, Return, Escape) when it is a modal dialog.
bool IsTakenAsDialogMessage(MSG* message) {
  HWND active = GetActiveWindow();
  if (active == nullptr || active == gFrameWindow) return false;
  char className[32];
  if (GetClassNameA(active, className, sizeof className) == 0) return false;
  if (lstrcmpA(className, kLDialogClassName) != 0) return false;
  return IsDialogMessageA(active, message) != FALSE;
}

// Escape closes the help viewer it is typed in: the viewer runs in this thread, under its own
// top-level window, and has no key of its own for closing.
bool IsTakenAsHelpViewerEscape(const MSG* message) {
  if (message->message != WM_KEYDOWN || message->wParam != VK_ESCAPE) return false;
  if (message->hwnd == nullptr) return false;
  HWND root = GetAncestor(message->hwnd, GA_ROOT);
  char className[32];
  if (root == nullptr || GetClassNameA(root, className, sizeof className) == 0) return false;
  if (lstrcmpA(className, "HH Parent") != 0) return false;
  PostMessageA(root, WM_CLOSE, 0, 0);
  return true;
}

}  // namespace

bool TranslateFrameAccelerators(MSG* message) {
  if (gMDIClientWindow != nullptr && TranslateMDISysAccel(gMDIClientWindow, message)) return true;
  return gAcceleratorTable != nullptr && gFrameWindow != nullptr &&
         TranslateAcceleratorA(gFrameWindow, gAcceleratorTable, message) != 0;
}

void DrainMessageQueue() {
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < kDrainMs && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool Win32EventPump::TakeEvent(EventRecord& outEvent) {
  if (!PeekMessageA(&mMessage, nullptr, 0, 0, PM_REMOVE)) return false;
  if (mMessage.message == WM_QUIT) {
    mQuit = true;
    return false;
  }
  FillEventRecordFromMSG(mMessage, CurrentEventRecord());
  outEvent = CurrentEventRecord();
  return true;
}

void Win32EventPump::DispatchTakenEvent(const EventRecord&) {
  if (IsTakenAsHelpViewerEscape(&mMessage)) return;
  if (IsTakenAsDialogMessage(&mMessage)) return;
  if (TranslateFrameAccelerators(&mMessage)) return;
  TranslateMessage(&mMessage);
  DispatchMessageA(&mMessage);
}

void Win32EventPump::Sleep(UInt32 ticks) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ticks * kMsPerTick, QS_ALLINPUT);
}
