// A tracker applied to something it moves: for any frame, relative to a reference frame, the
// position tracker's offset, the turn of the line from it to a second tracker and the change of
// that line's length as a scale. ComputeTransform packs them into a TrackerSignature, which the
// stabilising copy of frames and the rotospline transform consume.
#pragma once

#include <vector>

#include "clip/Clip.h"
#include "roto/CurveClass.h"
#include "track/Tracker.h"
#include "track/TrackerSignature.h"

struct AppliedTrackerSettings {
  Tracker* positionTracker = nullptr;
  bool applyX = true, applyY = true;
  bool invertX = false, invertY = false;
  bool applyRotation = true, applyScale = true;
  Tracker* secondTracker = nullptr;
  bool invertRotation = false, invertScale = false;
  UInt32 kind = 0;
};

struct TrackerPairSettings {
  Tracker* first = nullptr;
  Tracker* second = nullptr;
  bool invert = false;
  UInt32 mode = 0;  // 0 relative, 1 absolute
  bool onlyExistingKeys = false;
};

enum : UInt32 { kReferenceInPoint = 0, kReferenceFrame = 1 };
enum : UInt32 {
  kAppliedRotationOrScale = 2,
  kAppliedGenericExport = 3,
  kAppliedKeyframeExport = 4
};

class AppliedTracker {
 public:
  AppliedTracker() = default;
  explicit AppliedTracker(const AppliedTrackerSettings& settings);
  AppliedTracker(const AppliedTrackerSettings& settings, const ClipRef& clip);
  // Rotation-only and scale-only: the pair's trackers, the invert flag on rotation or scale, the
  // reference frame the clip's current frame ('nilP' without a clip).
  enum class Pair { kRotation, kScale };
  AppliedTracker(Pair which, const TrackerPairSettings& settings, const ClipRef& clip);
  virtual ~AppliedTracker() = default;

  void SetReferenceFrame(UInt32 mode, SInt32 frame);
  // Mode 0: the clip's in point ('nilP' without a clip, -1 for an empty in/out range); mode 1: the
  // stored frame; any other mode -1.
  SInt32 GetReferenceFrame() const;

  float GetTrackerX(SInt32 frame) const;
  float GetTrackerY(SInt32 frame) const;
  float ComputeOffsetX(SInt32 frame, bool honourInvert) const;
  float ComputeOffsetY(SInt32 frame, bool honourInvert) const;
  // The turn accumulated frame by frame from the reference, so it runs on past +-180 degrees.
  float ComputeRotation(SInt32 frame, bool honourInvert) const;
  float ComputeScale(SInt32 frame, bool honourInvert) const;
  void ComputeTransform(SInt32 frame, TrackerSignature& out) const;
  // The curve's points at the frame (only the selected ones when asked) moved by the frame's
  // transform; a frame without a key of the curve keeps nothing.
  void ApplyToCurve(CurveClass& curve, SInt32 frame, bool selectedOnly) const;

  bool applyX = true, applyY = true, applyRotation = true, applyScale = true;
  bool invertX = false, invertY = false, invertRotation = false, invertScale = false;
  ClipRef clipRef;
  Tracker* positionTracker = nullptr;
  Tracker* secondTracker = nullptr;
  UInt32 referenceMode = kReferenceInPoint;
  SInt32 referenceFrame = 1;
  SInt32 frameWidth = 0, frameHeight = 0;
  UInt32 kind = 0;
  bool wrapEdges = false, wholePixels = false;
  float framesPerSecond = 24.0f;
  float aspectRatio = 1.0f;
  bool exportRelative = true;
  float aeVersion = 3.0f;

 private:
  RoundedFloatPoint P(SInt32 frame) const;
  RoundedFloatPoint Q(SInt32 frame) const;
  void TakeSettings(const AppliedTrackerSettings& settings);
};

// The selection of the curve's points at the reference frame copied, point by point, to its keys
// from first to last (frames without a key keep nothing). LException -1 for more than 2500
// points at the reference frame.
void CopyPointSelectionToKeys(CurveClass& curve, SInt32 first, SInt32 last, SInt32 reference);

// Rotosplines following a tracker over first..last: unless onlyExistingKeys, each curve is keyed
// at every frame of the range first; with selectedPoints the points selected at the reference
// frame become the selection of every key and only they move; then every key in the range is
// moved by the applied tracker. Keys outside the range stay.
void ApplyTrackerToCurves(const AppliedTracker& applied, const std::vector<CurveClass*>& curves,
                          SInt32 first, SInt32 last, SInt32 reference, bool selectedPoints,
                          bool onlyExistingKeys);
