/*
 * Measures directions and turns between image points in radians, and converts between radians and
 * degrees.
 */
#include "track/TrackerAngles.h"

#include <cmath>

double PointsAngle(const float a[2], const float b[2]) {
  const float dx = b[0] - a[0];
  double angle = dx != 0.0f ? std::atan(double(a[1] - b[1]) / double(dx)) : double(1.5707964f);
  // Arctan alone covers only the right half-plane; adding pi carries results up to 3 pi / 2.
  if (dx < 0.0f) angle += 3.1415926535898;
  return angle;
}

double SignedAngleBetween(const float p0[2], const float p1[2], const float q0[2],
                          const float q1[2]) {
  constexpr double kPi = 3.141592653589793;
  const double a1 = std::atan2(double(p1[1] - p0[1]), double(p1[0] - p0[0]));
  const double a2 = std::atan2(double(q1[1] - q0[1]), double(q1[0] - q0[0]));
  const double d = a2 - a1;
  if (-kPi <= d && d <= kPi) return d;
  // Wraps across the seam at pi: a1 = 3 and a2 = -3 give -6 + 2 pi, about 0.28.
  return a1 >= a2 ? a2 - a1 + 2 * kPi : a2 - a1 - 2 * kPi;
}

double DegreesToRadians(float degrees) { return double(degrees) * 0.0174532; }
double RadiansToDegrees(float radians) { return double(radians) * 57.296083; }
