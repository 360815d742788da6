#include "plugins/fx/Lenssoften/IrisShape.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double LensBias(double x, double b) { return x * b / (1 - b - x + 2 * x * b); }

double LensGamma(PF_Fixed blurPixels, PF_Fixed gamma) {
  const double e = std::min(blurPixels / 65536.0 / 10.0, 1.0);
  const double s = e * e * (3 - 2 * e);
  return std::clamp(0.5 * (1 + s * (gamma / 65536.0 - 1)), 0.01, 0.99);
}

LensGammaTables::LensGammaTables(double g) : display(65536) {
  for (int32_t i = 0; i < 256; ++i) linear[i] = uint16_t(LensBias(i / 255.0, g) * 65535 + 0.5);
  for (int32_t u = 0; u < 65536; ++u)
    display[size_t(u)] = uint8_t(LensBias(u / 65535.0, 1 - g) * 255 + 0.5);
}

IrisShape::IrisShape(int32_t blades, double angleDegrees, double centreX, double centreY, double rx,
                     double ry, bool withInner, double grow)
    : mRound(blades == 0), mCx(centreX), mCy(centreY), mRx(rx), mRy(ry) {
  const double larger = std::max(rx, ry);
  if (mRound) {
    mInnerRadius = 0.85 * larger;
    mHasInner = withInner && mInnerRadius > 0;
    return;
  }
  auto polygon = [&](double ax, double ay, std::vector<double>& px, std::vector<double>& py) {
    const double theta = angleDegrees * kPi / 180;
    for (int32_t k = 0; k < blades; ++k) {
      const double phi = -theta + k * 2 * kPi / blades;
      px.push_back(centreX + ax * std::sin(phi));
      py.push_back(centreY + ay * std::cos(phi));
    }
  };
  polygon(rx + grow, ry + grow, mOuterX, mOuterY);
  const double h = larger * 15 / 100;
  mHasInner = withInner && rx - h > 0 && ry - h > 0;
  if (mHasInner) polygon(rx - h + grow, ry - h + grow, mInnerX, mInnerY);
}

bool IrisShape::InsidePolygon(const std::vector<double>& px, const std::vector<double>& py,
                              double x, double y) {
  // The turn from the direction to one vertex to the next's, taken into 0 .. 2 pi, is at least
  // pi exactly when the cross product is negative, or zero with the two directions opposed.
  const size_t n = px.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t l = (k + 1) % n;
    double ax = px[k] - x, ay = py[k] - y, bx = px[l] - x, by = py[l] - y;
    // A point on a vertex sees it in direction 0, as atan2 (0, 0) gives.
    if (ax == 0 && ay == 0) ax = 1;
    if (bx == 0 && by == 0) bx = 1;
    const double cross = ax * by - ay * bx;
    if (cross > 0 || (cross == 0 && ax * bx + ay * by > 0)) return false;
  }
  return true;
}

bool IrisShape::InsideEllipse(double x, double y, double radius, bool strict) const {
  const double dy = (y - mCy) * mRx / mRy, dx = x - mCx;
  const double d = dy * dy + dx * dx, r = radius * radius;
  return strict ? d < r : d <= r;
}

bool IrisShape::Inside(double x, double y, bool strict) const {
  return mRound ? InsideEllipse(x, y, mRx, strict) : InsidePolygon(mOuterX, mOuterY, x, y);
}

bool IrisShape::InsideInner(double x, double y) const {
  if (!mHasInner) return false;
  return mRound ? InsideEllipse(x, y, mInnerRadius, false) : InsidePolygon(mInnerX, mInnerY, x, y);
}

}  // namespace fx
