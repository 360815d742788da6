// The mouse tool of every brush-like tool: a click handler builds it with its dab kind and tip,
// sets its tablet, and runs one stroke through the stroke engine:
//
//   live      the pointer sampled into a queue of StrokePoints while the button is down (and
//             between the steps of a long walk), each point taken from the queue pushed into the
//             engine, its changed rectangle announced to the canvas
//   draining  the button up, the queued points still painted under the watch cursor
//   prepared  the points of a replay or a line pushed in order, none sampled
//
// The canvas and the pointer are reached only through StrokeHost, so a stroke runs the same on a
// scripted host (the tests) as under the real pointer.
#pragma once

#include <vector>

#include "paint/tools/StrokeEngine.h"

constexpr SInt32 kStrokeQueueCapacity = 2500;
constexpr UInt32 kStillSampleTicks = 6;

// What a stroke's mouse loop asks of the canvas and the pointer.
class StrokeHost {
 public:
  virtual ~StrokeHost() = default;
  virtual bool ButtonDown() = 0;  // either mouse button, now
  virtual bool StillDown() = 0;   // the button of the click is still held
  virtual Point Mouse() = 0;      // the pointer in view coordinates
  // Once StillDown has answered false: where the button went up, in view coordinates. A fast
  // movement can carry the pointer past the last point Mouse answered before the release.
  virtual Point ReleasePoint() { return Mouse(); }
  virtual UInt32 Ticks() = 0;
  virtual SInt32 TabletPressure() { return 255; }
  // The pen's lean as a fraction of a quarter turn; 0 without tilt.
  virtual double TabletTilt() { return 0; }
  virtual bool ShiftDown() { return false; }  // the key now, for the live inputs' axis lock
  // View coordinates to canvas pixels as floats.
  virtual void ViewToImage(Point view, float& x, float& y) = 0;
  virtual float Zoom() { return 1.0f; }
  // The painted clip's area-changed message for the rectangle (left < right, top < bottom).
  virtual void AreaChanged(const Rect& /*changed*/) {}
  // The view redrawn at once.
  virtual void Refresh() {}
  virtual void ShowWaitCursor() {}
  // The clone stroke's source cross at a canvas pixel (the pixel the point being painted takes
  // its colour from), moved there; hidden when the stroke ends.
  virtual void ShowCloneSource(Point /*pixel*/) {}
  virtual void HideCloneSource() {}
};

class SpecialMouseTool {
 public:
  SpecialMouseTool(ToolId dabKind, const GrPortPtr& tip);
  virtual ~SpecialMouseTool() = default;

  // Traits (see the engine's overview): airbrush dabs while still and builds up, smudge builds up
  // and reads frame pixels, the anchored line and wire removal start at the last stroke point.
  virtual bool DabsWhileStill() const { return ::DabsWhileStill(mDabKind); }
  virtual bool BuildsUp() const { return ::BuildsUp(mDabKind); }
  virtual bool FollowsPointer() const { return mDabKind != kToolAnchoredLine; }
  virtual bool StartsAtLastPoint() const {
    return mDabKind == kToolAnchoredLine || mDabKind == kToolWireRemoval;
  }

  ToolId DabKind() const { return mDabKind; }
  const GrPortPtr& Tip() const { return mTip; }
  void SetTablet(bool inUse, bool drivesOpacity, bool drivesSize, SInt32 maxPressure);
  // The dabs its strokes lay, for the engine.
  StrokeDabs Dabs() const;

  // A live stroke from the mouse-down point (view coordinates) until the button is up and the
  // queue is empty.
  void BeginStroke(StrokeHost& host, Point start, const StrokeParams& params);
  // A prepared stroke: the points in order, none sampled, each point's changed area announced.
  void TrackStroke(StrokeHost& host, const std::vector<StrokePoint>& points,
                   const StrokeParams& params);

  // The union of the announced rectangles of the last stroke (empty: nothing painted), and its
  // dabs.
  const Rect& StrokeBounds() const { return mStrokeBounds; }
  SInt32 DabCount() const { return mDabCount; }

 private:
  class Live;

  ToolId mDabKind;
  GrPortPtr mTip;
  bool mTabletInUse = false, mPressureOpacity = false, mPressureSize = false;
  float mMaxPressure = 1.0f;
  Rect mStrokeBounds = {0, 0, 0, 0};
  SInt32 mDabCount = 0;
};
