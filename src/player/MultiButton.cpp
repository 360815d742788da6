#include "player/MultiButton.h"

#include "platform/classlib/UReanimator.h"
#include "ui/UIControls.h"

MultiButton::MultiButton(const SViewRecord& record, LView* superView) : CButton(record, superView) {
  SetMinValue(record.minValue);
  SetMaxValue(record.maxValue);
}

MultiButton::MultiButton(const SPaneInfo& info, MessageT valueMessage, OSType graphicsType,
                         SInt16 firstGraphicID, SInt32 minimum, SInt32 maximum)
    : CButton(info, valueMessage, graphicsType, firstGraphicID, firstGraphicID) {
  SetMaxValue(maximum);
  SetMinValue(minimum);
}

SInt16 MultiButton::GraphicFor(SInt32 value) const {
  const SInt64 i = SInt64(value) - GetMinValue();
  if (i >= 0 && i < SInt64(mGraphicIDs.size())) return mGraphicIDs[size_t(i)];
  return SInt16(mNormalID + value);
}

void MultiButton::DrawSelf() {
  // The face is raised whatever the value: the graphic shows the value.
  const SInt32 value = mValue;
  mValue = 0;
  DrawGraphic(GraphicFor(value));
  mValue = value;
}

void MultiButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (inside == prevInside) return;
  const SInt32 value = mValue;
  mValue = inside ? 1 : 0;
  StFocusPane focus(*this);
  DrawGraphic(GraphicFor(value));
  mValue = value;
}

void MultiButton::HotSpotResult(SInt16 hotSpot) {
  HotSpotAction(hotSpot, false, true);
  SetValue(GetValue() >= GetMaxValue() ? GetMinValue() : GetValue() + 1);
  StFocusPane focus(*this);
  Draw(nullptr);
}
