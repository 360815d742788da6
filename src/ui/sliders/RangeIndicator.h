// A current value, a value range and a visible window of that range mapped onto a span of pixels,
// mixed into the timeline's ruler, span slider and layer table. The mixing class supplies the
// pixels, moves and draws the indicator and reacts when the window scrolls.
//
// Setters keep minimum <= window start and window end <= maximum; callers keep the window and the
// pixel range non-empty, since both conversions divide by them. Neither conversion clamps.
#pragma once

#include "platform/toolbox/MacTypes.h"

class CRangeIndicator {
 public:
  CRangeIndicator() = default;
  virtual ~CRangeIndicator() = default;

  virtual SInt32 GetValue() const { return mRangeValue; }
  // Stores v and moves the indicator to its pixel.
  virtual void SetValue(SInt32 v);
  virtual SInt32 GetMinimum() const { return mIndicatorMin; }
  virtual void SetMinimum(SInt32 v) { mIndicatorMin = v; }
  virtual SInt32 GetMaximum() const { return mIndicatorMax; }
  virtual void SetMaximum(SInt32 v) { mIndicatorMax = v; }
  virtual SInt32 GetStart() const { return mWindowStart; }
  virtual void SetStart(SInt32 v) { mWindowStart = v > mIndicatorMin ? v : mIndicatorMin; }
  virtual SInt32 GetEnd() const { return mWindowEnd; }
  virtual void SetEnd(SInt32 v) { mWindowEnd = v < mIndicatorMax ? v : mIndicatorMax; }
  virtual void MoveIndicator(SInt16 pixel) = 0;
  // Moves the indicator to the pixel of v without storing v.
  virtual void ShowValue(SInt32 v) { MoveIndicator(ValueToPixel(v)); }
  // Shifts the window (unclamped) so that the value sits at its nearer edge; returns the shift, 0
  // when the value is inside. The caller redraws.
  virtual SInt32 ScrollToValue();
  virtual void GetPixelRange(SInt16& left, SInt16& right) const = 0;
  // Scrolls the window by delta within the range, keeping its length; returns the distance
  // scrolled (0 or more).
  virtual SInt32 ScrollBy(SInt32 delta);
  virtual void WindowChanged() = 0;
  virtual void DrawIndicator(SInt16 pixel) = 0;
  // Nearest pixel (halves away from zero); the window's ends map exactly onto the pixel range's.
  virtual SInt16 ValueToPixel(SInt32 v) const;
  virtual SInt32 PixelToValue(SInt16 pixel) const;

  SInt16 GetIndicatorPixel() const { return mIndicatorPixel; }

 protected:
  SInt16 mIndicatorPixel = 0;
  SInt32 mRangeValue = 0;
  SInt32 mIndicatorMin = 0;
  SInt32 mIndicatorMax = 1;
  SInt32 mWindowStart = 0;
  SInt32 mWindowEnd = 1;
};

// Nearest integer with halves going away from zero: 2.5 gives 3, -2.5 gives -3, -2.3 gives -2.
SInt32 RoundHalfAwayFromZero(double x);
