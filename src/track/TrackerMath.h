// Tracker arithmetic: a new tracker made from existing ones (the average of their positions or
// of their velocities, the join of two at a reference frame, a scaled or a smoothed copy). The
// sources are never changed; each new tracker is appended to the clip's tracker set.
#pragma once

#include <vector>

#include "track/MultiTrackers.h"

enum class TrackerMathOperation {
  kAveragePositions = 1,
  kAverageVelocity = 2,
  kMerge = 3,
  kScale = 4,
  kSmooth = 5,
};

// The description the dialog shows for an operation.
const char* TrackerMathDescription(TrackerMathOperation operation);

class TrackerMath {
 public:
  // New trackers go to `target` (the clip's set) and are named `name`.
  TrackerMath(MultiTrackers& target, ConstStr255Param name);

  // The union of the tracked ranges: the first tracker's range (LException -1 when empty),
  // widened by every tracker of the list that holds data.
  static void GetCombinedRange(const std::vector<Tracker*>& list, SInt32& first, SInt32& last);

  // Each returns the new tracker, or null when it made none (fewer than two trackers).
  Tracker* AveragePositions(const std::vector<Tracker*>& list);
  Tracker* AverageVelocity(const std::vector<Tracker*>& list);
  // Null also when the reference frame is not in both trackers' ranges; then *notShared is set
  // (the dialog says "The reference frame is not shared by the two trackers.").
  Tracker* MergeTrackers(SInt32 referenceFrame, const std::vector<Tracker*>& list,
                         bool* notShared = nullptr);
  // One new tracker per tracker of the list with data; the last one made is returned.
  Tracker* ScaleTracker(float sx, float sy, const std::vector<Tracker*>& list);
  Tracker* SmoothTracker(SInt32 factor, const std::vector<Tracker*>& list);

 private:
  Tracker& NewTracker(SInt32 first, SInt32 last);
  MultiTrackers& mTarget;
  Str255 mName;
};
