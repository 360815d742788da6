#include "paint/tools/StrokeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

#include "paint/brush/DabPort.h"
#include "platform/classlib/LException.h"

namespace {

// The full-size clip: frame and proxy coordinates are the same.
class SameSize : public dab::DabProxyMap {
 public:
  Rect RectToProxy(const Rect& r) override { return r; }
};

bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Union(const Rect& a, const Rect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
              std::max(a.right, b.right)};
}

// Rows of a 32-bit surface inside r, clipped to its bounds.
template <typename F>
void ForRows(const dab::DabSurface& s, const Rect& r, F f) {
  const SInt32 left = std::max<SInt32>(r.left, s.mBounds.left);
  const SInt32 right = std::min<SInt32>(r.right, s.mBounds.right);
  const SInt32 top = std::max<SInt32>(r.top, s.mBounds.top);
  const SInt32 bottom = std::min<SInt32>(r.bottom, s.mBounds.bottom);
  if (left >= right) return;
  for (SInt32 y = top; y < bottom; ++y)
    f(s.mPixels + ptrdiff_t(y - s.mBounds.top) * s.mRowBytes + ptrdiff_t(left - s.mBounds.left) * 4,
      size_t(right - left) * 4);
}

}  // namespace

void ApplyDab(ToolId kind, dab::DabRecord& record, StrokeUndo* undo, const RGBColor& secondColor,
              float smudgeDx, float smudgeDy, Rect& changed) {
  switch (kind) {
    case kToolPencil:
      dab::PencilDabDispatch(record);
      break;
    case kToolBrush:
    case kToolAnchoredLine:
    case kToolBucket:
    case kToolAirbrush:
      dab::ColorDabDispatch(record);
      break;
    case kToolErase:
      if (undo) undo->BackupWholeFrame();
      record.paintColor = &secondColor;
      record.eraseMode = 1;
      dab::ColorDabDispatch(record);
      break;
    case kToolClone:
    case kToolSuperClone:
    case kToolWireRemoval:
      if (undo) undo->BackupWholeFrame();
      if (kind == kToolWireRemoval) record.sampleMatrix.SetIdentity();
      dab::SourceDabDispatch(record);
      break;
    case kToolSmudge:
      record.sampleMatrix.SetIdentity();
      record.sampleMatrix[0].z = smudgeDx;
      record.sampleMatrix[1].z = smudgeDy;
      // A stroke on one field mixes in the field's own copy and writes only its rows.
      if (record.fieldMode == 0)
        dab::SourceDabDispatch(record);
      else
        dab::SmudgeDabDispatch(record);
      break;
    case kToolBlurSharpen:
      if (undo) undo->BackupWholeFrame();
      dab::BlurSharpenDabDispatch(record);
      break;
    case kToolDodgeBurn:
      if (undo) undo->BackupWholeFrame();
      if (record.toolMode == 0) return;
      dab::DodgeBurnDabDispatch(record);
      break;
    default:
      return;
  }
  changed = record.changedRect;
}

SpecialMouseTool::SpecialMouseTool(ToolId dabKind, const GrPortPtr& tip)
    : mDabKind(dabKind), mTip(tip) {}

void SpecialMouseTool::SetTablet(bool inUse, bool drivesOpacity, bool drivesSize,
                                 SInt32 maxPressure) {
  mTabletInUse = inUse;
  mPressureOpacity = inUse && drivesOpacity;
  mPressureSize = inUse && drivesSize;
  mMaxPressure = inUse ? float(maxPressure) : 1.0f;
}

