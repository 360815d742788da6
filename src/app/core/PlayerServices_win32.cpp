// The player's platform services on Windows: the millisecond clock and the alertable zero sleep
// of the pacing, the message drain, painting a clip window at once. With VISTREL_PLAY_LOG set (a
// test switch) every frame playback shows is written to that file as "frame milliseconds".
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>

#include "app/core/AppWin32.h"
#include "app/shell/Hints.h"
#include "platform/classlib/LWindow.h"
#include "player/PlayerPane.h"
#include "win32/NativeWindows_win32.h"

namespace {

std::FILE* gPlayLog = nullptr;

UInt32 Milliseconds() { return UInt32(timeGetTime()); }
void SleepAlertable() { SleepEx(0, TRUE); }

void PaintNow(LWindow& window) {
  if (HWND native = NativeWindowOf(window)) UpdateWindow(native);
}

bool SpaceKeyDown() { return (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0; }
bool AltKeyDown() { return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0; }

void LogFrame(SInt32 frame, UInt32 milliseconds) {
  std::fprintf(gPlayLog, "%d %u\n", int(frame), unsigned(milliseconds));
  std::fflush(gPlayLog);
}

}  // namespace

PlayerServices Win32PlayerServices() {
  // The pacing counts single milliseconds.
  timeBeginPeriod(1);
  PlayerServices services;
  services.milliseconds = Milliseconds;
  services.sleepAlertable = SleepAlertable;
  services.drainMessages = DrainMessageQueue;
  services.paintNow = PaintNow;
  services.spaceKeyDown = SpaceKeyDown;
  services.altKeyDown = AltKeyDown;
  // The player's captions retold: their hints are the application's, lent up the palette's chain.
  services.setHint = [](LPane& pane, ConstStr255Param text) {
    if (LHintMouseTracker* hints = FindHints(pane)) SetPaneHintText(*hints, pane, text);
  };
  if (const char* path = std::getenv("VISTREL_PLAY_LOG"); path != nullptr && path[0] != 0) {
    gPlayLog = std::fopen(path, "w");
    if (gPlayLog != nullptr) services.frameShown = LogFrame;
  }
  return services;
}
