/*
 * Runs the mouse tracking for two captions that change numbers when dragged. Both loops work out
 * the value from an anchor point and an anchor value instead of adding up small steps, so cut-off
 * fractions do not build up over a drag. Listeners get a pointer to a local copy, valid only
 * during the broadcast. RubText passes each step to its linked pane if it has one and otherwise
 * stores the value at the end; PointRubText stores its pair only after the button comes up.
 */
#include "ui/text/RubText.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

SInt32 ClampToInt32(SInt64 v) { return SInt32(std::clamp<SInt64>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// ---- RubText

RubText::RubText(const SPaneInfo& info, ConstStr255Param text) : LCaption(info, text, SelfDrawn{}) {
  mValue = mMin;
}

RubText::RubText(const SViewRecord& record, LView* superView)
    : LCaption(record.PaneInfo(superView), record.text, SelfDrawn{}) {
  mMin = record.minValue;
  mMax = record.maxValue;
  mScale = float(record.extra1);
  mValue = mMin;
}

// A value out of range is dropped, not clamped: with limits 0 and 100, setting 150 leaves the old
// value.
void RubText::SetValue(SInt32 value) {
  if (value >= mMin && value <= mMax) mValue = value;
}

// Leaves the back colour alone, so a label given its own colour keeps it.
void RubText::Reset() {
  mLinkedPane = nullptr;
  mScale = 1.0f;
  mMin = 0;
  mMax = 100;
  mValue = mMin;
  mDragMessage = 0;
  mCursorID = 0;
  mReleaseMessage = 0;
  mShowTrack = false;
}

// Truncates the sum, not the step: from 10 at scale 1, a drag of 3 pixels gives 11 (from 11.5), or
// 13 with Shift. Results outside 32 bits are held at the nearest end.
SInt32 RubText::StepValue(SInt32 anchorValue, SInt32 dh, float scale, bool shift) {
  const double factor = shift ? 1.0 : 0.5;
  return ClampToInt32(SInt64(std::trunc(factor * double(scale) * dh + anchorValue)));
}

void RubText::DrawIntoPort(bool background) {
  StColorPenState saved;
  if (background) {
    RGBColor back = mBackColor;
    if (!mOwnBackColor) GetUIColor(kUIColorButtonFace, back);
    RGBBackColor(&back);
    const Rect frame = GetFrameRect();
    EraseRect(&frame);
  }
  Str255 text;
  GetDescriptor(text);
  // A disabled label draws grey and takes no drags.
  static const RGBColor kGrey{0x7777, 0x7777, 0x7777};
  if (!IsEnabled()) RGBForeColor(&kGrey);
  DrawTextInBox(text, GetFrameRect(), 0);
}

void RubText::DrawSelf() {
  StDrawOffscreen offscreen(GetFrameRect());
  DrawIntoPort(true);
}

void RubText::DrawTrack(SInt32 value) {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  RGBForeColor(GetUIColorPtr(kUIColorHighlight));
  PaintRect(&frame);
  ForeColor(blackColor);
  DrawIntoPort(false);
  const double span = double(mMax) - double(mMin);
  const SInt16 x =
      span == 0 ? frame.left
                : SInt16(frame.left + SInt32(std::trunc((value - mMin) / span * (GetWidth() - 1))));
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  PenNormal();
  MoveTo(x, frame.top);
  MacLineTo(x, SInt16(frame.bottom - 1));
}

void RubText::ClickSelf(const SMouseDownEvent& event) {
  if (!IsEnabled()) return;
  MouseSource& mouse = GetMouseSource();
  bool shift = (event.macEvent.modifiers & shiftKey) != 0;
  SInt32 value = mLinkedPane != nullptr ? mLinkedPane->GetValue() : mValue;
  mCursorID = kCursorRubBoth;
  SetUICursor(mCursorID);
  if (mShowTrack) {
    StFocusPane focus(*this);
    DrawTrack(value);
  }
  Point anchor = event.whereWindow;
  SInt32 anchorValue = value;
  Point last = anchor;
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    const bool shiftNow = (mouse.GetModifiers() & shiftKey) != 0;
    // Only horizontal movement counts. A change of Shift alone waits for the next such movement.
    if (now.h != last.h) {
      // From 10 at scale 1, 20 pixels give 20, and 5 more with Shift give 25. With the old anchor,
      // Shift would apply to all 25 pixels and jump to 35.
      if (shiftNow != shift) {
        anchor = last;
        anchorValue = value;
        shift = shiftNow;
      }
      // The minimum must not exceed the maximum, as std::clamp requires. The anchor stays put at a
      // limit, so a drag that overshoots has to come back over the same distance before the value
      // changes.
      value = std::clamp(StepValue(anchorValue, now.h - anchor.h, mScale, shift), mMin, mMax);
      // At a limit the cursor points the only way the value can still go.
      const SInt16 cursor = value == mMin   ? kCursorRubRight
                            : value == mMax ? kCursorRubLeft
                                            : kCursorRubBoth;
      if (cursor != mCursorID) {
        mCursorID = cursor;
        SetUICursor(cursor);
      }
      // The pane is updated before the broadcast, so a listener that reads it finds the new value.
      if (mLinkedPane != nullptr) {
        mLinkedPane->SetValue(value);
        StFocusPane focus(*mLinkedPane);
        mLinkedPane->Draw(nullptr);
      }
      SInt32 message = value;
      BroadcastMessage(mDragMessage, &message);
      if (mShowTrack) {
        StFocusPane focus(*this);
        DrawTrack(value);
      }
    }
    last = now;
    mouse.Pause();
  }
  if (mShowTrack) Refresh();
  // With a linked pane the value lives there, and mValue is not touched. The release message below
  // goes out even if the mouse never moved, with the starting value.
  if (mLinkedPane == nullptr) mValue = value;
  SInt32 message = value;
  BroadcastMessage(mReleaseMessage, &message);
}

void RubText::AdjustMouse(Point, const EventRecord&) { SetUICursor(kCursorRubBoth); }

// ---- PointRubText

PointRubText::PointRubText(const SPaneInfo& info, ConstStr255Param text)
    : LCaption(info, text, SelfDrawn{}) {}

PointRubText::PointRubText(const SViewRecord& record, LView* superView)
    : LCaption(record.PaneInfo(superView), record.text, SelfDrawn{}) {
  mScale = float(record.value);
  mDragMessage = record.extra1;
  mReleaseMessage = record.extra2;
}

void PointRubText::GetLimits(SInt32& xMin, SInt32& xMax, SInt32& yMin, SInt32& yMax) const {
  xMin = mXMin;
  xMax = mXMax;
  yMin = mYMin;
  yMax = mYMax;
}

void PointRubText::SetLimits(SInt32 xMin, SInt32 xMax, SInt32 yMin, SInt32 yMax) {
  mXMin = xMin;
  mXMax = xMax;
  mYMin = yMin;
  mYMax = yMax;
}

void PointRubText::Reset() {
  mScale = 1.0f;
  mPoint = {0, 0};
  mLimitsOn = false;
  mXMin = mXMax = mYMin = mYMax = 0;
  mDragMessage = 0;
  mReleaseMessage = 0;
}

// Only the step is truncated, and the sum is made in 64 bits before being held to 32. At scale 1,
// 3 pixels add 196608, which is 3.0, or 30.0 with Shift.
SInt32 PointRubText::StepCoordinate(SInt32 anchor, SInt32 delta, float scale, bool shift) {
  const double m = shift ? 10.0 : 1.0;
  return ClampToInt32(SInt64(anchor) + SInt64(std::trunc(65536.0 * m * double(scale) * delta)));
}

// Equal y limits mean that only x can change, so the cursor shows just the horizontal directions.
SInt16 PointRubText::CursorForLimits() const {
  return mLimitsOn && mYMin == mYMax ? kCursorRubBoth : kCursorFourWay;
}

void PointRubText::DrawSelf() {
  StDrawOffscreen offscreen(GetFrameRect());
  StColorPenState saved;
  RGBColor back;
  GetUIColor(kUIColorButtonFace, back);
  RGBBackColor(&back);
  const Rect frame = GetFrameRect();
  EraseRect(&frame);
  Str255 text;
  GetDescriptor(text);
  DrawTextInBox(text, frame, 0);
}

void PointRubText::ClickSelf(const SMouseDownEvent& event) {
  MouseSource& mouse = GetMouseSource();
  bool shift = (event.macEvent.modifiers & shiftKey) != 0;
  SFixedPoint value = mPoint;
  SetUICursor(CursorForLimits());
  Point anchor = event.whereWindow;
  SFixedPoint anchorValue = value;
  Point last = anchor;
  bool moved = false;
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    const bool shiftNow = (mouse.GetModifiers() & shiftKey) != 0;
    if (now.h != last.h || now.v != last.v) {
      moved = true;
      if (shiftNow != shift) {
        anchor = last;
        anchorValue = value;
        shift = shiftNow;
      }
      value.x = StepCoordinate(anchorValue.x, now.h - anchor.h, mScale, shift);
      value.y = StepCoordinate(anchorValue.y, now.v - anchor.v, mScale, shift);
      if (mLimitsOn) {
        // Taking the larger of the two limits as the upper one keeps std::clamp valid when they
        // are reversed: the coordinate then stays at the minimum.
        value.x = std::clamp(value.x, mXMin, std::max(mXMin, mXMax));
        value.y = std::clamp(value.y, mYMin, std::max(mYMin, mYMax));
      }
      SFixedPoint message = value;
      // mPoint still has the value from before the drag, so listeners must use the message's
      // pointer, not GetPoint.
      BroadcastMessage(mDragMessage, &message);
    }
    last = now;
    mouse.Pause();
  }
  // Stored before the release message, so GetPoint agrees with it by then. A click without
  // movement leaves the point as it was, even outside the limits.
  if (moved) SetPoint(&value);
  SFixedPoint message = value;
  BroadcastMessage(mReleaseMessage, &message);
}

void PointRubText::AdjustMouse(Point, const EventRecord&) { SetUICursor(CursorForLimits()); }
