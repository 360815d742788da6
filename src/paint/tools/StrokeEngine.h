// The stroke engine behind every brush-like tool. Its caller (the tool's mouse loop, the replay of
// a recorded stroke, a path stroke) builds it once for a stroke and pushes the stroke's points:
//
//   set-up    the ports locked for the whole stroke, the dab record filled once, the spacing and
//             opacity fixed (the constructor)
//   painting  each point added walked to by the dab placement (DabWalk), every dab applied
//             through ApplyDab; Add answers the frame rectangle the point's dabs changed, which
//             the caller announces and shows
//   end       the copies and the locks released (the destructor)
//
// The engine asks nothing of the canvas or the pointer while it paints: whatever a stroke needs is
// in the dabs and parameters it is built with, and the time comes with each point.
#pragma once

#include <functional>
#include <memory>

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
  // For a live stroke (SpecialMouseTool): Shift held at the press starts from the last stroke's
  // point, and the recording receives every live point (or is null).
  bool shiftHeld = false;
  BrushPointArray* recording = nullptr;
};

// The dabs a stroke lays: the kind (which dispatcher and back-up), the tip and what a tablet's
// pressure drives.
struct StrokeDabs {
  StrokeDabs(ToolId dabKind, const GrPortPtr& dabTip);
  ToolId kind;
  GrPortPtr tip;
  bool tabletInUse = false, pressureOpacity = false, pressureSize = false;
  float maxPressure = 1.0f;  // 1 without a tablet
  // The airbrush dabs while still; it and the smudge build up (the smudge reads frame pixels).
  bool dabsWhileStill, buildsUp;
};
bool DabsWhileStill(ToolId kind);
bool BuildsUp(ToolId kind);

// One stroke's engine. The constructor fails ('nilP') without a frame, target, tip or buffer,
// before any pixel changes.
class StrokeEngine {
 public:
  // betweenSteps, when given, runs between the steps of a walk (a live caller samples the pointer
  // there while a long walk paints); it must not call the engine.
  StrokeEngine(const StrokeDabs& dabs, const StrokeParams& params,
               std::function<void()> betweenSteps = {});
  ~StrokeEngine();
  StrokeEngine(const StrokeEngine&) = delete;
  StrokeEngine& operator=(const StrokeEngine&) = delete;

  // The first point gets one dab; every later one the walk to it from the previous. ticks: the
  // point's time (the airbrush's timed dabs). Answers the frame rectangle the point's dabs
  // changed, sides below 0 held at 0; empty (left >= right) when they changed nothing.
  Rect Add(const StrokePoint& point, UInt32 ticks);

  // The union of the rectangles Add answered (empty: nothing painted), and the dabs laid.
  const Rect& Bounds() const { return mBounds; }
  SInt32 DabCount() const { return mDabCount; }

 private:
  class Run;
  std::unique_ptr<Run> mRun;
  bool mStarted = false;
  Rect mBounds = {0, 0, 0, 0};
  SInt32 mDabCount = 0;
  friend class Run;
};

// Changed rectangles as the engine answers them: nothing when left >= right or top >= bottom;
// joined, nothing and another give the other.
bool NothingChanged(const Rect& r);
Rect JoinChanged(const Rect& a, const Rect& b);

// One dab through the dispatcher of the record's dab kind, after the kind's own back-up and
// record changes; answers the changed rectangle (untouched for a kind without a dispatcher, and
// for dodge/burn with tool mode 0).
void ApplyDab(ToolId kind, dab::DabRecord& record, StrokeUndo* undo, const RGBColor& secondColor,
              float smudgeDx, float smudgeDy, Rect& changed);
