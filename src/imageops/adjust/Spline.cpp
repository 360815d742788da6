/*
 * Keeps control points sorted by x and evaluates a smooth curve through them. Changes to the
 * points go through AddPoint, RemovePoint and MovePoint, which end in ComputeSlopes, so the
 * evaluators find slopes that match the points. Evaluation picks the piece that holds x and blends
 * its two end values and slopes; one or two points bypass the slopes.
 */
#include "imageops/adjust/Spline.h"

#include <cmath>
#include <new>

// With the tolerance still 0, two points close together in x both go in; with the final tolerance
// the second could merely select the first.
Spline::Spline(SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1, SInt32 tolerance) {
  AddPoint(x0, y0);
  AddPoint(x1, y1);
  mTolerance = tolerance;
}

SInt16 Spline::FindPoint(SInt32& x, SInt32& y, bool xOnly) const {
  for (size_t i = 0; i < mX.size(); ++i) {
    if (x < mX[i] - mTolerance || x > mX[i] + mTolerance) continue;
    x = mX[i];  // snapped even when y then misses
    if (xOnly || (y >= mY[i] - mTolerance && y <= mY[i] + mTolerance)) {
      y = mY[i];
      return SInt16(i + 1);
    }
  }
  return 0;
}

void Spline::GetPoint(SInt16 index, SInt32& x, SInt32& y) const {
  if (index < 1 || index > CountPoints()) {
    x = y = -1;
    return;
  }
  x = mX[size_t(index - 1)];
  y = mY[size_t(index - 1)];
}

