// The span slider under the timeline's time column: the composition's whole span from its left
// pixel to its right one, a bar over the part the time column shows, a line at the current frame.
// Dragging the bar's body moves the shown part, dragging an end moves that end. The geometry and
// the drag arithmetic live here; the window draws and feeds it mouse columns.
#pragma once

#include "platform/toolbox/MacTypes.h"
#include "ui/sliders/RangeIndicator.h"

class CTimeSpanSlider : public CRangeIndicator {
 public:
  enum HotSpot { kNoSpot = 0, kLeftEnd = 1, kRightEnd = 2, kBody = 3 };
  // The bar is never drawn narrower, nor dragged narrower by an end.
  static constexpr SInt16 kMinimumBar = 11;
  static constexpr SInt16 kGripWidth = 4;

  // The slider's frame: left..right - 1 carry the span, top..bottom its rows.
  void SetFrame(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
  SInt16 GetLeft() const { return mLeft; }
  SInt16 GetTop() const { return mTop; }
  SInt16 GetRight() const { return mRight; }
  SInt16 GetBottom() const { return mBottom; }

  // Minimum, maximum and window at once, the window clamped into the range (all of it when it
  // does not meet the range); the value clamped into it too.
  void SetRange(SInt32 minimum, SInt32 maximum, SInt32 windowStart, SInt32 windowEnd);

  // The bar: the window's pixels, widened to kMinimumBar around their middle and kept inside.
  void GetBarRect(SInt16& left, SInt16& right) const;
  HotSpot FindHotSpot(SInt16 h, SInt16 v) const;

  // A drag from column h on the hot spot; each column the mouse reaches; true when the window
  // changed at that step. EndDrag says whether any step changed it.
  void BeginDrag(HotSpot spot, SInt16 h);
  bool DragTo(SInt16 h);
  bool EndDrag();

  // CRangeIndicator: the whole range (not the window) over the extent, halves rounded up.
  void GetPixelRange(SInt16& left, SInt16& right) const override;
  SInt16 ValueToPixel(SInt32 v) const override;
  SInt32 PixelToValue(SInt16 pixel) const override;
  void MoveIndicator(SInt16 pixel) override { mIndicatorPixel = pixel; }
  void WindowChanged() override { ++mWindowChanges; }
  void DrawIndicator(SInt16 pixel) override { mIndicatorPixel = pixel; }
  SInt32 GetWindowChanges() const { return mWindowChanges; }

 private:
  SInt16 mLeft = 0, mTop = 0, mRight = 2, mBottom = 14;
  HotSpot mSpot = kNoSpot;
  SInt16 mAnchor = 0;     // the press column
  SInt16 mLast = 0;       // the body drag's last column that moved the window
  SInt16 mReference = 0;  // the dragged end's column at the press
  SInt16 mLow = 0, mHigh = 0;
  SInt16 mEdge = 0;  // the dragged end's column now
  bool mChanged = false;
  SInt32 mWindowChanges = 0;
};
