#include "player/MultiButton.h"

#include "platform/classlib/UReanimator.h"
#include "ui/UIControls.h"

MultiButton::MultiButton(const SViewRecord& record, LView* superView) : CButton(record, superView) {
  SetMinValue(record.minValue);
  SetMaxValue(record.maxValue);
}

void MultiButton::DrawSelf() {
  // The face is raised whatever the value: the graphic shows the value.
  const SInt32 value = mValue;
  mValue = 0;
  DrawGraphic(SInt16(mNormalID + value));
  mValue = value;
}

void MultiButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (inside == prevInside) return;
  const SInt32 value = mValue;
  mValue = inside ? 1 : 0;
  StFocusPane focus(*this);
  DrawGraphic(SInt16(mNormalID + value));
  mValue = value;
}

void MultiButton::HotSpotResult(SInt16 hotSpot) {
  HotSpotAction(hotSpot, false, true);
  SetValue(GetValue() >= GetMaxValue() ? GetMinValue() : GetValue() + 1);
  StFocusPane focus(*this);
  Draw(nullptr);
}
