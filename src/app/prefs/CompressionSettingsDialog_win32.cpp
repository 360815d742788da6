/*
 * Brings a dialog's native window to the top, shows it without moving it, and makes it foreground
 * and active.
 */
#include <windows.h>

#include "app/prefs/CompressionSettingsDialog.h"
#include "platform/classlib/LWindow.h"

void RaiseAboveSystemDialogs(LWindow& window) {
  HWND native = static_cast<HWND>(window.GetNativeWindow());
  if (native == nullptr) return;
  SetWindowPos(native, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(native);
  SetActiveWindow(native);
}
