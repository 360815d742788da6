// The system colours from Windows, and the background colour of a port's window class.
#include <windows.h>

#include "QuickDraw.h"
#include "SystemColors.h"
#include "WindowUtilities_win32.h"

namespace {

class WindowsScheme final : public SystemColorSource {
 public:
  UInt32 GetSysColor(int index) override { return ::GetSysColor(index); }
};

}  // namespace

SystemColorSource& SystemColors() {
  static WindowsScheme scheme;
  return scheme;
}

void GetWindowClassBackColor(CGrafPtr port, RGBColor& out) {
  out = RGBColor{65535, 65535, 65535};
  HWND window = port ? static_cast<HWND>(GetPortNativeWindow(port)) : nullptr;
  if (window == nullptr) return;
  char name[256] = {0};
  if (GetClassNameA(window, name, sizeof(name) - 1) == 0) return;
  WNDCLASSEXA info = {};
  info.cbSize = sizeof(info);
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), name, &info)) return;
  // A class background of colour number + 1 (1 to 19) names a system colour, not a brush.
  UINT_PTR brush = reinterpret_cast<UINT_PTR>(info.hbrBackground);
  if (brush >= 1 && brush <= 19) out = RGBColorFromSysColor(::GetSysColor(int(brush - 1)));
}
