#include <windows.h>

#include "app/shell/AppHelp.h"

namespace {

using HtmlHelpA_t = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

HtmlHelpA_t gHtmlHelp = nullptr;
bool gBindingTried = false;

uintptr_t CallHtmlHelp(void* owner, const char* file, UInt32 command, uintptr_t data) {
  return reinterpret_cast<uintptr_t>(gHtmlHelp(static_cast<HWND>(owner), file, command, data));
}

}  // namespace

HtmlHelpCall SystemHtmlHelp() {
  if (!gBindingTried) {
    gBindingTried = true;  // one attempt: a machine without the viewer stays without it
    if (HMODULE control = LoadLibraryA("hhctrl.ocx"))
      gHtmlHelp = reinterpret_cast<HtmlHelpA_t>(
          reinterpret_cast<void*>(GetProcAddress(control, "HtmlHelpA")));
  }
  return gHtmlHelp != nullptr ? CallHtmlHelp : nullptr;
}
