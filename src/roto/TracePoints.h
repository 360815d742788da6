// A curve's outline at a frame as a floating-point polyline, for painting a brush along it: each
// cubic segment is halved until its pieces are flat within a tolerance. The segments are those of
// the matte path in single precision, except that an open B-spline runs from its first point to
// its last (the matte's fill starts and ends mid-span).
#pragma once

#include <deque>

#include "roto/CurveClass.h"

struct TracePoint {
  float x;
  float y;
  float z;  // carried for the caller, neither set nor read here
};

// Appends the polyline of the whole curve at the frame. -1 thrown for a spline type other than
// Bezier or B-spline; nothing appended for fewer than 2 points. The last argument is unused.
void TraceCurvePoints(const CurveClass& curve, SInt32 frame, float tolerance,
                      std::deque<TracePoint>& out, float spare);
void TraceSegment(const CurveFloatPoint& p0, const CurveFloatPoint& p1, const CurveFloatPoint& p2,
                  const CurveFloatPoint& p3, float tolerance, std::deque<TracePoint>& out);
// The Bezier control points of the B-spline span from p1 to p2: a.anchor, a.outHandle, then
// b.inHandle, b.anchor.
void WeightedCornersF(const CurvePoint& p0, const CurvePoint& p1, const CurvePoint& p2,
                      const CurvePoint& p3, CurvePoint& a, CurvePoint& b);
