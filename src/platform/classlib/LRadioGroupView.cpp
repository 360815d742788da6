/*
 * Makes the radio buttons inside a view exclusive by listening for msg_RadioTurnedOn and switching
 * the previous button off. The buttons are gathered once the hierarchy is complete, and the
 * initial one is turned on after that. The group does not own them through its pointers, which it
 * drops on msg_BroadcasterDied.
 */
#include "platform/classlib/LRadioGroupView.h"

#include <algorithm>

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
  // Collecting comes first because mCurrentRadio follows the radios' messages; a radio turned on
  // before the group listens would go unnoticed.
  CollectRadios(*this);
  if (mInitialRadio != PaneIDT_Unspecified) SetCurrentRadioID(mInitialRadio);
}

void LRadioGroupView::AddRadio(LRadioButton* radio) {
  radio->AddListener(this);
  if (std::find(mRadios.begin(), mRadios.end(), radio) == mRadios.end()) mRadios.push_back(radio);
  if (radio->GetValue() == 1) {
    // When several radios are already on, the last one added wins. The group is deaf while it
    // switches the other off, and no value message goes out.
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
  // An ID that is unknown or belongs to something other than a radio button leaves the selection
  // as it is.
  auto* radio = dynamic_cast<LRadioButton*>(FindPaneByID(id));
  if (radio != nullptr) radio->SetValue(1);
}

void LRadioGroupView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) {
    if (mCurrentRadio != nullptr && ioParam == static_cast<LBroadcaster*>(mCurrentRadio))
      mCurrentRadio = nullptr;
    mRadios.erase(std::remove_if(mRadios.begin(), mRadios.end(),
                                 [ioParam](LRadioButton* radio) {
                                   return ioParam == static_cast<LBroadcaster*>(radio);
                                 }),
                  mRadios.end());
    return;
  }
  if (message != msg_RadioTurnedOn) return;
  // Only one of the group's radios says so with itself: a view record can give any control the
  // same number for its value message, whose argument is a number, not a radio.
  const auto found = std::find_if(mRadios.begin(), mRadios.end(), [ioParam](LRadioButton* radio) {
    // Compared as an LRadioButton address, whereas the death message is compared as an
    // LBroadcaster address; with several base classes the two can differ for one object.
    return ioParam == static_cast<void*>(radio);
  });
  if (found == mRadios.end()) return;
  LRadioButton* radio = *found;
  if (radio == mCurrentRadio) return;
  LRadioButton* previous = mCurrentRadio;
  // Updated before the old radio is switched off, so code run by that call already sees the new
  // selection.
  mCurrentRadio = radio;
  if (previous != nullptr) previous->SetValue(0);
  if (mValueMessage != msg_Nothing) {
    SInt32 id = radio->GetPaneID();
    // The argument points to a local, so listeners must copy the ID during the broadcast.
    BroadcastMessage(mValueMessage, &id);
  }
}
