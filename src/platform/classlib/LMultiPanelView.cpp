/*
 * Switches between panels that are built on first use and then kept in a table, one slot per
 * panel. SetValue, the switch message and the initial panel all go through SwitchToPanel.
 */
#include "platform/classlib/LMultiPanelView.h"

#include "platform/classlib/UReanimator.h"

LMultiPanelView::LMultiPanelView(const SPaneInfo& info, ResID firstPanelID, SInt16 panelCount,
                                 SInt32 initialPanel, LCommander* commander, MessageT switchMessage)
    : LView(info),
      mFirstPanelID(firstPanelID),
      mPanels(size_t(panelCount > 0 ? panelCount : 0), nullptr),
      mInitial(initialPanel),
      mCommander(commander),
      mSwitchMessage(switchMessage) {}

void LMultiPanelView::FinishCreateSelf() {
  // mCurrent is 0 until a panel is shown, so a switch made earlier wins over the initial panel.
  if (mCurrent == 0 && mInitial >= 1) SwitchToPanel(mInitial);
}

LView* LMultiPanelView::GetPanel(SInt32 panel) const {
  if (panel < 1 || panel > SInt32(mPanels.size())) return nullptr;
  return mPanels[size_t(panel - 1)];
}

void LMultiPanelView::SwitchToPanel(SInt32 panel) {
  if (panel < 1 || panel > SInt32(mPanels.size()) || panel == mCurrent) return;
  LView*& slot = mPanels[size_t(panel - 1)];
  if (slot == nullptr) {
    // With a first id of 500, panel 3 is read from 502.
    LPane* made = UReanimator::ReadObjects(ResID(mFirstPanelID + panel - 1), this, mCommander);
    slot = dynamic_cast<LView*>(made);
    if (slot == nullptr) {
      delete made;
      ThrowLException(kGenericError,
                      "multi-panel view: panel {} of view hierarchy {} is not a view", panel,
                      mFirstPanelID + panel - 1);
    }
  }
  // The old panel is hidden only once the new one exists, so a failed load leaves it showing and
  // mCurrent unchanged.
  if (LView* old = GetPanel(mCurrent)) old->Hide();
  mCurrent = panel;
  slot->Show();
}

void LMultiPanelView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == mSwitchMessage && message != msg_Nothing && ioParam != nullptr)
    SwitchToPanel(*static_cast<SInt32*>(ioParam));
}
