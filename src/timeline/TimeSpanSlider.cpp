/*
 * Maps a span of frames onto a strip of pixels and turns mouse drags on its window bar into
 * changes of the shown window. SetFrame and SetRange set the geometry and the limits, and both
 * keep the divisors of the two mapping functions above zero. FindHotSpot tells which part of the
 * bar was hit; BeginDrag then records the starting state, DragTo is called per mouse column, and
 * EndDrag closes the drag. Range and window are held in members that come from the base class.
 */
#include "timeline/TimeSpanSlider.h"

#include <algorithm>

void CTimeSpanSlider::SetFrame(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  mLeft = left;
  mTop = top;
  // At least two pixels: the mapping divides by the extent's width.
  mRight = std::max<SInt16>(right, SInt16(left + 2));
  mBottom = bottom;
  mIndicatorPixel = ValueToPixel(mRangeValue);
}

void CTimeSpanSlider::SetRange(SInt32 minimum, SInt32 maximum, SInt32 windowStart,
                               SInt32 windowEnd) {
  // At least one frame of range, because ValueToPixel divides by it.
  maximum = std::max(maximum, minimum + 1);
  mIndicatorMin = minimum;
  mIndicatorMax = maximum;
  if (windowEnd <= windowStart || windowEnd < minimum || windowStart > maximum) {
    windowStart = minimum;
    windowEnd = maximum;
  }
  // The start is clamped first and leaves a frame free, as the end is then clamped against it. In
  // a range of 0 to 100, a window of 100 to 120 becomes 99 to 100.
  mWindowStart = std::clamp(windowStart, minimum, maximum - 1);
  mWindowEnd = std::clamp(windowEnd, mWindowStart + 1, maximum);
  mRangeValue = std::clamp(mRangeValue, minimum, maximum);
  mIndicatorPixel = ValueToPixel(mRangeValue);
}

void CTimeSpanSlider::GetPixelRange(SInt16& left, SInt16& right) const {
  left = mLeft;
  right = SInt16(mRight - 1);
}

SInt16 CTimeSpanSlider::ValueToPixel(SInt32 v) const {
  // Both ends are answered directly, so they land exactly on the first and last pixel whatever the
  // rounding does.
  if (v == mIndicatorMin) return mLeft;
  if (v == mIndicatorMax) return SInt16(mRight - 1);
  const SInt64 width = mRight - 1 - mLeft, range = SInt64(mIndicatorMax) - mIndicatorMin;
  // (v - min) * width / range + 1/2, truncated toward zero as the original's cast did.
  const double p = double(SInt64(v) - mIndicatorMin) * double(width) / double(range) + 0.5;
  // Values outside the range are extrapolated, so the result is limited to 16 bits before the
  // cast.
  return SInt16(std::clamp<double>(double(SInt64(p)) + mLeft, -32768, 32767));
}

SInt32 CTimeSpanSlider::PixelToValue(SInt16 pixel) const {
  if (pixel == mLeft) return mIndicatorMin;
  if (pixel == mRight - 1) return mIndicatorMax;
  const SInt64 width = mRight - 1 - mLeft, range = SInt64(mIndicatorMax) - mIndicatorMin;
  // The inverse of ValueToPixel up to rounding: with a range of 0 to 100 over a width of 200,
  // pixel offset 33 gives 16.5 + 0.5, so 17.
  const double v = double(pixel - mLeft) * double(range) / double(width) + 0.5;
  return SInt32(std::clamp<double>(double(SInt64(v)) + mIndicatorMin, -2147483647.0, 2147483647.0));
}