// One stroke's locks, record and walk.
class SpecialMouseTool::Run : public DabWalkHost {
 public:
  Run(SpecialMouseTool& tool, StrokeHost& host, bool live, const StrokeParams& params)
      : mTool(tool),
        mHost(host),
        mLive(live),
        mParams(params),
        mTarget(params.target ? params.target : params.frame) {
    ThrowIfNil(params.frame.Get());
    ThrowIfNil(mTarget.Get());
    ThrowIfNil(tool.mTip.Get());
    ThrowIfNil(params.buffer.Get());
    const ToolId kind = tool.mDabKind;
    if (kind == kToolSmudge) {
      // The smudge samples a copy of the frame that follows its own dabs.
      GraphicPort::NewOffscreen(mSmudgeCopy, params.frame->Bounds(), params.frame->GetPixelFormat(),
                                0, 1);
      ThrowIfNil(mSmudgeCopy.Get());
      if (params.fieldMode != 0) {
        // The field alone, each of its rows written to two: what the field view shows.
        GraphicPort::NewOffscreen(mFieldCopy, params.frame->Bounds(),
                                  params.frame->GetPixelFormat(), 0, 1);
        ThrowIfNil(mFieldCopy.Get());
      }
    }
    // On one field the clone, super clone and wire removal sample what the field view shows:
    // that field of their source, line-doubled, so no row of the other field is copied in. The
    // copy is taken once, at the stroke's start.
    const bool clones = kind == kToolClone || kind == kToolSuperClone || kind == kToolWireRemoval;
    const GrPortPtr& sampled = kind == kToolClone ? mTarget : params.sample;
    if (clones && params.fieldMode != 0 && sampled) {
      GraphicPort::NewOffscreen(mFieldSample, sampled->Bounds(), sampled->GetPixelFormat(), 0, 1);
      ThrowIfNil(mFieldSample.Get());
    }
    mTipLock.emplace(tool.mTip, kLockRead);
    mMaskLock.emplace(params.mask, kLockRead);
    mSampleLock.emplace(params.sample, kLockRead);
    mFrameLock.emplace(params.frame, kLockWrite);
    mTargetLock.emplace(mTarget, kLockWrite);
    mBufferLock.emplace(params.buffer, kLockWrite);
    mSmudgeLock.emplace(mSmudgeCopy, kLockWrite);
    mFieldLock.emplace(mFieldCopy, kLockWrite);
    mFieldSampleLock.emplace(mFieldSample, kLockWrite);
    if (mFieldSample)
      CopyField(kind == kToolClone ? mTargetLock->Surface() : mSampleLock->Surface(),
                mFieldSampleLock->Surface(), params.fieldMode);
    ClearBuffer(params.buffer->Bounds());
    if (mFieldCopy) {
      CopyField(mFrameLock->Surface(), mFieldLock->Surface(), params.fieldMode);
      CopyField(mFrameLock->Surface(), mSmudgeLock->Surface(), params.fieldMode);
    } else if (kind == kToolSmudge) {
      CopyToSmudge(params.frame->Bounds());
    }

    dab::DabRecord& r = mRecord;
    r.basePort = mFieldCopy        ? mFieldLock->Surface()
                 : tool.BuildsUp() ? mFrameLock->Surface()
                                   : mTargetLock->Surface();
    if (mFieldCopy) r.workPort = mFieldLock->Surface();
    r.destPort = mFrameLock->Surface();
    r.tipPort = mTipLock->Surface();
    r.maskPort = mMaskLock->Surface();
    r.bufferPort = mBufferLock->Surface();
    r.samplePort = mFieldSample ? mFieldSampleLock->Surface()
                   : (kind == kToolSuperClone || kind == kToolWireRemoval) ? mSampleLock->Surface()
                   : kind == kToolSmudge                                   ? mSmudgeLock->Surface()
                                                                           : mTargetLock->Surface();
    r.blendMode = params.blendMode;
    r.paintColor = &mParams.paintColor;
    r.eraseColor = &mParams.secondColor;
    r.invertCoverage = false;
    r.paintsAlpha = params.alphaFlag ? false : params.paintsAlpha;
    r.fieldMode = params.fieldMode;
    r.eraseMode = 0;
    r.preserveTransparency = params.preserveTransparency;
    r.protectMask = params.protectMask;
    r.alphaCompositing = params.alphaFlag;
    r.toolMode = params.toolMode;
    r.dodgeTable = params.dodgeTable;
    r.undoAction = params.undo;
    r.viewClip = params.proxy ? params.proxy : &mSameSize;
    r.inComposition = false;
    r.proxyBounds = true;
    r.useDabMatrix = tool.mTabletInUse && (tool.mPressureSize || tool.mPressureOpacity);
    r.sampleMatrix.SetIdentity();
    r.sampleFlag = kind == kToolSuperClone && params.sampleAlpha;
    if (kind == kToolClone || kind == kToolSuperClone) {
      // Sample coordinates to frame coordinates: the frame pixel p shows the sample at p + offset.
      r.sampleMatrix[0].z = -double(params.cloneOffset.h);
      r.sampleMatrix[1].z = -double(params.cloneOffset.v);
    }

    const Rect tipBounds = tool.mTip->Bounds();
    DabWalkSettings s;
    s.tipWidth = tipBounds.right - tipBounds.left;
    s.tipHeight = tipBounds.bottom - tipBounds.top;
    const SInt32 spacingPercent =
        (kind == kToolSmudge || kind == kToolAnchoredLine) ? 0 : params.spacingPercent;
    s.spacingFraction = float(spacingPercent) * 0.01f;
    SInt32 spacing = SInt32(s.spacingFraction * float(s.tipWidth));
    if (spacing < 2 || kind == kToolSmudge) spacing = 0;
    s.dabSpacing = spacing;
    s.maxPressure = tool.mMaxPressure;
    s.pressureDrivesSize = tool.mPressureSize;
    s.pressureDrivesOpacity = tool.mPressureOpacity;
    s.baseOpacity = float(params.opacityPercent) * 0.01f;
    s.pencil = kind == kToolPencil;
    s.smudge = kind == kToolSmudge;
    s.dabsWhileStill = tool.DabsWhileStill();
    mWalk.emplace(s, *this);
    mQuarterPixel = host.Zoom() < 1.1f && kind != kToolPencil;
  }

