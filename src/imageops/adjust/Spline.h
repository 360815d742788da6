// The curve of the lookup-table dialog's curve mode: y(x) through control points with integer
// coordinates kept in increasing x. One point is a constant, two a line, three a parabola, four
// or more the natural cubic spline (cubic Hermite pieces with solved slopes); outside the points
// the curve holds the first and last y. A snap tolerance makes a click near a point select it
// instead of adding another. Point indices are 1-based; 0 means none.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

class Spline {
 public:
  Spline() = default;
  // The two points go in with tolerance 0; the tolerance is set afterwards.
  Spline(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 tolerance);
  virtual ~Spline() = default;

  // The point added, or the one within the tolerance in x that was selected instead; 0 when
  // memory ran out (the points are as they were).
  virtual SInt16 AddPoint(SInt32 x, SInt32 y);
  // Nothing for 0 or an index above the count.
  virtual void RemovePoint(SInt16 index);
  // Moves the point; index (and the current point) then name its place in the order. A move
  // onto another point's tolerance in x past a neighbour is refused.
  void MovePoint(SInt16& index, SInt32 x, SInt32 y);
  // The first point within the tolerance (in x only, or in x and y), x and y snapped to it; 0.
  SInt16 FindPoint(SInt32& x, SInt32& y, bool xOnly) const;
  // (-1, -1) for 0 or an index above the count.
  void GetPoint(SInt16 index, SInt32& x, SInt32& y) const;

  virtual SInt32 Evaluate(SInt32 x) const;  // the editor's, in integer steps
  virtual double EvaluateReal(double x) const;
  virtual Fixed EvaluateFixed(Fixed x) const;

  SInt16 CountPoints() const { return SInt16(mX.size()); }
  SInt16 GetCurrentPoint() const { return mCurrent; }
  SInt32 GetTolerance() const { return mTolerance; }
  void SetTolerance(SInt32 tolerance) { mTolerance = tolerance; }
  double GetSlope(SInt16 index) const { return mSlopes[size_t(index - 1)]; }

 protected:
  virtual void ComputeSlopes();

 private:
  std::vector<SInt32> mX, mY;
  std::vector<double> mSlopes;
  std::vector<double> mA, mB, mC;  // the tridiagonal solve's rows
  SInt16 mCurrent = 0;
  SInt32 mTolerance = 0;
};
