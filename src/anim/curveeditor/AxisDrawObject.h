// The rulers and background grid of the curve pane: frame numbers along the time axis, values
// along the value axis, their ticks, light grid lines behind the curves, and the two label bands
// (18 pixels along the bottom, 36 along the left). Drawn in the pane's pixels (origin
// bottom-left, y up) from the world the pane shows; times are shown as frame numbers of the
// composition whose time base it is given, and without one nothing is drawn.
#pragma once

#include <functional>

#include "graphics/draw/DrawContext.h"

// The world the pane shows and the pixels it fills.
struct AxisWorld {
  float width = 0, height = 0;
  double start = 0, end = 1;   // seconds, left to right
  double bottom = 0, top = 1;  // values, bottom to top
};

// How labels print a value range: decimals and the multiplier that makes ticks whole numbers.
struct AxisPrecision {
  int decimals;
  int multiplier;
};

class AxisDrawObject {
 public:
  static constexpr float kLeftBand = 36, kBottomBand = 18;

  // More than 8 gives 0 decimals, more than 2 one, otherwise two.
  static AxisPrecision PrecisionFor(double valueSpan);
  // The first of 1, 2, 5, 10, 25, 50, 100, 250, 500, 1000 (then doubling) that cuts the inclusive
  // count of low to high into at most 10 steps.
  static long TickStep(long low, long high);
  // The first multiple of step at or above low.
  static long FirstTick(long low, long step);

  // seconds -> frame number and frame number -> its start in seconds, of a composition.
  void SetTimeBase(std::function<long(double)> frameAt, std::function<double(long)> frameStart);
  bool HasTimeBase() const { return bool(mFrameAt); }
  // The frame a time falls in, and a frame's start, by the time base (which must be set).
  long FrameAt(double seconds) const { return mFrameAt(seconds); }
  double FrameStart(long frame) const { return mFrameStart(frame); }

  // LException -1 for a world whose end is before its start or whose top is below its bottom.
  void Draw(DrawContext& context, const AxisWorld& world) const;

 private:
  std::function<long(double)> mFrameAt;
  std::function<double(long)> mFrameStart;
};
