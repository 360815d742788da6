// A point of doubles, and the segment the framework's geometry takes (origin and direction).
#pragma once

#include "plugins/AELib/Matrix3x3.h"

#include <cstdint>

namespace aelib {

struct Point2D {
  double x = 0, y = 0;

  static Point2D FromFixed(int32_t x16, int32_t y16) { return {x16 / 65536.0, y16 / 65536.0}; }
  double DistanceTo(const Point2D& o) const;
  // The direction from other to this, in radians.
  double AngleFrom(const Point2D& other) const;
  // Row vector times the matrix; no perspective division.
  Point2D Transformed(const Matrix3x3& m) const {
    return {x * m.m[0][0] + y * m.m[1][0] + m.m[2][0], x * m.m[0][1] + y * m.m[1][1] + m.m[2][1]};
  }
  void Transform(const Matrix3x3& m) { *this = Transformed(m); }
  Point2D operator-() const { return {-x, -y}; }
};

struct Segment2D {
  double ox = 0, oy = 0, dx = 0, dy = 0;  // end = origin + direction
  int32_t tag = 0;

  Segment2D() = default;
  Segment2D(double x0, double y0, double x1, double y1, int32_t t = 0)
      : ox(x0), oy(y0), dx(x1 - x0), dy(y1 - y0), tag(t) {}
  // Each coordinate converted before the subtraction.
  static Segment2D FromFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  static Segment2D FromPoints(const Point2D& a, const Point2D& b, int32_t tag = 0) {
    return Segment2D(a.x, a.y, b.x, b.y, tag);
  }

  double Length() const;
  double Angle() const;
  Point2D Midpoint() const { return {ox + dx / 2, oy + dy / 2}; }
  // Perpendicular distance from the infinite line through the segment (of non-zero length).
  double DistanceToLine(double x, double y) const;
  double DistanceToLineFixed(int32_t x16, int32_t y16) const {
    return DistanceToLine(x16 / 65536.0, y16 / 65536.0);
  }
};

}  // namespace aelib
