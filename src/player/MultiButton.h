// A picture button that steps through its values, one a click, back to the minimum after the
// maximum, showing graphic (first graphic + value) on a raised face. The player's loop-mode button
// ('Loop': loop, ping-pong, once).
#pragma once

#include "ui/buttons/PictureButtons.h"

class MultiButton : public CButton {
 public:
  static constexpr ClassIDT class_ID = 'MulB';
  // Record: the first graphic (value), its type (extra1), the values minimum .. maximum, the value
  // message.
  MultiButton(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  void DrawSelf() override;
  void HotSpotAction(SInt16 hotSpot, bool inside, bool prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;
};
