// A popup whose every choice is an action: choosing the item already shown broadcasts the value
// message again, where the class library's popup stays silent (the player's "FPS:" popup asks
// for a variable rate each time "Var…" is chosen).
#pragma once

#include "platform/classlib/LControl.h"

class DirectActionPopup : public LPopupButton {
 public:
  static constexpr ClassIDT class_ID = 'DApm';
  using LPopupButton::LPopupButton;
  ClassIDT GetClassID() const override { return class_ID; }
  // Clamped into the items; broadcasts also when the value stays.
  void SetValue(SInt32 value) override;
};

// Registers 'DApm' with the view reader; its record is a 'popb' one.
void RegisterDirectActionPopupClass();
