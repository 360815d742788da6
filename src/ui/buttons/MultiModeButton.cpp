#include "ui/buttons/MultiModeButton.h"

#include <algorithm>

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "ui/UIControls.h"

namespace {

std::vector<std::string> SplitLabels(ConstStr255Param text) {
  std::vector<std::string> labels;
  if (text[0] == 0) return labels;
  std::string label;
  for (int i = 1; i <= text[0]; ++i) {
    if (text[i] == ';') {
      labels.push_back(label);
      label.clear();
    } else {
      label += char(text[i]);
    }
  }
  labels.push_back(label);
  return labels;
}

LPane* MakeMultiModeButton(const SViewRecord& r, const SViewContext& c) {
  return new MultiModeButton(r, c.superView);
}

}  // namespace

MultiModeButton::MultiModeButton(const SViewRecord& record, LView* superView)
    : CButton(record, superView), mLabels(SplitLabels(record.text)) {
  // The maximum first: SetMinValue raises a maximum below it.
  SetMaxValue(record.maxValue);
  SetMinValue(record.minValue);
  mValue = std::clamp<SInt32>(0, GetMinValue(), GetMaxValue());
}

void MultiModeButton::SetMode(SInt32 mode) {
  mode = std::clamp(mode, GetMinValue(), GetMaxValue());
  if (mode == mValue) return;
  mValue = mode;
  DrawAtOnce();
  // Again with the next update: a window being activated can paint over the drawing made now.
  Refresh();
}

void MultiModeButton::DrawAtOnce() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

SInt32 MultiModeButton::NextMode(SInt32 mode) const {
  const SInt32 limit = std::min(kModeLimit, GetMaxValue());
  const SInt32 next = mode + 1 >= limit ? 0 : mode + 1;
  return std::clamp(next, GetMinValue(), GetMaxValue());
}

const std::string& MultiModeButton::GetLabel(SInt32 mode) const {
  static const std::string kNone;
  return mode >= 0 && size_t(mode) < mLabels.size() ? mLabels[size_t(mode)] : kNone;
}

void MultiModeButton::DrawSelf() { DrawMode(mValue, false); }

void MultiModeButton::HotSpotAction(SInt16, bool inside, bool prevInside) {
  if (mValue >= kModeLimit || inside == prevInside || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  // Held inside, the button shows what letting go gives.
  if (inside)
    DrawMode(NextMode(mValue), true);
  else
    DrawMode(mValue, false);
}

void MultiModeButton::HotSpotResult(SInt16) {
  if (mValue >= kModeLimit) return;
  mValue = NextMode(mValue);
  BroadcastValueMessage();
  DrawAtOnce();
}

void MultiModeButton::DrawMode(SInt32 mode, bool pushed) {
  if (mLabels.empty()) {
    const SInt16 id = SInt16((pushed ? mPushedID : mNormalID) + mode);
    if (id == kNoGraphic) return;
    const SInt32 value = mValue;
    mValue = pushed ? 1 : 0;  // the face: sunken while pushed
    DrawGraphic(id);
    mValue = value;
    return;
  }
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  DrawFace(frame, pushed, true);
  const std::string& label = GetLabel(mode);
  Str255 text;
  text[0] = UInt8(std::min<size_t>(label.size(), 255));
  std::copy(label.begin(), label.begin() + text[0], text + 1);
  const RGBColor grey{0x8888, 0x8888, 0x8888};
  if (IsEnabled())
    ForeColor(blackColor);
  else
    RGBForeColor(&grey);
  TextFont(3);
  TextFace(0);
  TextSize(9);
  Rect box = frame;
  if (pushed) MacOffsetRect(&box, 1, 1);
  DrawTextInBox(text, box, 1);
  ForeColor(blackColor);
}

void RegisterMultiModeButton() {
  URegistrar::RegisterPaneClass(MultiModeButton::class_ID, MakeMultiModeButton);
}
