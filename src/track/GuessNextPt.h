// The straight-line predictor a tracker follows after it has lost its pattern: a least-squares
// line y = slope x + intercept through the past points, walked at their mean horizontal step.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

struct PredictedPoint {
  float x = 0.0f;
  float y = 0.0f;
  float spare = 0.0f;  // ignored
};

class GuessNextPt {
 public:
  GuessNextPt(std::vector<PredictedPoint> points);
  virtual ~GuessNextPt() = default;

  PredictedPoint NextPoint();

  float Slope() const { return mSlope; }
  float Intercept() const { return mIntercept; }
  float Step() const { return mStep; }

 private:
  bool mFirst = true;
  std::vector<PredictedPoint> mPoints;
  float mSlope = 0.0f;
  float mIntercept = 0.0f;
  float mLastX = 0.0f;
  float mLastY = 0.0f;
  float mStep = 0.0f;
  // Past points that give no line (fewer than two, or all at one x) walk y by its own mean step
  // instead, so a feature moving straight down is still followed and one point stays put.
  bool mVertical = false;
  float mStepY = 0.0f;
};
