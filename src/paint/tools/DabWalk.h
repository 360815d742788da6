// Dab placement along a stroke. The first point of a stroke gets one dab; every later point is
// reached by a walk in unit steps from where the previous walk ended, the pressure interpolated
// on the way, and a dab is laid wherever the walk leaves the square of half-side "spacing" around
// the last dab (every step when the spacing is below 2), or, for a tool that dabs while still,
// whenever its dab interval has passed. The last dab of a walk may lie up to the spacing before
// the point: nothing forces a dab at the point itself.
//
// The walk knows nothing of ports: each dab goes to the host with its centre, its tip-to-frame
// matrix and its opacity, and the host applies it, samples the pointer and refreshes the screen.
#pragma once

#include "pixel/common/PixelMatrix.h"
#include "platform/toolbox/MacTypes.h"

// What a stroke fixes for its dabs before the first one.
struct DabWalkSettings {
  SInt32 tipWidth = 1, tipHeight = 1;
  float spacingFraction = 0.0f;  // spacing percentage x 0.01
  SInt32 dabSpacing = 0;  // pixels, from the set-up (recomputed per point with size pressure)
  float maxPressure = 1.0f;
  bool pressureDrivesSize = false;     // tablet in use and its pressure scales the dab
  bool pressureDrivesOpacity = false;  // tablet in use and its pressure scales the opacity
  float baseOpacity = 1.0f;            // tool options' opacity x 0.01
  bool pencil = false;                 // dabs on whole pixels, the tip's halves below 1 dropped
  bool smudge = false;                 // spacing always 0
  bool dabsWhileStill = false;         // the airbrush: dabs by time as well
  Matrix3x3d inverseLayer = Matrix3x3d().SetIdentity();
};

// One dab as the walk hands it over.
struct WalkDab {
  double x, y;               // the walk position (the pencil's dab centre is whole)
  Matrix3x3d matrix;         // tip to frame
  float opacity;             // 0 to 1
  float smudgeDx, smudgeDy;  // this dab's centre minus the previous one's
};

class DabWalkHost {
 public:
  virtual ~DabWalkHost() = default;
  // Applies the dab; answers the frame rectangle it changed.
  virtual Rect LayDab(const WalkDab& dab) = 0;
  // A live sample of the pointer (nothing for a replay).
  virtual void Sample() {}
  virtual UInt32 Ticks() = 0;
  // The view is redrawn at once (the pending screen rectangle is what changed since the last).
  virtual void Refresh(const Rect& /*pending*/) {}
};

class DabWalk {
 public:
  DabWalk(const DabWalkSettings& settings, DabWalkHost& host);

  // The first point of the stroke: one dab at it.
  void PlaceFirst(double x, double y, SInt32 pressure);
  // Every later point: the walk to it.
  void PlaceTo(double x, double y, SInt32 pressure);
  // While no point waits: the screen is refreshed when something is pending and the time is up.
  void RefreshIfDue();

  // State the tests and the stroke read.
  float WalkX() const { return mWalkX; }
  float WalkY() const { return mWalkY; }
  float LastDabX() const { return mLastDabX; }
  float LastDabY() const { return mLastDabY; }
  SInt32 DabSpacing() const { return mSpacing; }
  double PreviousPressure() const { return mPrevPressure; }
  const Matrix3x3d& SizeScale() const { return mSizeScale; }
  const Rect& PendingScreen() const { return mPending; }
  void SetRefreshInterval(UInt32 ticks) { mRefreshInterval = ticks; }
  // The airbrush's next timed dab (ticks); 12 at the start of a stroke.
  UInt32 NextTimedDab() const { return mNextTimedDab; }

 private:
  void PressureSize(SInt32 pressure);
  Matrix3x3d DabMatrix(double cx, double cy) const;
  void LayAt(double x, double y, double pressure);
  void AddPending(double x, double y);

  DabWalkSettings mSettings;
  DabWalkHost& mHost;
  Matrix3x3d mSizeScale, mCentring;
  SInt32 mSpacing;
  float mOpacity;
  float mWalkX = 0, mWalkY = 0, mLastDabX = 0, mLastDabY = 0, mPrevDabX = 0, mPrevDabY = 0;
  double mPrevPressure = 0;
  UInt32 mNextTimedDab = 12;
  UInt32 mNextRefresh = 0;
  UInt32 mRefreshInterval = 0;
  Rect mPending = {0, 0, 0, 0};
};

// Last stroke point and pressure, kept between strokes (a Shift-click starts from them).
struct StrokeMemory {
  float lastX = 0, lastY = 0;
  float lastPressure = 1;
};
StrokeMemory& LastStroke();
