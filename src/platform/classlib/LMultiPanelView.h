// A view that shows one of several panels, each made from its own view resource when first shown
// and kept (hidden) when another is shown. The value is the current panel, from 1.
#pragma once

#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class LCommander;

class LMultiPanelView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'mpvw';

  // Panels 1..count come from view resources firstPanelID, firstPanelID + 1, ...
  LMultiPanelView(const SPaneInfo& info, ResID firstPanelID, SInt16 panelCount, SInt32 initialPanel,
                  LCommander* commander, MessageT switchMessage = msg_Nothing);
  ClassIDT GetClassID() const override { return class_ID; }

  SInt16 CountPanels() const { return SInt16(mPanels.size()); }
  SInt32 GetValue() const override { return mCurrent; }
  void SetValue(SInt32 panel) override { SwitchToPanel(panel); }
  // Out-of-range panels are ignored.
  void SwitchToPanel(SInt32 panel);
  // The panel's view once it has been made, else null.
  LView* GetPanel(SInt32 panel) const;
  void FinishCreateSelf() override;
  // The switch message's value (SInt32*) selects the panel.
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  ResID mFirstPanelID;
  std::vector<LView*> mPanels;
  SInt32 mCurrent = 0;
  SInt32 mInitial;
  LCommander* mCommander;
  MessageT mSwitchMessage;
};