SInt16 Spline::AddPoint(SInt32 x, SInt32 y) {
  // Indices are SInt16, so 0x7FFF points is the most they can name.
  if (mX.size() >= 0x7FFF) return 0;
  SInt32 fx = x, fy = y;
  if (const SInt16 near = FindPoint(fx, fy, true)) return mCurrent = near;
  size_t at = 0;
  while (at < mX.size() && mX[at] < x) ++at;
  if (at < mX.size() && mX[at] == x) {  // only with a negative tolerance
    mY[at] = y;
    return mCurrent = SInt16(at + 1);
  }
  // Room first: the inserts below then cannot fail halfway.
  try {
    for (std::vector<SInt32>* v : {&mX, &mY}) v->reserve(mX.size() + 1);
    for (std::vector<double>* v : {&mSlopes, &mA, &mB, &mC}) v->reserve(mX.size() + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  mX.insert(mX.begin() + ptrdiff_t(at), x);
  mY.insert(mY.begin() + ptrdiff_t(at), y);
  for (std::vector<double>* v : {&mSlopes, &mA, &mB, &mC}) v->resize(mX.size());
  mCurrent = SInt16(at + 1);
  ComputeSlopes();
  return mCurrent;
}

void Spline::RemovePoint(SInt16 index) {
  if (index < 1 || index > CountPoints()) return;
  const size_t at = size_t(index - 1);
  mX.erase(mX.begin() + ptrdiff_t(at));
  mY.erase(mY.begin() + ptrdiff_t(at));
  mSlopes.resize(mX.size());
  if (mX.empty()) {
    mX.clear(), mY.clear(), mSlopes.clear(), mA.clear(), mB.clear(), mC.clear();
    mX.shrink_to_fit(), mY.shrink_to_fit(), mSlopes.shrink_to_fit();
  }
  // Keeps the current point's number in step with the shift. When the current point itself goes,
  // numbers 3 and up move to the one before, while 1 and 2 stay.
  if (mCurrent > index)
    --mCurrent;
  else if (mCurrent == index && index >= 3)
    mCurrent = SInt16(index - 1);
  ComputeSlopes();
}

void Spline::MovePoint(SInt16& index, SInt32 x, SInt32 y) {
  if (index < 1 || index > CountPoints()) return;
  mCurrent = index;
  const size_t at = size_t(index - 1);
  const SInt32 left = at > 0 ? mX[at - 1] : x - 1;
  const SInt32 right = at + 1 < mX.size() ? mX[at + 1] : x + 1;
  // Strictly between its neighbours the point keeps its place, so changing it directly preserves
  // the order in x.
  if (left < x && x < right) {
    mX[at] = x;
    mY[at] = y;
    ComputeSlopes();
    return;
  }
  // Past a neighbour: blocked while another point lies within the tolerance in x.
  for (size_t i = 0; i < mX.size(); ++i)
    if (i != at && x >= mX[i] - mTolerance && x <= mX[i] + mTolerance) return;
  // Removed and added again to find its new place. The loop above has ruled out a point within the
  // tolerance, so AddPoint inserts and does not select another.
  RemovePoint(index);
  const SInt16 added = AddPoint(x, y);
  if (added != 0) index = added;
}

// Starts with slopes of the parabola through neighbouring points: (0,0), (1,1), (2,4) give 0, 2,
// 4, exactly those of x squared. That is final for three points; for more, the same values become
// the right-hand side of the spline's equations.
void Spline::ComputeSlopes() {
  const size_t count = mX.size();
  if (count < 2) return;
  const size_t n = count - 1;
  std::vector<double>& m = mSlopes;
  const auto h = [&](size_t i) { return double(mX[i]) - double(mX[i - 1]); };
  const auto d = [&](size_t i) { return (double(mY[i]) - double(mY[i - 1])) / h(i); };
  m[0] = d(1);
  for (size_t i = 1; i < n; ++i) m[i] = (h(i + 1) * d(i) + h(i) * d(i + 1)) / (h(i) + h(i + 1));
  m[n] = 2.0 * d(n) - m[n - 1];
  m[0] = 2.0 * d(1) - m[1];
  if (n <= 2) return;
  mA.assign(count, 0.0), mB.assign(count, 0.0), mC.assign(count, 0.0);
  // The end rows state zero curvature at the first and last point, which makes the spline natural.
  mB[0] = 0.5;
  mC[0] = 0.75 * (m[0] + m[1]);
  mA[n] = 0.5;
  mC[n] = 0.75 * (m[n - 1] + m[n]);
  for (size_t i = 1; i < n; ++i) {
    const double span = 2.0 * (double(mX[i + 1]) - double(mX[i - 1]));
    mA[i] = (double(mX[i + 1]) - double(mX[i])) / span;
    mB[i] = (double(mX[i]) - double(mX[i - 1])) / span;
    mC[i] = 1.5 * m[i];
  }
  // Forward elimination, then back substitution from the last slope. The off-diagonal terms of a
  // row sum to one half against a diagonal of 1, so the denominator stays above 0.5 and no rows
  // need exchanging.
  for (size_t i = 1; i <= n; ++i) {
    const double denominator = 1.0 - mA[i] * mB[i - 1];
    if (i < n) mB[i] /= denominator;
    mC[i] = (mC[i] - mA[i] * mC[i - 1]) / denominator;
  }
  m[n] = mC[n];
  for (size_t i = n; i-- > 0;) m[i] = mC[i] - mB[i] * m[i + 1];
}

double Spline::EvaluateReal(double x) const {
  if (mX.empty()) return 0.0;
  if (x < mX.front()) return mY.front();
  if (x > mX.back()) return mY.back();
  if (mX.size() == 1) return mY[0];
  if (mX.size() == 2)
    return mY[0] + (double(mY[1]) - mY[0]) * (x - mX[0]) / (double(mX[1]) - mX[0]);
  size_t b = 1;
  while (b + 1 < mX.size() && mX[b] < x) ++b;
  const size_t a = b - 1;
  const double h = double(mX[b]) - mX[a], t = (x - mX[a]) / h, u = (mX[b] - x) / h;
  return u * u * ((2.0 - u + t) * mY[a] + h * mSlopes[a] * t) +
         t * t * ((2.0 - t + u) * mY[b] - h * mSlopes[b] * u);
}

// Truncates toward zero in stages, so it can differ from EvaluateReal. On the line (0, 10) to (4,
// 0), x = 1 gives -10 / 4 = -2, then 8, where the real value is 7.5. The 64-bit products keep
// large coordinates from overflowing.
SInt32 Spline::Evaluate(SInt32 x) const {
  if (mX.empty()) return 0;
  if (x < mX.front()) return mY.front();
  if (x > mX.back()) return mY.back();
  if (mX.size() == 1) return mY[0];
  if (mX.size() == 2)
    return SInt32((SInt64(mY[1]) - mY[0]) * (SInt64(x) - mX[0]) / (SInt64(mX[1]) - mX[0]) + mY[0]);
  size_t b = 1;
  while (b + 1 < mX.size() && mX[b] < x) ++b;
  const size_t a = b - 1;
  const double h = double(mX[b]) - mX[a], t = (x - double(mX[a])) / h, u = (mX[b] - double(x)) / h;
  const double first = std::trunc((2.0 - u + t) * mY[a] + h * mSlopes[a] * t);
  return SInt32(std::trunc(u * u * first + t * t * ((2.0 - t + u) * mY[b] - h * mSlopes[b] * u)));
}

Fixed Spline::EvaluateFixed(Fixed x) const {
  // 16.16 fixed point: 0x18000 goes in as 1.5. Results outside 32 bits are held at the limits,
  // since converting such a double would be undefined.
  const double y = std::trunc(EvaluateReal(double(x) / 65536.0) * 65536.0);
  if (y >= 2147483647.0) return 0x7FFFFFFF;
  if (y <= -2147483648.0) return Fixed(-0x7FFFFFFF - 1);
  return Fixed(y);
}
