// Where an FX-brush stroke's samples come from: the live mouse and tablet, a recorded stroke
// being replayed, or a path being stroked. The renderer reads them through the FXInputPoint
// operations of the base without knowing which kind it has.
#pragma once

#include <vector>

#include "paint/brush/StrokeFile.h"
#include "paint/fxbrush/FXTypes.h"
#include "paint/tools/SpecialMouseTool.h"
#include "platform/toolbox/MacTypes.h"
#include "track/TrackerSignature.h"

class Tablet;

// Canvas pixels; pressure 0..1; direction in radians.
struct InputSample {
  float x = 0, y = 0, pressure = 0, tilt = 0, speed = 0, direction = 0;
};

class InputEmulator {
 public:
  virtual ~InputEmulator() = default;
  virtual bool IsLive() const { return false; }
  virtual bool IsClosedPath() const { return false; }
  virtual bool GetFirstSample(InputSample* out, double* time) = 0;
  // False once the stroke has ended; moved: the point is not the previous one. A live input's
  // false answer still carries a point, where the button went up (moved when it is new); the
  // others' carries none and moved is false.
  virtual bool GetNextSample(InputSample* out, bool* moved, double* time) = 0;

  // The engine's view: live and recorded input is timed, a closed path has no end caps.
  bool IsTimed() const { return IsLive(); }
  bool OpenEnded() const { return !IsClosedPath(); }
  bool GetFirstPoint(FXInputPoint* out, double* time);
  bool GetNextPoint(FXInputPoint* out, bool* moved, double* time);
};

// The tablet's tilt as a fraction of a quarter turn; 0 without one or without tilt support.
double GetTabletTiltFactor(Tablet* tablet);

// The pointer of a stroke in progress through the host (the canvas), until the button is up; the
// last sample is the host's release point. Times are the engine clock's.
class LiveInput : public InputEmulator {
 public:
  // start: the click in the host's view coordinates; tabletPressure: packets waited at the press.
  LiveInput(StrokeHost& host, Point start, bool tabletPressure);
  bool IsLive() const override { return true; }
  bool GetFirstSample(InputSample* out, double* time) override;
  bool GetNextSample(InputSample* out, bool* moved, double* time) override;

 private:
  void Sample(Point view, InputSample* out, double* time);

  StrokeHost& mHost;
  Point mStart;
  Point mLast;
  bool mTabletPressure;
  SInt32 mLock = 0;  // the axis lock (ConstrainDragPoint)
};

// A recorded stroke's points, the first count of them, placed by a tracker's transform when one
// is given. Recorded points keep no time: every sample answers 0.
class RecordedInput : public InputEmulator {
 public:
  // count is held to 0..points.size(); placement may be null; the tilt is the tablet's now
  // (none: 0).
  RecordedInput(const std::vector<RecordedPoint>& points, SInt32 count,
                const TrackerSignature* placement, Tablet* tablet);
  bool IsLive() const override { return true; }
  bool GetFirstSample(InputSample* out, double* time) override;
  bool GetNextSample(InputSample* out, bool* moved, double* time) override;

 private:
  const std::vector<RecordedPoint>& mPoints;
  SInt32 mCount;
  SInt32 mNext = 0;
  const TrackerSignature* mPlacement;
  Tablet* mTablet;
  double mLastX = 0, mLastY = 0;
};

// A geometric path in canvas pixels; a closed path repeats its first point at its end.
class StrokeInput : public InputEmulator {
 public:
  struct PathPoint {
    float x = 0, y = 0, spare = 0;
  };
  StrokeInput(std::vector<PathPoint> path, bool closed);
  bool IsClosedPath() const override { return mClosed; }
  bool GetFirstSample(InputSample* out, double* time) override;
  bool GetNextSample(InputSample* out, bool* moved, double* time) override;

 private:
  std::vector<PathPoint> mPath;
  SInt32 mNext = 0;
  float mLastX = 0, mLastY = 0;
  bool mClosed;
};

// The axis lock of a live stroke, one value the stroke input owns and sets to kAxisUndecided when
// a stroke begins.
enum : SInt32 {
  kAxisFree = -1,
  kAxisUndecided = 0,
  kAxisHorizontal = 1,
  kAxisVertical = 2,
  kAxisDiagonalByRow = 3,
  kAxisDiagonalByColumn = 4,
  kAxisAntiDiagonalByRow = 5,
  kAxisAntiDiagonalByColumn = 6,
};
// Adjusts a freshly sampled point against the stroke's previous point (the anchor), which the
// caller then takes as the next anchor. Undecided: without Shift the stroke is free for good; with
// Shift the first move picks a line by its direction (sectors of 45 degrees about horizontal,
// vertical and the two diagonals) and every later point lands on it.
void ConstrainDragPoint(Point& point, Point anchor, SInt32& lock, bool shiftDown);
