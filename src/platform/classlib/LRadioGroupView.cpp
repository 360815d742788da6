#include "platform/classlib/LRadioGroupView.h"

LRadioGroupView::LRadioGroupView(const SPaneInfo& info, PaneIDT initialRadio, MessageT valueMessage)
    : LView(info), mInitialRadio(initialRadio), mValueMessage(valueMessage) {}

void LRadioGroupView::CollectRadios(LView& view) {
  for (LPane* pane : view.GetSubPanes()) {
    if (auto* radio = dynamic_cast<LRadioButton*>(pane))
      AddRadio(radio);
    else if (auto* sub = dynamic_cast<LView*>(pane))
      CollectRadios(*sub);
  }
}

void LRadioGroupView::FinishCreateSelf() {
  CollectRadios(*this);
  if (mInitialRadio != PaneIDT_Unspecified) SetCurrentRadioID(mInitialRadio);
}

void LRadioGroupView::AddRadio(LRadioButton* radio) {
  radio->AddListener(this);
  if (radio->GetValue() == 1) {
    if (mCurrentRadio != nullptr && mCurrentRadio != radio) {
      StopListening();
      mCurrentRadio->SetValue(0);
      StartListening();
    }
    mCurrentRadio = radio;
  }
}

PaneIDT LRadioGroupView::GetCurrentRadioID() const {
  return mCurrentRadio != nullptr ? mCurrentRadio->GetPaneID() : PaneIDT_Undefined;
}

void LRadioGroupView::SetCurrentRadioID(PaneIDT id) {
  auto* radio = dynamic_cast<LRadioButton*>(FindPaneByID(id));
  if (radio != nullptr) radio->SetValue(1);
}

void LRadioGroupView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) {
    if (mCurrentRadio != nullptr && ioParam == static_cast<LBroadcaster*>(mCurrentRadio))
      mCurrentRadio = nullptr;
    return;
  }
  if (message != msg_RadioTurnedOn) return;
  auto* radio = static_cast<LRadioButton*>(ioParam);
  if (radio == mCurrentRadio) return;
  LRadioButton* previous = mCurrentRadio;
  mCurrentRadio = radio;
  if (previous != nullptr) previous->SetValue(0);
  if (mValueMessage != msg_Nothing) {
    SInt32 id = radio->GetPaneID();
    BroadcastMessage(mValueMessage, &id);
  }
}
