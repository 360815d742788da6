// Dialog windows: a window that listens to its controls and passes what they say on to its own
// listeners (StDialogHandler), with a default button that Return and Enter press and a cancel
// button that Escape and Command-period press.
#pragma once

#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"

class LDialogBox : public LWindow, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'dlgb';

  LDialogBox(const SWindowInfo& info, LCommander* superCommander, PaneIDT defaultButton,
             PaneIDT cancelButton);
  ClassIDT GetClassID() const override { return class_ID; }

  // Listens to every control inside.
  void FinishCreateSelf() override;
  void SetDefaultButton(PaneIDT id);
  void SetCancelButton(PaneIDT id) { mCancelButton = id; }
  PaneIDT GetDefaultButton() const { return mDefaultButton; }
  PaneIDT GetCancelButton() const { return mCancelButton; }

  bool HandleKeyPress(const EventRecord& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Closing a dialog means cancelling it.
  void AttemptClose() override;

 private:
  void LinkControls(LView& view);
  bool PressButton(PaneIDT id);
  PaneIDT mDefaultButton;
  PaneIDT mCancelButton;
};
