/*
 * Builds one dialog window and runs it in two roles: as a prompt for a name and, with its edit
 * field hidden and its caption enlarged, as a confirmation before a delete. Both roles keep the
 * current target while they run, fetch the window through DialogOf and loop on DoDialog until OK
 * or Cancel ends them. The pane class has to be registered before either is run, because DialogOf
 * accepts nothing but this class.
 */
#include "app/brushes/FXBrushNameDialog.h"

#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/PStrings.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/toolbox/MacMemory.h"

namespace {

LPane* MakeFXBrushNameDialog(const SViewRecord& r, const SViewContext& c) {
  // A dialog is a top-level window, so a record nested inside another view is refused.
  if (c.superView != nullptr) ThrowLException(kViewFormatError);
  auto* dialog =
      new FXBrushNameDialog(URegistrar::WindowInfoOf(r), c.superCommander, r.extra1, r.extra2);
  if (r.text[0] != 0) dialog->SetDescriptor(r.text);
  return dialog;
}

FXBrushNameDialog* DialogOf(StDialogHandler& handler) {
  auto* dialog = dynamic_cast<FXBrushNameDialog*>(handler.GetDialog());
  if (dialog == nullptr) ThrowLException(kNilPointerError);
  return dialog;
}

}  // namespace

void FXBrushNameDialog::FinishCreateSelf() {
  LDialogBox::FinishCreateSelf();
  // The cast gives null both for a missing pane and for one of another class, so one test covers
  // both.
  mName = dynamic_cast<LEditText*>(FindPaneByID('Name'));
  if (mName == nullptr) ThrowLException(kGenericError, "Save FX Brush: no 'Name' edit field");
}

void RegisterFXBrushNameDialogClass() {
  URegistrar::RegisterPaneClass(FXBrushNameDialog::class_ID, MakeFXBrushNameDialog);
}

bool RunFXBrushNameDialog(Str255 name, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFXBrushNameDialogID, DialogSuperCommander(superCommander));
  FXBrushNameDialog* dialog = DialogOf(handler);
  LEditText& field = dialog->NameField();
  field.SelectAll();
  LCommander::SwitchTarget(&field);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message != msg_OK) continue;
    Str255 typed;
    field.GetDescriptor(typed);
    if (typed[0] == 0) {
      if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
      continue;
    }
    // Copies the length byte too: a two-letter name moves 3 bytes.
    BlockMoveData(typed, name, Size(typed[0]) + 1);
    return true;
  }
}

bool ConfirmDeleteFXBrush(ConstStr255Param message, LCommander* superCommander) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kFXBrushNameDialogID, DialogSuperCommander(superCommander));
  FXBrushNameDialog* dialog = DialogOf(handler);
  // Hidden rather than removed, since FinishCreateSelf insists that the field exists.
  dialog->NameField().Hide();
  LPane* caption = dialog->FindPaneByID(1);
  if (caption == nullptr) ThrowLException(kGenericError, "Delete FX Brush: no caption pane 1");
  caption->ResizeFrameTo(280, 40);
  caption->SetDescriptor(message);
  dialog->ResizeWindowTo(SInt16(dialog->GetWidth() + 104), SInt16(dialog->GetHeight() + 25));
  Str255 title;
  StdStringToPStr("Delete FX Brush", title);
  dialog->SetDescriptor(title);
  // The hidden field must not keep the keys: Return and Escape go to the dialog's buttons.
  LCommander::SwitchTarget(dialog);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK) return true;
    if (message == msg_Cancel) return false;
  }
}
