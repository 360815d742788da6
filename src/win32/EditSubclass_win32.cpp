#include "win32/EditSubclass_win32.h"

#include <set>

namespace {

WNDPROC gStandardEditProc = nullptr;
// One key at a time: the only re-entry is the nested WM_CHAR that the field's own key handling
// sends to its native edit.
bool gKeyInProgress = false;
bool gCharForwarded = false;
// The single-line field that a click gave the focus: its whole text is selected when the button
// comes up without a drag, so that what is typed next replaces the old number instead of
// landing among its digits.
HWND gSelectOnRelease = nullptr;

// Never destroyed: the view backend, a static made before the first host, ends the hosts of the
// windows still open at exit, after a static set made later would already be gone.
std::set<const EditFieldHost*>& Hosts() {
  static auto* const hosts = new std::set<const EditFieldHost*>;
  return *hosts;
}

LRESULT Standard(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return gStandardEditProc ? CallWindowProcA(gStandardEditProc, w, m, wp, lp)
                           : DefWindowProcA(w, m, wp, lp);
}

bool IsSingleLine(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & ES_MULTILINE) == 0; }

bool CtrlAloneDown() {
  return (GetKeyState(VK_CONTROL) & 0x8000) != 0 && (GetKeyState(VK_MENU) & 0x8000) == 0 &&
         (GetKeyState(VK_SHIFT) & 0x8000) == 0;
}

EditFieldHost* HostOf(HWND window, bool* hadData) {
  auto* data = reinterpret_cast<EditFieldHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  *hadData = data != nullptr;
  return data && EditFieldHost::IsLive(data) ? data : nullptr;
}

}  // namespace

EditFieldHost::EditFieldHost() { Hosts().insert(this); }
EditFieldHost::~EditFieldHost() { Hosts().erase(this); }
bool EditFieldHost::IsLive(const EditFieldHost* host) { return Hosts().count(host) != 0; }

void InstallEditSubclass(HWND edit, EditFieldHost* host) {
  WNDCLASSA info = {};
  if (GetClassInfoA(nullptr, "edit", &info)) gStandardEditProc = info.lpfnWndProc;
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc));
}

void RemoveEditSubclassHost(HWND edit) { SetWindowLongPtrA(edit, GWLP_USERDATA, 0); }

void ForwardCharToStandardEdit(HWND edit, WPARAM character) {
  Standard(edit, WM_CHAR, character, 0);
  if (gKeyInProgress) gCharForwarded = true;
}

LRESULT CALLBACK EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool hadData = false;
  EditFieldHost* field = HostOf(window, &hadData);
  if (!hadData) return Standard(window, message, wParam, lParam);
  if (field == nullptr) return 0;

  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      field->mFocusChanging = true;
      if (GetPropA(window, kEditDrawColorProp) != nullptr) InvalidateRect(window, nullptr, TRUE);
      if (message == WM_SETFOCUS)
        field->EditBecomeTarget();
      else
        field->EditStopBeingTarget();
      LRESULT result = Standard(window, message, wParam, lParam);
      if (EditFieldHost::IsLive(field)) field->mFocusChanging = false;
      return result;
    }
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      if (!field->EditIsExposed()) {
        // Nothing of a hidden field may show; the update is taken as done.
        if (message == WM_PAINT) ValidateRect(window, nullptr);
        return 1;
      }
      field->EditPlaceNativeWindow();
      return Standard(window, message, wParam, lParam);
    case WM_CHAR: {
      if (wParam == 1 && CtrlAloneDown()) return 0;  // Ctrl+A's character: its key selected all
      if (gKeyInProgress) {
        LRESULT result = Standard(window, message, wParam, lParam);
        gCharForwarded = true;
        return result;
      }
      gKeyInProgress = true;
      gCharForwarded = false;
      EventRecord key = {};
      key.what = 0;
      key.message = UInt32(wParam);
      key.modifiers = field->EditCurrentModifiers();
      bool handled = field->EditHandleKeyPress(key);
      // Handling a key can close the field's window.
      field = HostOf(window, &hadData);
      if (field == nullptr || !IsWindow(window)) {
        gKeyInProgress = false;
        return 0;
      }
      if (handled) {
        field->EditDraw();
        gKeyInProgress = false;
        return 0;
      }
      LRESULT result = 0;
      if (!gCharForwarded) result = Standard(window, message, wParam, lParam);
      gKeyInProgress = false;
      return result;
    }
    case WM_KEYDOWN:
      // Ctrl+A selects the whole text, as in any field of the system.
      if (wParam == 'A' && CtrlAloneDown()) {
        Standard(window, EM_SETSEL, 0, -1);
        return 0;
      }
      return Standard(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool hadFocus = GetFocus() == window;
      EventRecord down = {};
      down.what = 1;
      down.when = field->EditCurrentEventTime();
      field->EditUpdateClickCount(down);
      if (!field->EditExecuteClickAttachments(down)) return 0;  // the native edit never sees it
      field->EditClick(down);
      const LRESULT result = Standard(window, message, wParam, lParam);
      gSelectOnRelease =
          message == WM_LBUTTONDOWN && !hadFocus && IsSingleLine(window) ? window : nullptr;
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = Standard(window, message, wParam, lParam);
      if (gSelectOnRelease == window) {
        gSelectOnRelease = nullptr;
        DWORD start = 0, end = 0;
        Standard(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
        if (start == end) Standard(window, EM_SETSEL, 0, -1);
      }
      return result;
    }
    default:
      return Standard(window, message, wParam, lParam);
  }
}
