#include "player/PlaySlider.h"

#include <algorithm>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

SliderGeometry PlaySliderGeometry(SInt16 width, SInt16 height) {
  SliderGeometry g;
  g.track = Rect{0, 0, height, width};
  const SInt16 top = SInt16(height - CPlaySlider::kThumbHeight - 1);
  g.thumb = Rect{top, 0, SInt16(top + CPlaySlider::kThumbHeight), CPlaySlider::kThumbWidth};
  g.travel = width - CPlaySlider::kThumbWidth;
  return g;
}

CPlaySlider::CPlaySlider(const SPaneInfo& info) : LView(info) { BuildGeometry(); }

CPlaySlider::CPlaySlider(const SViewRecord& record, LView* superView)
    : LView(record.PaneInfo(superView)), mTrackingMessage(MessageT(record.message)) {
  BuildGeometry();
  mGeometry.minimum = record.minValue;
  mGeometry.maximum = record.maxValue;
  mValue = std::clamp(record.value, record.minValue, std::max(record.minValue, record.maxValue));
  mGeometry.PlaceThumb(mValue);
}

void CPlaySlider::BuildGeometry() {
  const SInt32 minimum = mGeometry.minimum, maximum = mGeometry.maximum;
  mGeometry = PlaySliderGeometry(GetWidth(), GetHeight());
  mGeometry.minimum = minimum;
  mGeometry.maximum = maximum;
}

void CPlaySlider::SetValue(SInt32 value) {
  value = std::clamp(value, mGeometry.minimum, std::max(mGeometry.minimum, mGeometry.maximum));
  if (value == mValue) return;
  mValue = value;
  mGeometry.PlaceThumb(value);
  DrawNow();
  if (mValueMessage != 0) {
    SInt32 message = mValue;
    BroadcastMessage(mValueMessage, &message);
  }
}

void CPlaySlider::SetMinMax(SInt32 minimum, SInt32 maximum) {
  mGeometry.minimum = minimum;
  mGeometry.maximum = maximum;
  mValue = std::clamp(mValue, minimum, std::max(minimum, maximum));
  mGeometry.PlaceThumb(mValue);
  DrawNow();
}

void CPlaySlider::DrawNow() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void CPlaySlider::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  EraseRect(&frame);
  // The groove: shadow above and left, highlight below and right, so it looks recessed.
  const SInt16 top = SInt16(frame.top + 4), bottom = SInt16(frame.bottom - 4);
  RGBColor shadow{0x8080, 0x8080, 0x8080};
  RGBForeColor(&shadow);
  MoveTo(frame.left, SInt16(bottom - 1));
  MacLineTo(frame.left, top);
  MacLineTo(SInt16(frame.right - 1), top);
  RGBForeColor(GetUIColorPtr(kUIColorWhite));
  MacLineTo(SInt16(frame.right - 1), SInt16(bottom - 1));
  MacLineTo(SInt16(frame.left + 1), SInt16(bottom - 1));
  // The thumb: a raised block, dark while it is held.
  Rect thumb = mGeometry.thumb;
  MacOffsetRect(&thumb, frame.left, frame.top);
  RGBColor face = mPressed ? RGBColor{0x4000, 0x4000, 0x4000} : RGBColor{0xC000, 0xC000, 0xC000};
  RGBForeColor(&face);
  PaintRect(&thumb);
  RGBForeColor(GetUIColorPtr(kUIColorBlack));
  MacFrameRect(&thumb);
}

void CPlaySlider::ClickSelf(const SMouseDownEvent& event) {
  MouseSource& mouse = GetMouseSource();
  const Rect frame = GetFrameRect();
  // Local coordinates: the geometry's track starts at 0.
  SInt16 anchor = SInt16(event.whereWindow.h - frame.left);
  auto changed = [this] {
    const SInt32 value = mGeometry.ValueAtThumb();
    if (value == mValue) return;
    mValue = value;
    if (mTrackingMessage != 0) {
      SInt32 message = mValue;
      BroadcastMessage(mTrackingMessage, &message);
    }
  };
  mPressed = true;
  const bool onThumb = anchor >= mGeometry.thumb.left && anchor < mGeometry.thumb.right;
  if (!onThumb) {
    mGeometry.JumpThumbTo(anchor);
    changed();
  }
  DrawNow();
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    const SInt16 h = SInt16(now.h - frame.left);
    if (DragThumbStep(mGeometry, h, anchor)) {
      changed();
      DrawNow();
    }
    mouse.Pause();
  }
  mPressed = false;
  DrawNow();
  if (mValueMessage != 0) {
    SInt32 message = mValue;
    BroadcastMessage(mValueMessage, &message);
  }
}