void CTimeSpanSlider::GetBarRect(SInt16& left, SInt16& right) const {
  left = ValueToPixel(mWindowStart);
  // The right side is exclusive, one past the pixel of the window's end.
  right = SInt16(ValueToPixel(mWindowEnd) + 1);
  if (right - left >= kMinimumBar) return;
  // A bar of 50 to 53 has its middle at 51 and becomes 46 to 57, which is 11 wide.
  const SInt16 middle = SInt16((left + right) / 2);
  left = SInt16(middle - 5);
  right = SInt16(middle + 6);
  if (left < mLeft) {
    left = mLeft;
    right = SInt16(left + kMinimumBar);
  } else if (right > mRight) {
    right = mRight;
    left = SInt16(right - kMinimumBar);
  }
}

CTimeSpanSlider::HotSpot CTimeSpanSlider::FindHotSpot(SInt16 h, SInt16 v) const {
  if (v < mTop || v >= mBottom) return kNoSpot;
  SInt16 left = 0, right = 0;
  GetBarRect(left, right);
  // The ends are tested before the body, which contains them. The narrowest bar of 11 pixels
  // splits into 4, 3 and 4.
  if (h >= left && h < left + kGripWidth) return kLeftEnd;
  if (h >= right - kGripWidth && h < right) return kRightEnd;
  if (h >= left && h < right) return kBody;
  return kNoSpot;
}

void CTimeSpanSlider::BeginDrag(HotSpot spot, SInt16 h) {
  mSpot = spot;
  mAnchor = mLast = h;
  mChanged = false;
  SInt16 left = 0, right = 0;
  GetBarRect(left, right);
  // The limits hold the dragged end's own column and keep kMinimumBar pixels to the other end. For
  // the right end that column is the last one inside the bar, hence the - 1. A body drag uses only
  // mLast.
  if (spot == kLeftEnd) {
    mLow = mLeft;
    mHigh = SInt16(right - kMinimumBar);
    mReference = left;
  } else if (spot == kRightEnd) {
    mLow = SInt16(left + kMinimumBar - 1);
    mHigh = SInt16(mRight - 1);
    mReference = SInt16(right - 1);
  }
  mEdge = mReference;
}

bool CTimeSpanSlider::DragTo(SInt16 h) {
  const SInt16 first = mLeft, last = SInt16(mRight - 1);
  if (mSpot == kBody) {
    if (h == mLast) return false;
    if (h < first) {
      // The first move past an end is carried out as a move to that end; further ones out there
      // change nothing.
      if (mLast == first) return false;
      h = first;
    } else if (h > last) {
      if (mLast == last) return false;
      h = last;
    }
    const SInt64 range = SInt64(mIndicatorMax) - mIndicatorMin, width = last - first;
    // Too small a move for a whole frame keeps mLast, so that small moves add up.
    const SInt32 frames = SInt32((SInt64(h) - mLast) * range / width);
    if (frames == 0 || ScrollBy(frames) == 0) return false;
    mLast = h;
    mChanged = true;
    return true;
  }
  if (mSpot != kLeftEnd && mSpot != kRightEnd) return false;
  // Moves the end by the mouse's distance from the press, so it does not jump to the pointer:
  // pressed at 52 with the end at 50, a move to 60 puts it at 58.
  SInt32 edge = SInt32(h) - mAnchor + mReference;
  if (edge < mLow) {
    if (mEdge == mLow) return false;
    edge = mLow;
  } else if (edge > mHigh) {
    if (mEdge == mHigh) return false;
    edge = mHigh;
  }
  if (edge == mEdge) return false;
  mEdge = SInt16(edge);
  const SInt32 frame = PixelToValue(mEdge);
  // A bar widened to its minimum covers more pixels than its window, so the pixel limits alone do
  // not keep start and end apart; these bounds leave at least one frame.
  if (mSpot == kLeftEnd)
    SetStart(std::min(frame, mWindowEnd - 1));
  else
    SetEnd(std::max(frame, mWindowStart + 1));
  WindowChanged();
  mChanged = true;
  return true;
}

bool CTimeSpanSlider::EndDrag() {
  // Clearing the spot makes any later DragTo return false until the next BeginDrag.
  mSpot = kNoSpot;
  const bool changed = mChanged;
  mChanged = false;
  return changed;
}