  void Live(Point start) {
    const bool shift = mParams.shiftHeld;
    StrokeMemory& memory = LastStroke();
    if (shift) Queue({memory.lastX, memory.lastY, SInt32(memory.lastPressure), 0}, true);
    if (mTool.StartsAtLastPoint()) Queue({memory.lastX, memory.lastY, 1, 0}, false);
    SInt32 pressure = mTool.mTabletInUse ? mHost.TabletPressure() : 1;
    if (mTool.StartsAtLastPoint()) pressure = 1;
    float x, y;
    mHost.ViewToImage(start, x, y);
    if (mQuarterPixel) x += 0.25f, y += 0.25f;
    Queue({x, y, pressure, 0}, true);
    mLastMouse = start;
    const StrokePoint first = mQueue.front();
    mQueue.pop_front();
    mWalk->PlaceFirst(first.x, first.y, first.pressure);
    ShowSource(first);

    bool waitShown = false;
    for (;;) {
      if (!mHost.ButtonDown() && mQueue.empty()) break;
      if (!mHost.ButtonDown() && !waitShown) {
        mHost.ShowWaitCursor();
        waitShown = true;
      }
      Sample();
      if (mQueue.empty()) {
        mWalk->RefreshIfDue();
        Sample();
        if (mQueue.empty()) mHost.Idle();
        continue;
      }
      const StrokePoint p = mQueue.front();
      mQueue.pop_front();
      mWalk->PlaceTo(p.x, p.y, p.pressure);
      ShowSource(p);
    }
    mHost.Refresh();
  }

  void Replay(const std::vector<StrokePoint>& points) {
    if (points.empty()) return;
    mWalk->PlaceFirst(points[0].x, points[0].y, points[0].pressure);
    for (size_t i = 1; i < points.size(); ++i)
      mWalk->PlaceTo(points[i].x, points[i].y, points[i].pressure);
    mHost.Refresh();
  }

