// The cubic Hermite segment shared by keyframe interpolation and the key-curve views: from p0
// to p1 over u in 0..1, with end slopes m0 and m1 per unit of u (a tangent per second times the
// segment's length in seconds).
//
//   h00 = 2u^3 - 3u^2 + 1   h01 = -2u^3 + 3u^2   h10 = u^3 - 2u^2 + u   h11 = u^3 - u^2
//   value(u)      = h00 p0 + h01 p1 + h10 m0 + h11 m1
//   d value / du  = (6u^2 - 6u) p0 + (-6u^2 + 6u) p1 + (3u^2 - 4u + 1) m0 + (3u^2 - 2u) m1
#pragma once

inline double HermiteValue(double p0, double p1, double m0, double m1, double u) {
  double u2 = u * u;
  double u3 = u2 * u;
  double h00 = 2 * u3 - 3 * u2 + 1;
  double h01 = -2 * u3 + 3 * u2;
  double h10 = u3 - 2 * u2 + u;
  double h11 = u3 - u2;
  return h00 * p0 + h01 * p1 + h10 * m0 + h11 * m1;
}

inline double HermiteDerivative(double p0, double p1, double m0, double m1, double u) {
  double u2 = u * u;
  return (6 * u2 - 6 * u) * p0 + (-6 * u2 + 6 * u) * p1 + (3 * u2 - 4 * u + 1) * m0 +
         (3 * u2 - 2 * u) * m1;
}
