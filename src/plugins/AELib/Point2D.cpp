#include "plugins/AELib/Point2D.h"

#include <cmath>

namespace aelib {

double Point2D::DistanceTo(const Point2D& o) const { return std::hypot(o.x - x, o.y - y); }
double Point2D::AngleFrom(const Point2D& o) const { return std::atan2(y - o.y, x - o.x); }

Segment2D Segment2D::FromFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Segment2D s;
  s.ox = x1 / 65536.0;
  s.oy = y1 / 65536.0;
  s.dx = x2 / 65536.0 - s.ox;
  s.dy = y2 / 65536.0 - s.oy;
  return s;
}

double Segment2D::Length() const { return std::hypot(dx, dy); }
double Segment2D::Angle() const { return std::atan2(dy, dx); }

double Segment2D::DistanceToLine(double x, double y) const {
  const double u = y - oy, h = x - ox, g = 1.0 / (dx * dx + dy * dy);
  const double d1 = u * dx * dx - h * dx * dy, d2 = h * dy * dy - u * dx * dy;
  return std::sqrt(g * (g * (d1 * d1 + d2 * d2)));
}

}  // namespace aelib
