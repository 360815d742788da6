// A view whose radio buttons exclude each other: turning one on turns the one that was on off.
#pragma once

#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LView.h"

class LRadioGroupView : public LView, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'rgpv';

  LRadioGroupView(const SPaneInfo& info, PaneIDT initialRadio, MessageT valueMessage = msg_Nothing);
  ClassIDT GetClassID() const override { return class_ID; }

  // Listens to every radio button inside (call again after adding buttons).
  void FinishCreateSelf() override;
  void AddRadio(LRadioButton* radio);
  PaneIDT GetCurrentRadioID() const;
  LRadioButton* GetCurrentRadio() const { return mCurrentRadio; }
  void SetCurrentRadioID(PaneIDT id);
  // The current radio's id, so dialogs read a group like any other pane.
  SInt32 GetValue() const override { return GetCurrentRadioID(); }
  void SetValue(SInt32 value) override { SetCurrentRadioID(value); }

  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  void CollectRadios(LView& view);
  PaneIDT mInitialRadio;
  MessageT mValueMessage;
  LRadioButton* mCurrentRadio = nullptr;
  std::vector<LRadioButton*> mRadios;  // the radios listened to, until each dies
};
