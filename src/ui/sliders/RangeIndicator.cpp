/*
 * Maps values to pixels and back by linear interpolation across the visible window, and moves that
 * window. ScrollBy goes through the virtual SetStart and SetEnd and then reports WindowChanged,
 * while ScrollToValue writes the window fields directly and reports only through its result.
 */
#include "ui/sliders/RangeIndicator.h"

SInt32 RoundHalfAwayFromZero(double x) { return SInt32(x > 0.0 ? x + 0.5 : x - 0.5); }

void CRangeIndicator::SetValue(SInt32 v) {
  mRangeValue = v;
  MoveIndicator(ValueToPixel(v));
}

SInt16 CRangeIndicator::ValueToPixel(SInt32 v) const {
  SInt16 left = 0, right = 0;
  GetPixelRange(left, right);
  // Testing the ends first avoids rounding and the division there. Between them, window 0..100 on
  // pixels 10..210 puts 25 at 200 / 100 * 25 + 10 = 60.
  if (v == mWindowEnd) return right;
  if (v == mWindowStart) return left;
  const double p =
      double(right - left) / double(mWindowEnd - mWindowStart) * double(v - mWindowStart) + left;
  return SInt16(RoundHalfAwayFromZero(p));
}

SInt32 CRangeIndicator::PixelToValue(SInt16 pixel) const {
  SInt16 left = 0, right = 0;
  GetPixelRange(left, right);
  if (pixel == right) return mWindowEnd;
  if (pixel == left) return mWindowStart;
  const double v = double(mWindowEnd - mWindowStart) / double(right - left) * double(pixel - left) +
                   mWindowStart;
  return RoundHalfAwayFromZero(v);
}

SInt32 CRangeIndicator::ScrollBy(SInt32 delta) {
  const SInt32 length = mWindowEnd - mWindowStart;
  if (delta < 0) {
    SInt32 start = mWindowStart + delta;
    // Clamping the leading edge before deriving the other keeps the length: window 20..50 with
    // minimum 0 and delta -30 becomes 0..30 and returns 20.
    if (start < mIndicatorMin) start = mIndicatorMin;
    if (start == mWindowStart) return 0;
    const SInt32 old = mWindowStart;
    SetStart(start);
    SetEnd(start + length);
    WindowChanged();
    return old - start;
  }
  if (delta > 0) {
    SInt32 end = mWindowEnd + delta;
    if (end > mIndicatorMax) end = mIndicatorMax;
    if (end == mWindowEnd) return 0;
    const SInt32 old = mWindowEnd;
    SetEnd(end);
    SetStart(end - length);
    WindowChanged();
    return end - old;
  }
  return 0;
}

SInt32 CRangeIndicator::ScrollToValue() {
  SInt32 shift = 0;
  if (mRangeValue > mWindowEnd) {
    shift = mRangeValue - mWindowEnd;
  } else if (mRangeValue < mWindowStart) {
    shift = mRangeValue - mWindowStart;
  }
  if (shift != 0) {
    mWindowStart += shift;
    mWindowEnd += shift;
    // Computed after the shift, so the value now lies exactly on a window end and gets that end's
    // pixel.
    mIndicatorPixel = ValueToPixel(mRangeValue);
  }
  return shift;
}
