// The multi-curve view of time-remapping curves ('TieC'). It holds two tables, indexed by curve
// number alike: the target curves, whose points it rewrites, and their source tables. On the
// curve-update hook the active curve's points take their source entries' values, entry i into
// point i. No window layout places it; whoever configures it sets and owns both tables.
#pragma once

#include "ui/curves/MultiCurveView.h"

// A target curve's point (12 bytes).
struct TimeCurvePoint {
  SInt32 frame;
  float value;
  float slope;
};

// A source table's entry: the time as a float, truncated toward zero into the point's frame,
// then the point's value and slope as they are.
struct TimeCurveSource {
  SInt32 key;
  float time;
  float value;
  float slope;
};

class TimeCurves : public MultiCurveView {
 public:
  static constexpr ClassIDT class_ID = 'TieC';

  explicit TimeCurves(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  // Both tables: curve pointers (each a list of TimeCurvePoint) and source-table pointers (each
  // a list of TimeCurveSource); null for none.
  void SetTargetCurves(TArray<LArray*>* curves) { mTargets = curves; }
  void SetSourceCurves(TArray<LArray*>* sources) { mSources = sources; }

  void FinishCreateSelf() override {}
  // Nothing without an active curve, both tables and two points or more; a point past the
  // source table's end is left as it is.
  void UpdateCurves() override;

  // A float time as a whole frame: toward zero, saturated, 0 for a NaN.
  static SInt32 TruncateTime(float time);

 private:
  TArray<LArray*>* mTargets = nullptr;  // not owned
  TArray<LArray*>* mSources = nullptr;  // not owned
};
