#include "plugins/AELib/WireStrip.h"

#include <algorithm>
#include <cmath>

namespace aelib {

void WireStrip::Reset() {
  mStrip.ox = mStrip.oy = 0;
  mStrip.dx = 1;
  mStrip.dy = 0;
  mStrip.tag = 1;
}

void WireStrip::FromSegment(const Segment2D& segment, double w) {
  Reset();
  Segment2D s = segment;
  mLength = s.Length();
  if (s.tag == 0) {
    if (mLength >= 1e-6) {
      s.dx /= mLength;
      s.dy /= mLength;
    } else {
      s.dx = 1;
      s.dy = 0;
    }
    s.tag = 1;
  }
  mStrip = s;
  // To the side opposite n = (dy, -dx).
  mStrip.ox += w * -mStrip.dy;
  mStrip.oy += w * mStrip.dx;
  mWidth = 2 * w + 1;
}

void WireStrip::BuildFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t halfWidth) {
  FromSegment(Segment2D::FromFixed(x1, y1, x2, y2), halfWidth / 65536.0);
}

void WireStrip::Build(double x1, double y1, double x2, double y2, double halfWidth) {
  FromSegment(Segment2D(x1, y1, x2, y2), halfWidth);
}

void WireStrip::SetLength(double v) {
  if (v < 0) v = 0;
  const double shift = (mLength - v) / 2;
  mStrip.ox += shift * mStrip.dx;
  mStrip.oy += shift * mStrip.dy;
  mLength = v;
}

Segment2D WireStrip::OffsetCopy(double a, double b) const {
  Segment2D s(mStrip.ox + a, mStrip.oy + b, mStrip.ox + mStrip.dx + a, mStrip.oy + mStrip.dy + b);
  s.tag = 0;
  return s;
}

namespace {
// A rectangle's side as its 16-bit field holds it: saturated, a non-number at 0.
int16_t Side(double v) {
  if (!(v == v)) return 0;
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}
}  // namespace

PF_Rect WireStrip::Bounds() const {
  const double ux = mLength * mStrip.dx, uy = mLength * mStrip.dy;
  const double nx = mWidth * mStrip.dy, ny = mWidth * -mStrip.dx;
  const double xs[4] = {mStrip.ox, mStrip.ox + ux, mStrip.ox + ux + nx, mStrip.ox + nx};
  const double ys[4] = {mStrip.oy, mStrip.oy + uy, mStrip.oy + uy + ny, mStrip.oy + ny};
  return PF_Rect{Side(std::floor(*std::min_element(ys, ys + 4))),
                 Side(std::floor(*std::min_element(xs, xs + 4))),
                 Side(std::ceil(*std::max_element(ys, ys + 4))),
                 Side(std::ceil(*std::max_element(xs, xs + 4)))};
}

void WireStrip::Corners(int32_t out[4]) const {
  const double ux = mLength * mStrip.dx, uy = mLength * mStrip.dy;
  const double nx = mWidth * mStrip.dy, ny = mWidth * -mStrip.dx;
  out[0] = PackPoint(mStrip.ox, mStrip.oy);
  out[1] = PackPoint(mStrip.ox + ux, mStrip.oy + uy);
  out[2] = PackPoint(mStrip.ox + ux + nx, mStrip.oy + uy + ny);
  out[3] = PackPoint(mStrip.ox + nx, mStrip.oy + ny);
}

Point2D WireStrip::Centre() const {
  return {mStrip.ox + (mLength * mStrip.dx + mWidth * mStrip.dy) / 2,
          mStrip.oy + (mLength * mStrip.dy - mWidth * mStrip.dx) / 2};
}

bool WireStrip::Inside(double x, double y) const {
  const double s = S(x, y), t = T(x, y);
  return s >= 0 && s <= mLength && t >= 0 && t <= mWidth;
}

bool WireStrip::NearEdge(double x, double y, double b) const {
  const double half = (mWidth - 1) / 2;
  const double cx = mStrip.ox + half * mStrip.dy, cy = mStrip.oy - half * mStrip.dx;
  const double s = (x - cx) * mStrip.dx + (y - cy) * mStrip.dy;
  if (s < 0 || s > mLength) return false;
  const double m = std::hypot(x - (cx + s * mStrip.dx), y - (cy + s * mStrip.dy));
  return half - b <= m && m <= half + b;
}

double WireStrip::DistanceFromAxis(double x, double y) const {
  const double half = (mWidth - 1) / 2;
  const double cx = mStrip.ox + half * mStrip.dy, cy = mStrip.oy - half * mStrip.dx;
  const double s = (x - cx) * mStrip.dx + (y - cy) * mStrip.dy;
  return std::max(1.0, std::hypot(x - (cx + s * mStrip.dx), y - (cy + s * mStrip.dy)));
}

double WireStrip::Weight(double x, double y, double feather) const {
  const double f = std::max(feather, 1.0);
  const double s = S(x, y), t = T(x, y);
  if (s < 0 || mLength - s < 0 || t < 0 || mWidth - t < 0) return 0;
  auto ramp = [f](double d) { return std::min(d / f, 1.0); };
  return ramp(s) * ramp(mLength - s) * ramp(t) * ramp(mWidth - t);
}

double WireStrip::Project(double x, double y, int32_t& a, int32_t& b) const {
  const double t = T(x, y), nx = mStrip.dy, ny = -mStrip.dx;
  a = PackPoint(x - t * nx, y - t * ny);
  b = PackPoint(x + (mWidth - t) * nx, y + (mWidth - t) * ny);
  return (mWidth - t) / mWidth;
}

}  // namespace aelib
