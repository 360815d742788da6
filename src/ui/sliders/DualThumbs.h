// The levels dialog's slider with up to three thumbs on one track, apart from its pictures and its
// mouse loop. Each thumb has an exact value (a double, not clamped) and an integer value (the exact
// one truncated, what listeners hear); only the thumb's position is held to the track.
#pragma once

#include "platform/toolbox/MacTypes.h"

class DualThumbs {
 public:
  static constexpr int kThumbs = 3;

  Rect track{0, 0, 0, 0};
  SInt32 travel = 0;
  Rect thumb[kThumbs] = {{0, 0, 25, 25}, {0, 0, 25, 25}, {0, 0, 25, 25}};

  void SetRange(SInt32 minimum, SInt32 maximum) {
    mMinimum = minimum;
    mMaximum = maximum;
  }
  SInt32 GetMinimum() const { return mMinimum; }
  SInt32 GetMaximum() const { return mMaximum; }

  // (thumb left - track left) / travel x (maximum - minimum) + minimum, fraction kept.
  double PositionToValue(int which) const;
  // (value - minimum) / (maximum - minimum) x travel + track left, truncated.
  SInt16 ValueToPosition(double value) const;

  // Stores the exact value; unless a click is being tracked, places the thumb at the value held to
  // the range and commits. True when the integer value changed (the thumb's message goes out).
  bool SetThumbValue(double value, int which, bool inClick);
  // The integer value becomes the exact one truncated; true when it changed.
  bool CommitValue(int which);
  // One sample of dragging a thumb (the single slider's rule); true when the integer value changed.
  bool DragStep(int which, SInt16 mouseH, SInt16& anchorH);
  // The thumb a drag starting at the point moves: the first whose rectangle holds it, else 0.
  int ThumbAt(Point p) const;

  double GetExactValue(int which) const { return mExact[which]; }
  SInt32 GetThumbValue(int which) const { return mValue[which]; }

 private:
  SInt32 mMinimum = 0;
  SInt32 mMaximum = 0;
  double mExact[kThumbs] = {0, 0, 0};
  SInt32 mValue[kThumbs] = {0, 0, 0};
};
