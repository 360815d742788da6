/*
 * Fits the line once in the constructor, summing in double, then extrapolates one point per
 * NextPoint call from the state the previous call left.
 */
#include "track/GuessNextPt.h"

#include <utility>

GuessNextPt::GuessNextPt(std::vector<PredictedPoint> points) : mPoints(std::move(points)) {
  const size_t count = mPoints.size();
  if (count == 0) {
    mVertical = true;
    return;
  }
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (const PredictedPoint& p : mPoints) {
    sx += p.x;
    sy += p.y;
    sxy += double(p.x) * double(p.y);
    sxx += double(p.x) * double(p.x);
  }
  const double n = double(count);
  const double denominator = n * sxx - sx * sx;
  const PredictedPoint& first = mPoints.front();
  const PredictedPoint& last = mPoints.back();
  if (count >= 2) mStep = float((double(last.x) - double(first.x)) / (n - 1.0));
  if (count < 2 || denominator == 0.0) {
    mVertical = true;
    if (count >= 2) mStepY = float((double(last.y) - double(first.y)) / (n - 1.0));
    return;
  }
  // Points (0,1), (2,2), (4,3) give sums 6, 6, 16, 20, so slope is (48 - 36) / 24 = 0.5, intercept
  // 1 and step 2; the first prediction is (6, 4).
  const double slope = (n * sxy - sx * sy) / denominator;
  mSlope = float(slope);
  mIntercept = float((sy - slope * sx) / n);
}

PredictedPoint GuessNextPt::NextPoint() {
  PredictedPoint out;
  if (mVertical) {
    const PredictedPoint from = mFirst ? (mPoints.empty() ? PredictedPoint{} : mPoints.back())
                                       : PredictedPoint{mLastX, mLastY, 0};
    out.x = from.x + mStep;
    out.y = from.y + mStepY;
  } else {
    out.x = (mFirst ? mPoints.back().x : mLastX) + mStep;
    // Height comes from the line, so the first prediction can jump from a last point that lay off
    // it.
    out.y = mSlope * out.x + mIntercept;
  }
  mLastX = out.x;
  mLastY = out.y;
  mFirst = false;
  return out;
}
