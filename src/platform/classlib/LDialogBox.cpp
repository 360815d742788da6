#include "platform/classlib/LDialogBox.h"

LDialogBox::LDialogBox(const SWindowInfo& info, LCommander* superCommander, PaneIDT defaultButton,
                       PaneIDT cancelButton)
    : LWindow(info, superCommander), mDefaultButton(defaultButton), mCancelButton(cancelButton) {}

void LDialogBox::LinkControls(LView& view) {
  for (LPane* pane : view.GetSubPanes()) {
    if (auto* control = dynamic_cast<LControl*>(pane)) control->AddListener(this);
    if (auto* sub = dynamic_cast<LView*>(pane)) LinkControls(*sub);
    if (auto* broadcaster = dynamic_cast<LBroadcaster*>(pane);
        broadcaster != nullptr && dynamic_cast<LControl*>(pane) == nullptr)
      broadcaster->AddListener(this);
  }
}

namespace {
LEditText* FirstEditField(LView& view) {
  for (LPane* pane : view.GetSubPanes()) {
    if (auto* edit = dynamic_cast<LEditText*>(pane)) return edit;
    if (auto* sub = dynamic_cast<LView*>(pane))
      if (LEditText* edit = FirstEditField(*sub)) return edit;
  }
  return nullptr;
}
}  // namespace

void LDialogBox::FinishCreateSelf() {
  LinkControls(*this);
  SetDefaultButton(mDefaultButton);
  // Typing goes to the first field, not to the default button that took the focus.
  if (GetLatentSub() == nullptr)
    if (LEditText* edit = FirstEditField(*this)) SetLatentSub(edit);
}

void LDialogBox::SetDefaultButton(PaneIDT id) {
  if (auto* old = dynamic_cast<LPushButton*>(FindPaneByID(mDefaultButton));
      old && id != mDefaultButton)
    old->SetDefaultButton(false);
  mDefaultButton = id;
  if (auto* button = dynamic_cast<LPushButton*>(FindPaneByID(id))) button->SetDefaultButton(true);
}

bool LDialogBox::PressButton(PaneIDT id) {
  auto* control = dynamic_cast<LControl*>(FindPaneByID(id));
  if (control == nullptr || !control->IsEnabled() || !control->IsVisible()) return false;
  control->SimulateHotSpotClick(1);
  return true;
}

bool LDialogBox::HandleKeyPress(const EventRecord& event) {
  const UInt8 character = UInt8(event.message & 0xFF);
  if ((character == 13 || character == 3) && PressButton(mDefaultButton)) return true;
  const bool commandPeriod = character == '.' && (event.modifiers & cmdKey) != 0;
  if ((character == 0x1B || commandPeriod) && PressButton(mCancelButton)) return true;
  return LWindow::HandleKeyPress(event);
}

void LDialogBox::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) return;
  BroadcastMessage(message, ioParam);
}

void LDialogBox::AttemptClose() {
  if (CountListeners() > 0) {
    BroadcastMessage(msg_Cancel, nullptr);
    return;
  }
  LWindow::AttemptClose();
}
