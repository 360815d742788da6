// Windows message boxes for the alerts: caption "Vistrel", the exclamation icon, owned by the
// main frame window once there is one.
#include <windows.h>

#include <vector>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr char kCaption[] = "Vistrel";

class Win32MessageBoxService : public MessageBoxService {
 public:
  SInt16 Show(const char* text, bool withCancel) override {
    UINT type = MB_ICONEXCLAMATION | (withCancel ? MB_OKCANCEL : MB_OK);
    int pressed = MessageBoxA(static_cast<HWND>(GetAlertOwnerWindow()), text, kCaption, type);
    return pressed == IDOK ? 1 : 2;
  }

  // Disables every enabled top-level window of this thread; EndModal enables exactly those again,
  // so a window that was disabled for its own reasons stays disabled, and brings the window that
  // was active back in front: closing the box activates its owner, the frame window, which would
  // cover a modal dialog the box was shown over.
  void BeginModal() override {
    mActive.push_back(GetActiveWindow());
    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    mDisabled.push_back(std::move(disabled));
  }

  void EndModal() override {
    if (mDisabled.empty()) return;
    std::vector<HWND> windows = std::move(mDisabled.back());
    mDisabled.pop_back();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (IsWindow(*it)) EnableWindow(*it, TRUE);
    }
    const HWND active = mActive.back();
    mActive.pop_back();
    if (active != nullptr && IsWindow(active) && IsWindowVisible(active) &&
        GetActiveWindow() != active)
      SetForegroundWindow(active);
  }

  // The program's alerts that take parameters are a single OK button over "^0^1^2^3", so the
  // joined texts in a message box show what the alert would.
  SInt16 ShowResourceAlert(ResID alertId, ConstStr255Param param0, ConstStr255Param param1,
                           ConstStr255Param param2, ConstStr255Param param3) override {
    Handle alert = GetResource('ALRT', alertId);
    if (alert == nullptr) return 0;
    ReleaseResource(alert);
    Str255 joined;
    PStrCopy(joined, param0);
    PStrConcat(joined, param1);
    PStrConcat(joined, param2);
    PStrConcat(joined, param3);
    char text[256];
    PStrToCStr(joined, text, sizeof text);
    MessageBoxA(static_cast<HWND>(GetAlertOwnerWindow()), text, kCaption,
                MB_ICONEXCLAMATION | MB_OK);
    return 1;
  }

  void SetArrowCursor() override {
    SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));  // IDC_ARROW
  }

 private:
  static BOOL CALLBACK DisableWindow(HWND window, LPARAM context) {
    if (IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    }
    return TRUE;
  }

  std::vector<std::vector<HWND>> mDisabled;
  std::vector<HWND> mActive;  // one per BeginModal, with mDisabled
};

}  // namespace

MessageBoxService& PlatformMessageBoxService() {
  static Win32MessageBoxService service;
  return service;
}
