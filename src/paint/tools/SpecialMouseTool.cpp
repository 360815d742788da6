#include "paint/tools/SpecialMouseTool.h"

#include <algorithm>
#include <cmath>
#include <deque>

SpecialMouseTool::SpecialMouseTool(ToolId dabKind, const GrPortPtr& tip)
    : mDabKind(dabKind), mTip(tip) {}

void SpecialMouseTool::SetTablet(bool inUse, bool drivesOpacity, bool drivesSize,
                                 SInt32 maxPressure) {
  mTabletInUse = inUse;
  mPressureOpacity = inUse && drivesOpacity;
  mPressureSize = inUse && drivesSize;
  mMaxPressure = inUse ? float(maxPressure) : 1.0f;
}

StrokeDabs SpecialMouseTool::Dabs() const {
  StrokeDabs d(mDabKind, mTip);
  d.tabletInUse = mTabletInUse;
  d.pressureOpacity = mPressureOpacity;
  d.pressureSize = mPressureSize;
  d.maxPressure = mMaxPressure;
  d.dabsWhileStill = DabsWhileStill();
  d.buildsUp = BuildsUp();
  return d;
}

// One live stroke: the queue the pointer's samples wait in, the engine they are pushed into, and
// the screen kept up with what it painted.
class SpecialMouseTool::Live {
 public:
  Live(SpecialMouseTool& tool, StrokeHost& host, const StrokeParams& params)
      : mTool(tool),
        mHost(host),
        mParams(params),
        mEngine(tool.Dabs(), params, [this] { Sample(); }),
        mQuarterPixel(host.Zoom() < 1.1f && tool.DabKind() != kToolPencil) {}
  ~Live() {
    try {
      if (mSourceShown) mHost.HideCloneSource();
    } catch (...) {
      // A destructor does not throw: the next redraw of the canvas leaves the cross off.
    }
  }

  void Run(Point start) {
    StrokeMemory& memory = LastStroke();
    if (mParams.shiftHeld)
      Queue({memory.lastX, memory.lastY, SInt32(memory.lastPressure), 0}, true);
    if (mTool.StartsAtLastPoint()) Queue({memory.lastX, memory.lastY, 1, 0}, false);
    SInt32 pressure = mTool.mTabletInUse ? mHost.TabletPressure() : 1;
    if (mTool.StartsAtLastPoint()) pressure = 1;
    float x, y;
    mHost.ViewToImage(start, x, y);
    if (mQuarterPixel) x += 0.25f, y += 0.25f;
    Queue({x, y, pressure, 0}, true);
    mLastMouse = start;
    PaintNext();

    bool waitShown = false;
    for (;;) {
      if (!mHost.ButtonDown() && mQueue.empty()) break;
      if (!mHost.ButtonDown() && !waitShown) {
        mHost.ShowWaitCursor();
        waitShown = true;
      }
      Sample();
      if (mQueue.empty()) {
        RefreshIfDue();
        Sample();
        continue;
      }
      PaintNext();
    }
    mHost.Refresh();
  }

 private:
  // The queue's first point into the engine, its area announced, the clone's cross moved to it.
  void PaintNext() {
    const StrokePoint p = mQueue.front();
    mQueue.pop_front();
    const Rect changed = mEngine.Add(p, mHost.Ticks());
    mTool.mDabCount = mEngine.DabCount();
    if (!NothingChanged(changed)) {
      mTool.mStrokeBounds = JoinChanged(mTool.mStrokeBounds, changed);
      mHost.AreaChanged(changed);
      mPending = JoinChanged(mPending, changed);
    }
    RefreshIfDue();
    ShowSource(p);
  }
  // The view redrawn when something is pending and a tick has passed since the last redraw.
  void RefreshIfDue() {
    const UInt32 now = mHost.Ticks();
    if (NothingChanged(mPending) || now <= mLastRefresh) return;
    mHost.Refresh();
    mLastRefresh = now;
    mPending = Rect{0, 0, 0, 0};
  }
  void Sample() {
    if (!mTool.FollowsPointer() || !mHost.StillDown()) return;
    const Point p = mHost.Mouse();
    const SInt32 pressure = mTool.mTabletInUse ? mHost.TabletPressure() : 255;
    if (p.h == mLastMouse.h && p.v == mLastMouse.v) {
      if (!mTool.DabsWhileStill() || mHost.Ticks() < mNextSampleTick) return;
    }
    float x, y;
    mHost.ViewToImage(p, x, y);
    if (mQuarterPixel) x += 0.25f, y += 0.25f;
    StrokePoint point{x, y, 1, 0};
    if (mTool.mTabletInUse && (mTool.mPressureOpacity || mTool.mPressureSize))
      point.pressure = std::clamp<SInt32>(pressure, 0, SInt32(mTool.mMaxPressure));
    Queue(point, true);
    mNextSampleTick = mHost.Ticks() + kStillSampleTicks;
    mLastMouse = p;
  }
  // The clone's cross over the pixel the point takes its colour from.
  void ShowSource(const StrokePoint& p) {
    if (mTool.DabKind() != kToolClone) return;
    const Point at{SInt16(std::floor(p.y) + mParams.cloneOffset.v),
                   SInt16(std::floor(p.x) + mParams.cloneOffset.h)};
    mHost.ShowCloneSource(at);
    mSourceShown = true;
  }
  void Queue(const StrokePoint& p, bool record) {
    if (mQueue.size() >= size_t(kStrokeQueueCapacity)) mQueue.pop_front();
    mQueue.push_back(p);
    if (record && mParams.recording) mParams.recording->Push(&p);
  }

  SpecialMouseTool& mTool;
  StrokeHost& mHost;
  const StrokeParams& mParams;
  StrokeEngine mEngine;
  bool mQuarterPixel;
  std::deque<StrokePoint> mQueue;
  Point mLastMouse = {0, 0};
  UInt32 mNextSampleTick = 0;
  UInt32 mLastRefresh = 0;
  Rect mPending = {0, 0, 0, 0};
  bool mSourceShown = false;
};

void SpecialMouseTool::BeginStroke(StrokeHost& host, Point start, const StrokeParams& params) {
  mStrokeBounds = Rect{0, 0, 0, 0};
  mDabCount = 0;
  Live(*this, host, params).Run(start);
}

void SpecialMouseTool::TrackStroke(StrokeHost& host, const std::vector<StrokePoint>& points,
                                   const StrokeParams& params) {
  mStrokeBounds = Rect{0, 0, 0, 0};
  mDabCount = 0;
  StrokeEngine engine(Dabs(), params);
  if (points.empty()) return;
  for (const StrokePoint& p : points) {
    const Rect changed = engine.Add(p, host.Ticks());
    mDabCount = engine.DabCount();
    if (NothingChanged(changed)) continue;
    mStrokeBounds = JoinChanged(mStrokeBounds, changed);
    host.AreaChanged(changed);
  }
  host.Refresh();
}
