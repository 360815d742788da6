// The monitors of the desktop as graphics devices, in the order Windows enumerates them.
#include <windows.h>

#include "platform/toolbox/Devices.h"

namespace {

// Values outside 16 bits stop at the nearest limit, so 40000 becomes 32767 where a bare cast would
// wrap to -25536.
SInt16 Clamp16(LONG v) { return SInt16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  MONITORINFO info;
  // Windows reads cbSize to tell which structure it got, so it must be set before the call.
  info.cbSize = sizeof info;
  // TRUE continues the enumeration, so a monitor that cannot be queried is merely left out.
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  ScreenDeviceInfo screen;
  screen.bounds.top = Clamp16(info.rcMonitor.top);
  screen.bounds.left = Clamp16(info.rcMonitor.left);
  screen.bounds.bottom = Clamp16(info.rcMonitor.bottom);
  screen.bounds.right = Clamp16(info.rcMonitor.right);
  screen.active = true;
  screen.main = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  reinterpret_cast<std::vector<ScreenDeviceInfo>*>(context)->push_back(screen);
  return TRUE;
}

}  // namespace

std::vector<ScreenDeviceInfo> SystemScreens() {
  std::vector<ScreenDeviceInfo> screens;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&screens));
  return screens;
}
