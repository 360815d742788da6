/*
 * Converts between thumb positions and values in both directions. Setting a value moves the thumb,
 * dragging moves the thumb and derives the value, and both end in CommitValue, which reports a
 * change of the integer value.
 */
#include "ui/sliders/DualThumbs.h"

#include "ui/sliders/SliderGeometry.h"

double DualThumbs::PositionToValue(int which) const {
  if (travel == 0) return mMinimum;
  return double(thumb[which].left - track.left) / double(travel) * double(mMaximum - mMinimum) +
         mMinimum;
}

SInt16 DualThumbs::ValueToPosition(double value) const {
  // An empty range would divide by zero, so its thumb rests at the track's left.
  if (mMaximum == mMinimum) return track.left;
  return SInt16((value - mMinimum) / double(mMaximum - mMinimum) * double(travel) + track.left);
}

bool DualThumbs::SetThumbValue(double value, int which, bool inClick) {
  // Stored before clamping: 120 in a range of 0 to 100 stays 120, while the thumb stands at 100.
  mExact[which] = value;
  if (inClick) return false;
  double held = value;
  if (held < mMinimum) held = mMinimum;
  if (held > mMaximum) held = mMaximum;
  Rect& t = thumb[which];
  const SInt16 width = SInt16(t.right - t.left);
  t.left = ValueToPosition(held);
  t.right = SInt16(t.left + width);
  return CommitValue(which);
}

bool DualThumbs::CommitValue(int which) {
  const SInt32 value = SInt32(mExact[which]);
  if (value == mValue[which]) return false;
  mValue[which] = value;
  return true;
}

bool DualThumbs::DragStep(int which, SInt16 mouseH, SInt16& anchorH) {
  SliderGeometry one;
  one.track = track;
  one.thumb = thumb[which];
  one.travel = travel;
  if (!DragThumbStep(one, mouseH, anchorH)) return false;
  thumb[which] = one.thumb;
  mExact[which] = PositionToValue(which);
  return CommitValue(which);
}

int DualThumbs::ThumbAt(Point p) const {
  for (int i = 0; i < kThumbs; ++i) {
    const Rect& t = thumb[i];
    if (p.h >= t.left && p.h < t.right && p.v >= t.top && p.v < t.bottom) return i;
  }
  return 0;
}
