#include "base/Alerts.h"

#include "base/AppMessages.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr ResID kDeepImageAlert = 128;  // one OK button over "^0^1^2^3"
constexpr ResID kMemoryErrorAlert = 5001;
constexpr ResID kMemoryErrorStrings = 5000;

MessageBoxService* gService = nullptr;
void* gOwnerWindow = nullptr;

SInt16 gNestingCount = 0;
bool gMessageBoxBusy = false;
bool gAlertShown = false;

const unsigned char kEmpty[1] = {0};

// Restores the guards on every way out, an exception from the box included.
class StMessageBoxBusy {
 public:
  StMessageBoxBusy() { gMessageBoxBusy = true; }
  ~StMessageBoxBusy() { gMessageBoxBusy = false; }
};

class StModalWindows {
 public:
  explicit StModalWindows(bool active) : mActive(active) {
    if (mActive) GetMessageBoxService().BeginModal();
  }
  ~StModalWindows() {
    if (mActive) GetMessageBoxService().EndModal();
  }

 private:
  bool mActive;
};

class StAlertNesting {
 public:
  StAlertNesting() : mWasIdle(gNestingCount == 0) { ++gNestingCount; }
  ~StAlertNesting() { --gNestingCount; }
  bool WasIdle() const { return mWasIdle; }

 private:
  bool mWasIdle;
};

void ShowImageAlert(SInt32 message) {
  StModalWindows modal(true);
  GetMessageBoxService().ShowResourceAlert(kDeepImageAlert, GetAppString(message), kEmpty, kEmpty,
                                           kEmpty);
}

}  // namespace

void SetMessageBoxService(MessageBoxService* service) { gService = service; }

MessageBoxService& GetMessageBoxService() {
  return gService != nullptr ? *gService : PlatformMessageBoxService();
}

void SetAlertOwnerWindow(void* nativeWindow) { gOwnerWindow = nativeWindow; }
void* GetAlertOwnerWindow() { return gOwnerWindow; }

SInt16 ShowMessageText(const std::string& text, bool withCancel, bool disableWindows) {
  if (gMessageBoxBusy) return 2;
  StMessageBoxBusy busy;
  StModalWindows modal(disableWindows);
  return GetMessageBoxService().Show(text.c_str(), withCancel) == 1 ? 1 : 2;
}

SInt16 ShowMessageBox(ConstStr255Param message, bool withCancel, bool disableWindows) {
  return ShowMessageText(PStrToStdString(message), withCancel, disableWindows);
}

void ShowWarningBox(ConstStr255Param message) { ShowMessageBox(message, false, true); }

bool AskOKCancel(ConstStr255Param message) { return ShowMessageBox(message, true, true) == 1; }

void ShowAlertOnce(ConstStr255Param message) { AlertText(PStrToStdString(message)); }

void ReportOSErr(SInt16 code) {
  if (code == noErr || code == kVistrelAlreadyReported) return;
  Str255 text;
  GetToolboxErrorText(code, text);
  ShowMessageBox(text, false, true);
  gAlertShown = true;
}

// The resource file holds neither alert 5001 nor string list 5000. When the alert is missing the
// user gets a message box "Memory error " and the number instead, with OK alone. It leaves the
// alert-shown flag alone, so a running operation is not stopped by it, and it swallows anything
// the box throws: the caller is in the middle of handling its allocation failure.
void ReportOSErrorAlert(const void* allocated) {
  OSErr err = MemError();
  if (allocated != nullptr && err == noErr) return;
  // A null result with no recorded error is still out of memory as far as the user can tell.
  if (err == noErr) err = memFullErr;
  try {
    MessageBoxService& service = GetMessageBoxService();
    service.SetArrowCursor();
    Str255 what;
    GetIndString(what, kMemoryErrorStrings, 1);
    Str255 number;
    PStrNumberPadded(number, err, 0);
    if (service.ShowResourceAlert(kMemoryErrorAlert, what, number, kEmpty, kEmpty) != 0) return;
    Str255 text;
    PStrFromCStr(text, "Memory error ");
    PStrConcat(text, number);
    ShowMessageBox(text, false, true);
  } catch (...) {
  }
}

void AlertNeedsDeepImage() { ShowImageAlert(kMsgNeedsDeepImage); }
void AlertNeedsMillionsImage() { ShowImageAlert(kMsgNeedsMillionsImage); }
void AlertFieldsNeedMillionsImage() { ShowImageAlert(kMsgFieldsNeedMillions); }

SInt16 GetAlertNestingCount() { return gNestingCount; }
bool IsMessageBoxBusy() { return gMessageBoxBusy; }
bool GetAlertShownFlag() { return gAlertShown; }
void SetAlertShownFlag(bool shown) { gAlertShown = shown; }

void AlertText(const std::string& text) {
  StAlertNesting nesting;
  if (!nesting.WasIdle()) return;
  try {
    ShowMessageText(text, false, true);
    gAlertShown = true;
  } catch (...) {
    // The alert is the last resort of a failure already being handled: nothing may escape it.
  }
}
