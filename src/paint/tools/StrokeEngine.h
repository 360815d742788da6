// The stroke engine behind every brush-like tool. A click handler builds the tool's mouse tool
// (a SpecialMouseTool with its dab kind and traits), gives it its tip, and runs one stroke:
//
//   set-up    the ports locked for the whole stroke, the dab record filled once, the spacing and
//             opacity fixed, the first point queued (after the last stroke's point for a Shift
//             start or a tool that starts at the last point)
//   painting  the pointer sampled into a queue of StrokePoints while the button is down; each
//             point taken from the queue walked to by the dab placement (DabWalk), every dab
//             applied through ApplyDab and announced to the canvas
//   draining  the button up, the queued points still painted under the watch cursor
//   end       the queue, the copies and the locks released
//
// The canvas is reached only through StrokeHost, so a stroke runs the same on a scripted host
// (the tests, a replay) as under the real pointer.
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"
#include "paint/brush/StrokePoints.h"
#include "paint/tools/DabWalk.h"
#include "paint/tools/ToolTable.h"
#include "pixel/dab/DabRecord.h"

// One point of a stroke: canvas pixels, pressure 0 to 255 (1 without a tablet), time (0 live).
struct StrokePoint {
  double x = 0, y = 0;
  SInt32 pressure = 1;
  double time = 0;
};

constexpr SInt32 kStrokeQueueCapacity = 2500;
constexpr UInt32 kStillSampleTicks = 6;

// What a stroke asks of the canvas and the pointer.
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
  virtual bool ShiftDown() { return false; }  // the key now, for the live inputs' axis lock
  // View coordinates to canvas pixels as floats.
  virtual void ViewToImage(Point view, float& x, float& y) = 0;
  virtual float Zoom() { return 1.0f; }
  // The painted clip's area-changed message for the rectangle (left < right, top < bottom).
  virtual void AreaChanged(const Rect& /*changed*/) {}
  // The view redrawn at once.
  virtual void Refresh() {}
  virtual void ShowWaitCursor() {}
  // Nothing waits in the queue: lets time pass (and the pointer's input arrive) before the next
  // poll.
  virtual void Idle() {}
  // The clone stroke's source cross at a canvas pixel (the pixel the point being painted takes
  // its colour from), moved there; hidden when the stroke ends.
  virtual void ShowCloneSource(Point /*pixel*/) {}
  virtual void HideCloneSource() {}
};

// The stroke's undo: DabUndo's per-dab backup plus the whole-frame backup of the tools that
// restore or resample pixels.
class StrokeUndo : public dab::DabUndo {
 public:
  virtual void BackupWholeFrame() = 0;
};

// The ports and values of one stroke, as the click handler gathers them.
struct StrokeParams {
  GrPortPtr frame;   // the painted frame
  GrPortPtr target;  // what the undo keeps (the frame when empty)
  GrPortPtr mask;    // the selection mask, or empty
  GrPortPtr buffer;  // the clip's stroke scratch port, one 32-bit pixel per frame pixel
  GrPortPtr sample;  // the clone source, or empty
  // The clone's source offset in pixels: the clone (kind 9) and the super clone (kind 11) paint at
  // each frame pixel the sample's at pixel + offset.
  Point cloneOffset{0, 0};
  bool sampleAlpha = false;  // the super clone: the sample's alpha limits each dab
  RGBColor paintColor{0, 0, 0};
  RGBColor secondColor{65535, 65535, 65535};
  SInt32 opacityPercent = 100;
  SInt32 spacingPercent = 1;
  dab::BrushBlendMode blendMode = dab::kBrushNormal;
  UInt32 protectMask = 0;
  bool alphaFlag = false;  // the clip has alpha: the Over stores
  bool paintsAlpha = false;
  bool preserveTransparency = false;
  SInt32 fieldMode = 0;
  SInt32 toolMode = 0;
  const UInt8* dodgeTable = nullptr;
  StrokeUndo* undo = nullptr;
  dab::DabProxyMap* proxy = nullptr;  // the clip's proxy mapping; null: full size
  bool shiftHeld = false;
  BrushPointArray* recording = nullptr;  // receives every live point, or null
};

class SpecialMouseTool {
 public:
  SpecialMouseTool(ToolId dabKind, const GrPortPtr& tip);
  virtual ~SpecialMouseTool() = default;

  // Traits (see the engine's overview): airbrush dabs while still and builds up, smudge builds up
  // and reads frame pixels, the anchored line and wire removal start at the last stroke point.
  virtual bool DabsWhileStill() const { return mDabKind == kToolAirbrush; }
  virtual bool BuildsUp() const { return mDabKind == kToolAirbrush || mDabKind == kToolSmudge; }
  virtual bool FollowsPointer() const { return mDabKind != kToolAnchoredLine; }
  virtual bool StartsAtLastPoint() const {
    return mDabKind == kToolAnchoredLine || mDabKind == kToolWireRemoval;
  }

  ToolId DabKind() const { return mDabKind; }
  const GrPortPtr& Tip() const { return mTip; }
  void SetTablet(bool inUse, bool drivesOpacity, bool drivesSize, SInt32 maxPressure);

  // A live stroke from the mouse-down point (view coordinates) until the button is up and the
  // queue is empty.
  void BeginStroke(StrokeHost& host, Point start, const StrokeParams& params);
  // A prepared stroke: the points in order, none sampled.
  void TrackStroke(StrokeHost& host, const std::vector<StrokePoint>& points,
                   const StrokeParams& params);

  // The changed rectangle of the last dab, and the stroke's union (empty: nothing painted).
  const Rect& StrokeBounds() const { return mStrokeBounds; }
  SInt32 DabCount() const { return mDabCount; }

 private:
  class Run;
  void StrokeLoop(StrokeHost& host, bool live, Point start, const std::vector<StrokePoint>* points,
                  const StrokeParams& params);

  ToolId mDabKind;
  GrPortPtr mTip;
  bool mTabletInUse = false, mPressureOpacity = false, mPressureSize = false;
  float mMaxPressure = 1.0f;
  Rect mStrokeBounds = {0, 0, 0, 0};
  SInt32 mDabCount = 0;
  friend class Run;
};

// One dab through the dispatcher of the record's dab kind, after the kind's own back-up and
// record changes; answers the changed rectangle (untouched for a kind without a dispatcher, and
// for dodge/burn with tool mode 0).
void ApplyDab(ToolId kind, dab::DabRecord& record, StrokeUndo* undo, const RGBColor& secondColor,
              float smudgeDx, float smudgeDy, Rect& changed);
