#include "ui/sliders/DualHorzSlider.h"

#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

constexpr RGBColor kThumbInk = {0, 0, 0};
constexpr RGBColor kHiddenThumbInk = {32768, 32768, 32768};
constexpr RGBColor kPressedInk = {16384, 16384, 16384};

// A triangle pointing up at the middle of the rectangle's top edge, its base the bottom row.
void PaintTriangle(const Rect& r) {
  const SInt16 tip = SInt16(r.left + (r.right - r.left) / 2);
  const SInt16 rows = SInt16(r.bottom - r.top);
  for (SInt16 row = 0; row < rows; ++row) {
    const SInt16 half = SInt16((row * (tip - r.left) + rows - 2) / (rows - 1));
    const SInt16 y = SInt16(r.top + row);
    MoveTo(SInt16(tip - half), y);
    MacLineTo(SInt16(tip + half), y);
  }
}

}  // namespace

DualHorzSlider::DualHorzSlider(const SPaneInfo& info, MessageT message, SInt32 minimum,
                               SInt32 maximum)
    : LView(info), mMessages{message, message, message} {
  const SInt16 width = info.width, height = info.height;
  mThumbs.track = Rect{0, 0, height, width};
  mThumbs.travel = width > kThumbWidth ? width - kThumbWidth : 0;
  // The thumbs sit on the bottom row but one, under the track's strip.
  const SInt16 top = SInt16(height - kThumbHeight - 1 > 0 ? height - kThumbHeight - 1 : 0);
  for (Rect& t : mThumbs.thumb) t = Rect{top, 0, SInt16(top + kThumbHeight), kThumbWidth};
  mThumbs.SetRange(minimum, maximum);
  mThumbs.SetThumbValue(minimum, 0, false);
  mThumbs.SetThumbValue(maximum, 1, false);
  mThumbs.SetThumbValue((double(minimum) + maximum) / 2, 2, false);
}

void DualHorzSlider::Broadcast(int which) {
  if (mMessages[which] == 0) return;
  SInt32 value = mThumbs.GetThumbValue(which);
  BroadcastMessage(mMessages[which], &value);
}

void DualHorzSlider::SetThumbValue(double value, int which) {
  if (which < 0 || which >= DualThumbs::kThumbs) return;
  const bool changed = mThumbs.SetThumbValue(value, which, false);
  if (mInClick) {
    // A listener holding the thumbs in order during the drag: the thumb goes where it is told,
    // drawn now, and the listener, which set it, hears nothing.
    StFocusPane focus(*this);
    Draw(nullptr);
    return;
  }
  Refresh();
  if (changed) Broadcast(which);
}

void DualHorzSlider::SetValueRange(SInt32 minimum, SInt32 maximum) {
  mThumbs.SetRange(minimum, maximum);
  for (int i = 0; i < DualThumbs::kThumbs; ++i) {
    // Re-placed at the integer value (broadcast when it changed), then the exact value held.
    SetThumbValue(mThumbs.GetThumbValue(i), i);
    double v = mThumbs.GetExactValue(i);
    if (v < minimum) v = minimum;
    if (v > maximum) v = maximum;
    mThumbs.SetThumbValue(v, i, true);
  }
}

void DualHorzSlider::SetThumbVisible(bool visible, int which) {
  if (which < 0 || which >= DualThumbs::kThumbs || mVisible[which] == visible) return;
  mVisible[which] = visible;
  Refresh();
}

void DualHorzSlider::SetRampTrack(bool ramp) {
  mRamp = ramp;
  Refresh();
}

int DualHorzSlider::HitThumb(Point local) const {
  for (int i = 0; i < DualThumbs::kThumbs; ++i) {
    const Rect& t = mThumbs.thumb[i];
    if (mVisible[i] && local.h >= t.left && local.h < t.right && local.v >= t.top &&
        local.v < t.bottom)
      return i;
  }
  return -1;
}

void DualHorzSlider::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  RGBForeColor(GetUIColorPtr(0));  // the dialog face
  PaintRect(&frame);
  const SInt16 half = kThumbWidth / 2;
  if (mRamp) {
    // One column per pixel from the first tip's place to the last's: black to white.
    const SInt16 left = SInt16(frame.left + half), right = SInt16(frame.right - half - 1);
    const SInt32 span = right - left;
    for (SInt16 x = left; x <= right; ++x) {
      const UInt16 grey = UInt16(span > 0 ? (x - left) * 65535 / span : 0);
      const RGBColor c{grey, grey, grey};
      RGBForeColor(&c);
      MoveTo(x, frame.top);
      MacLineTo(x, SInt16(frame.top + 7));
    }
  } else {
    // The line with ticks at both ends and in the middle, above the thumbs.
    RGBForeColor(&kThumbInk);
    const SInt16 base = SInt16(frame.top + 8);
    const SInt16 left = SInt16(frame.left + half), right = SInt16(frame.right - half - 1);
    MoveTo(left, base);
    MacLineTo(right, base);
    for (SInt16 x : {left, SInt16((frame.left + frame.right) / 2), right}) {
      MoveTo(x, SInt16(base - 6));
      MacLineTo(x, base);
    }
  }
  for (int i = 0; i < DualThumbs::kThumbs; ++i) {
    if (!mVisible[i]) continue;
    Rect t = mThumbs.thumb[i];
    MacOffsetRect(&t, frame.left, frame.top);
    RGBForeColor(mPressed ? &kPressedInk : i == 2 ? &kHiddenThumbInk : &kThumbInk);
    PaintTriangle(t);
  }
}

// The thumb under the press follows the mouse's relative motion until the button is released;
// a press off the thumbs does nothing.
void DualHorzSlider::ClickSelf(const SMouseDownEvent& event) {
  if (HitThumb(event.whereLocal) < 0) return;
  const int which = mThumbs.ThumbAt(event.whereLocal);
  mInClick = true;
  mPressed = true;
  auto redraw = [this] {
    StFocusPane focus(*this);
    Draw(nullptr);
  };
  redraw();
  SInt16 anchor = event.whereLocal.h;
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    const SInt16 before = mThumbs.thumb[which].left;
    const bool changed = mThumbs.DragStep(which, now.h, anchor);
    if (mThumbs.thumb[which].left != before) redraw();
    if (changed) Broadcast(which);
    mouse.Pause();
  }
  mPressed = false;
  mInClick = false;
  redraw();
}

namespace {

LPane* MakeDualHorzSlider(const SViewRecord& record, const SViewContext& context) {
  return new DualHorzSlider(record.PaneInfo(context.superView), MessageT(record.message),
                            record.minValue, record.maxValue);
}

}  // namespace

void RegisterDualHorzSliderClass() {
  URegistrar::RegisterPaneClass(DualHorzSlider::class_ID, MakeDualHorzSlider);
}
