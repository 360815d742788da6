// Message boxes and alerts, and the guards that keep them from piling up.
//
// A message box runs its own message loop, so window messages (and the periodic tasks they drive)
// go on while it is up and may ask for further alerts. Those nested requests are dropped: the
// busy flag covers every message box, and the nesting counter covers ShowAlertOnce, so an error
// raised while its box is up is not shown at all. The alert-shown flag tells a running progress
// dialog that the user has seen an alert, which stops the operation at its next step.
//
// The boxes themselves go through a MessageBoxService, so that the policy runs without a screen.
#pragma once

#include <string>

#include "platform/toolbox/MacTypes.h"

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows text (zero-terminated) with OK, or OK and Cancel; answers 1 for OK, 2 for anything else.
  virtual SInt16 Show(const char* text, bool withCancel) = 0;
  // Disable the program's windows around a modal box and enable them again afterwards.
  virtual void BeginModal() = 0;
  virtual void EndModal() = 0;
  // Shows the resource file's alert alertId with ^0 to ^3 replaced by the four texts. Answers the
  // item pressed, or 0 when the resource file holds no such alert (nothing is shown then).
  virtual SInt16 ShowResourceAlert(ResID alertId, ConstStr255Param param0, ConstStr255Param param1,
                                   ConstStr255Param param2, ConstStr255Param param3) = 0;
  virtual void SetArrowCursor() {}
};

// The service every alert uses; nullptr puts the platform's own back (Windows message boxes, or
// on other systems a headless one that writes the text to stderr and answers 2). Process-wide:
// the platform's message boxes, which alerts from any layer and thread reach.
void SetMessageBoxService(MessageBoxService* service);
MessageBoxService& GetMessageBoxService();
MessageBoxService& PlatformMessageBoxService();

// The native window that owns the boxes (the main frame window); null until there is one.
void SetAlertOwnerWindow(void* nativeWindow);
void* GetAlertOwnerWindow();

// Returns 1 when OK was pressed and 2 otherwise; returns 2 at once, showing nothing, while another
// box is up.
SInt16 ShowMessageBox(ConstStr255Param message, bool withCancel, bool disableWindows);
// The same for a text of any length, shown whole.
SInt16 ShowMessageText(const std::string& text, bool withCancel, bool disableWindows);
// OK alone, windows disabled.
void ShowWarningBox(ConstStr255Param message);
// OK and Cancel, windows disabled; true only for OK. A question asked while another box is up
// reads as Cancel.
bool AskOKCancel(ConstStr255Param message);
// Shows the message with OK alone (an error offers nothing to cancel) unless a ShowAlertOnce is
// already in progress; never throws.
void ShowAlertOnce(ConstStr255Param message);
// The text shown whole as an alert (ShowAlertOnce).
void AlertText(const std::string& text);
// Reports a Toolbox error number by its text, with OK alone. 0 and the already-reported code are
// silent.
void ReportOSErr(SInt16 code);
// Reports a failed allocation: call it with what was just allocated; it shows nothing when that is
// there and the memory manager reports no error. Never throws and never stops the caller.
void ReportOSErrorAlert(const void* allocated);
void AlertNeedsDeepImage();
void AlertNeedsMillionsImage();
// The field display asked of a clip that is not 32 bits deep.
void AlertFieldsNeedMillionsImage();

SInt16 GetAlertNestingCount();
bool IsMessageBoxBusy();
bool GetAlertShownFlag();
void SetAlertShownFlag(bool shown);
