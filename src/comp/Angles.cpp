#include "comp/Angles.h"

#include <cmath>

namespace {

// Taylor series on [0, 45] degrees (|x| <= pi / 4: the x^19 term is below 1e-19).
void SinCosSmall(double degrees, double* s, double* c) {
  const double x = degrees * (3.14159265358979323846 / 180.0), x2 = x * x;
  double sTerm = x, cTerm = 1.0, sSum = x, cSum = 1.0;
  for (int n = 1; n <= 9; ++n) {
    sTerm = -sTerm * x2 / double((2 * n) * (2 * n + 1));
    cTerm = -cTerm * x2 / double((2 * n - 1) * (2 * n));
    sSum += sTerm;
    cSum += cTerm;
  }
  *s = sSum;
  *c = cSum;
}

}  // namespace

void SinCosDegrees(double degrees, double* sine, double* cosine) {
  if (!std::isfinite(degrees)) {
    *sine = *cosine = 0.0;
    return;
  }
  double d = std::fmod(degrees, 360.0);  // exact
  if (d < 0) d += 360.0;
  // Fold into [0, 45] by the octant's symmetry; each step is exact.
  const int quadrant = int(d / 90.0);
  double r = d - 90.0 * quadrant;
  double s, c;
  if (r <= 45.0) {
    SinCosSmall(r, &s, &c);
  } else {
    SinCosSmall(90.0 - r, &c, &s);
  }
  switch (quadrant & 3) {
    case 0:
      *sine = s;
      *cosine = c;
      break;
    case 1:
      *sine = c;
      *cosine = -s;
      break;
    case 2:
      *sine = -s;
      *cosine = -c;
      break;
    default:
      *sine = -c;
      *cosine = s;
      break;
  }
}