  // DabWalkHost.
  Rect LayDab(const WalkDab& dab) override {
    dab::DabRecord& r = mRecord;
    r.dabMatrix = dab.matrix;
    r.tipOffset[0] = -dab.matrix[0].z;
    r.tipOffset[1] = -dab.matrix[1].z;
    r.opacity = dab.opacity;
    Rect changed = {0, 0, 0, 0};
    ApplyDab(mTool.mDabKind, r, mParams.undo, mParams.secondColor, dab.smudgeDx, dab.smudgeDy,
             changed);
    ++mTool.mDabCount;
    if (mTool.BuildsUp()) ClearBuffer(changed);
    if (mSmudgeCopy) CopyToSmudge(changed);
    Rect announced = changed;
    announced.left = std::max<SInt16>(announced.left, 0);
    announced.top = std::max<SInt16>(announced.top, 0);
    announced.right = std::max<SInt16>(announced.right, 0);
    announced.bottom = std::max<SInt16>(announced.bottom, 0);
    if (!IsEmpty(announced)) {
      mTool.mStrokeBounds = Union(mTool.mStrokeBounds, announced);
      mHost.AreaChanged(announced);
    }
    return changed;
  }
  void Sample() override {
    if (!mLive || !mTool.FollowsPointer() || !mHost.StillDown()) return;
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
  UInt32 Ticks() override { return mHost.Ticks(); }
  void Refresh(const Rect&) override { mHost.Refresh(); }

  void HideSource() {
    if (mSourceShown) mHost.HideCloneSource();
    mSourceShown = false;
  }

 private:
  // The clone's cross over the pixel the point takes its colour from.
  void ShowSource(const StrokePoint& p) {
    if (mTool.mDabKind != kToolClone) return;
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
  void ClearBuffer(const Rect& r) {
    ForRows(mBufferLock->Surface(), r, [](UInt8* row, size_t n) { std::memset(row, 0, n); });
  }
  // Every row of the frame from the painted field's row beside it (field mode 1 the odd rows, 2
  // the even ones); the last row of an odd field takes the one above.
  static void CopyField(const dab::DabSurface& from, const dab::DabSurface& to, SInt32 fieldMode) {
    const SInt32 rows = from.mBounds.bottom - from.mBounds.top;
    const SInt32 parity = fieldMode == 1 ? 1 : 0;
    const size_t n = size_t(std::min(from.mRowBytes, to.mRowBytes));
    for (SInt32 y = 0; y < rows; ++y) {
      // Parity by frame coordinates, as the loops count rows.
      const SInt32 frameY = from.mBounds.top + y;
      SInt32 source = y;
      if ((frameY & 1) != parity) source = parity == 1 ? (y + 1 < rows ? y + 1 : y - 1) : y - 1;
      if (source < 0) source = y + 1 < rows ? y + 1 : y;
      std::memcpy(to.mPixels + ptrdiff_t(y) * to.mRowBytes,
                  from.mPixels + ptrdiff_t(source) * from.mRowBytes, n);
    }
  }
  void CopyToSmudge(const Rect& r) {
    // After a dab the smudge picks up what it has just painted: from the field copy, which takes
    // every row of the dab, when the stroke paints one field.
    const dab::DabSurface& from = mFieldCopy ? mFieldLock->Surface() : mFrameLock->Surface();
    const dab::DabSurface& to = mSmudgeLock->Surface();
    ForRows(to, r, [&](UInt8* row, size_t n) {
      const ptrdiff_t at = row - to.mPixels;
      const ptrdiff_t y = at / to.mRowBytes, x = at % to.mRowBytes;
      std::memcpy(row, from.mPixels + y * from.mRowBytes + x, n);
    });
  }

  SpecialMouseTool& mTool;
  StrokeHost& mHost;
  bool mLive;
  StrokeParams mParams;
  GrPortPtr mTarget, mSmudgeCopy, mFieldCopy, mFieldSample;
  std::optional<LockedDabSurface> mTipLock, mMaskLock, mSampleLock, mFrameLock, mTargetLock,
      mBufferLock, mSmudgeLock, mFieldLock, mFieldSampleLock;
  dab::DabRecord mRecord;
  SameSize mSameSize;
  std::optional<DabWalk> mWalk;
  std::deque<StrokePoint> mQueue;
  bool mQuarterPixel = false;
  Point mLastMouse = {0, 0};
  UInt32 mNextSampleTick = 0;
  bool mSourceShown = false;
};

void SpecialMouseTool::BeginStroke(StrokeHost& host, Point start, const StrokeParams& params) {
  StrokeLoop(host, true, start, nullptr, params);
}

void SpecialMouseTool::TrackStroke(StrokeHost& host, const std::vector<StrokePoint>& points,
                                   const StrokeParams& params) {
  StrokeLoop(host, false, Point{0, 0}, &points, params);
}

void SpecialMouseTool::StrokeLoop(StrokeHost& host, bool live, Point start,
                                  const std::vector<StrokePoint>* points,
                                  const StrokeParams& params) {
  mStrokeBounds = Rect{0, 0, 0, 0};
  mDabCount = 0;
  Run run(*this, host, live, params);
  // The cross goes also when a dab throws.
  struct HideAtEnd {
    Run& run;
    ~HideAtEnd() {
      try {
        run.HideSource();
      } catch (...) {
        // A destructor does not throw: the next redraw of the canvas leaves the cross off.
      }
    }
  } hide{run};
  if (live)
    run.Live(start);
  else
    run.Replay(*points);
}
