/*
 * Turns a stroke's points into painted pixels. Building a StrokeEngine creates a Run, which checks
 * and locks the ports, makes the copies some kinds sample and fills one dab record that all the
 * stroke's dabs reuse. Add hands each point to the DabWalk, which calls back into Run::LayDab.
 * LayDab puts the dab's position and opacity in the record, sends it through ApplyDab, then brings
 * the stroke buffer and the smudge copy up to date before the next dab. Changed rectangles travel
 * back the same way, joined per point in Run and per stroke in the engine.
 */
#include "paint/tools/StrokeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "paint/brush/DabPort.h"
#include "platform/classlib/LException.h"

namespace {

// The full-size clip: frame and proxy coordinates are the same.
class SameSize : public dab::DabProxyMap {
 public:
  Rect RectToProxy(const Rect& r) override { return r; }
};

// Rows of a 32-bit surface inside r, clipped to its bounds.
template <typename F>
void ForRows(const dab::DabSurface& s, const Rect& r, F f) {
  // The rectangle and the surface bounds share one coordinate space, so the overlap is taken first
  // and the bounds' origin is subtracted later to reach memory. An overlap without height simply
  // runs no loop turn.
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

bool NothingChanged(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect JoinChanged(const Rect& a, const Rect& b) {
  // An empty side must be dropped, not merged: joining {0, 0, 0, 0} with a rectangle at (100, 100)
  // by minimum and maximum would stretch the result back to the origin.
  if (NothingChanged(a)) return b;
  if (NothingChanged(b)) return a;
  return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
              std::max(a.right, b.right)};
}

bool DabsWhileStill(ToolId kind) { return kind == kToolAirbrush; }
// For these kinds the record's base is what earlier dabs left (the frame, or the field copy of a
// one-field smudge), and LayDab clears the buffer after each dab. Other kinds keep the buffer's
// contents for the whole stroke.
bool BuildsUp(ToolId kind) { return kind == kToolAirbrush || kind == kToolSmudge; }

StrokeDabs::StrokeDabs(ToolId dabKind, const GrPortPtr& dabTip)
    : kind(dabKind),
      tip(dabTip),
      dabsWhileStill(DabsWhileStill(dabKind)),
      buildsUp(BuildsUp(dabKind)) {}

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
      // Runs before the dispatcher writes any pixel, and again for every dab, so an undo object
      // must expect repeated calls within one stroke.
      if (undo) undo->BackupWholeFrame();
      // The record keeps this pointer after the call, so secondColor must live as long as the
      // record does. Run passes its own stored copy.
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
      // The record is reused, so the last dab's shift is reset before this dab's smudge offset
      // goes into the translation column.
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
      // Leaves after the back-up but before any painting, so changed keeps the value the caller
      // gave it.
      if (record.toolMode == 0) return;
      dab::DodgeBurnDabDispatch(record);
      break;
    default:
      return;
  }
  changed = record.changedRect;
}

// One stroke's locks, record and walk.
class StrokeEngine::Run : public DabWalkHost {
 public:
  Run(StrokeEngine& engine, const StrokeDabs& dabs, const StrokeParams& params,
      std::function<void()> betweenSteps)
      : mEngine(engine),
        mDabs(dabs),
        mBetweenSteps(std::move(betweenSteps)),
        mParams(params),
        mTarget(params.target ? params.target : params.frame) {
    // These checks come before any copy, lock or buffer clear, so a missing port fails the
    // constructor with the pixels untouched.
    ThrowIfNil(params.frame.Get());
    ThrowIfNil(mTarget.Get());
    ThrowIfNil(dabs.tip.Get());
    ThrowIfNil(params.buffer.Get());
    const ToolId kind = dabs.kind;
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
    // The clone reads the target; the other two read the separate sample port. When that port is
    // empty no field copy is made, and samplePort later takes the surface of the plain sample
    // lock.
    const GrPortPtr& sampled = kind == kToolClone ? mTarget : params.sample;
    if (clones && params.fieldMode != 0 && sampled) {
      GraphicPort::NewOffscreen(mFieldSample, sampled->Bounds(), sampled->GetPixelFormat(), 0, 1);
      ThrowIfNil(mFieldSample.Get());
    }
    // Every optional is filled, even for an empty port, because the code below and the dab
    // callbacks dereference these locks without asking whether they hold a value.
    mTipLock.emplace(dabs.tip, kLockRead);
    mMaskLock.emplace(params.mask, kLockRead);
    mSampleLock.emplace(params.sample, kLockRead);
    mFrameLock.emplace(params.frame, kLockWrite);
    mTargetLock.emplace(mTarget, kLockWrite);
    mBufferLock.emplace(params.buffer, kLockWrite);
    mSmudgeLock.emplace(mSmudgeCopy, kLockWrite);
    mFieldLock.emplace(mFieldCopy, kLockWrite);
    mFieldSampleLock.emplace(mFieldSample, kLockWrite);
    // Has to follow the locks, since both surfaces are reached through them, and to precede the
    // first dab, so the sample shows the source as it was before the stroke.
    if (mFieldSample)
      CopyField(kind == kToolClone ? mTargetLock->Surface() : mSampleLock->Surface(),
                mFieldSampleLock->Surface(), params.fieldMode);
    // The scratch port belongs to the clip and outlives the stroke, so whatever an earlier stroke
    // left in it is wiped here.
    ClearBuffer(params.buffer->Bounds());
    if (mFieldCopy) {
      CopyField(mFrameLock->Surface(), mFieldLock->Surface(), params.fieldMode);
      CopyField(mFrameLock->Surface(), mSmudgeLock->Surface(), params.fieldMode);
    } else if (kind == kToolSmudge) {
      CopyToSmudge(params.frame->Bounds());
    }

    dab::DabRecord& r = mRecord;
    // Picks the pixels a dab starts from. A one-field smudge works in its field copy, the other
    // kinds that build up continue from the painted frame, and the rest start from the target.
    r.basePort = mFieldCopy      ? mFieldLock->Surface()
                 : dabs.buildsUp ? mFrameLock->Surface()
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
    // Both colours point into Run's own copy of the parameters, so the caller's StrokeParams may
    // go away after construction.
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
    // The record always has a mapping to call: without a proxy it gets the one that returns
    // rectangles unchanged.
    r.viewClip = params.proxy ? params.proxy : &mSameSize;
    r.inComposition = false;
    r.proxyBounds = true;
    r.useDabMatrix = dabs.tabletInUse && (dabs.pressureSize || dabs.pressureOpacity);
    r.sampleMatrix.SetIdentity();
    r.sampleFlag = kind == kToolSuperClone && params.sampleAlpha;
    // With cloneOffset.h at 30 the translation is -30, which carries sample x 130 to frame x 100.
    // The negative sign is what makes the frame show the pixel at plus 30.
    if (kind == kToolClone || kind == kToolSuperClone) {
      // Sample coordinates to frame coordinates: the frame pixel p shows the sample at p + offset.
      r.sampleMatrix[0].z = -double(params.cloneOffset.h);
      r.sampleMatrix[1].z = -double(params.cloneOffset.v);
    }

    const Rect tipBounds = dabs.tip->Bounds();
    DabWalkSettings s;
    s.tipWidth = tipBounds.right - tipBounds.left;
    s.tipHeight = tipBounds.bottom - tipBounds.top;
    const SInt32 spacingPercent =
        (kind == kToolSmudge || kind == kToolAnchoredLine) ? 0 : params.spacingPercent;
    s.spacingFraction = float(spacingPercent) * 0.01f;
    // A 30 pixel tip at 25 percent gives 7.5, cut to 7. A 6 pixel tip at 25 percent gives 1, which
    // the next line turns into 0, while spacingFraction still holds 0.25.
    SInt32 spacing = SInt32(s.spacingFraction * float(s.tipWidth));
    if (spacing < 2 || kind == kToolSmudge) spacing = 0;
    s.dabSpacing = spacing;
    s.maxPressure = dabs.maxPressure;
    s.pressureDrivesSize = dabs.pressureSize;
    s.pressureDrivesOpacity = dabs.pressureOpacity;
    s.baseOpacity = float(params.opacityPercent) * 0.01f;
    s.pencil = kind == kToolPencil;
    s.smudge = kind == kToolSmudge;
    s.dabsWhileStill = dabs.dabsWhileStill;
    // Comes last because the walk takes this Run as its host, and its callbacks use the record and
    // the locks prepared above.
    mWalk.emplace(s, *this);
  }

  // One point: the first placed, every later one walked to; the changed rectangle of its dabs.
  Rect Add(const StrokePoint& p, UInt32 ticks, bool first) {
    // Set before walking, because the walk asks for the time through Ticks. All dabs laid for this
    // point therefore see the same time.
    mTicks = ticks;
    mChanged = Rect{0, 0, 0, 0};
    if (first)
      mWalk->PlaceFirst(p.x, p.y, p.pressure);
    else
      mWalk->PlaceTo(p.x, p.y, p.pressure);
    return mChanged;
  }

  // DabWalkHost.
  Rect LayDab(const WalkDab& dab) override {
    dab::DabRecord& r = mRecord;
    r.dabMatrix = dab.matrix;
    // The tip offset is the inverse of the dab's translation: a dab moved to (12.5, 40) gets
    // (-12.5, -40).
    r.tipOffset[0] = -dab.matrix[0].z;
    r.tipOffset[1] = -dab.matrix[1].z;
    r.opacity = dab.opacity;
    Rect changed = {0, 0, 0, 0};
    // A kind that returns early leaves changed empty. The clear and the copy below then touch
    // nothing, yet the dab still counts in mDabCount.
    ApplyDab(mDabs.kind, r, mParams.undo, mParams.secondColor, dab.smudgeDx, dab.smudgeDy, changed);
    ++mEngine.mDabCount;
    if (mDabs.buildsUp) ClearBuffer(changed);
    // Must follow ApplyDab, otherwise the next smudge dab would pick up pixels from before this
    // one.
    if (mSmudgeCopy) CopyToSmudge(changed);
    Rect announced = changed;
    // Sides below 0 are raised for the caller's rectangle alone; the walk gets the raw one. Left
    // -5 and right 3 become 0 and 3, while left -20 and right -4 both become 0, so that dab adds
    // nothing to mChanged.
    announced.left = std::max<SInt16>(announced.left, 0);
    announced.top = std::max<SInt16>(announced.top, 0);
    announced.right = std::max<SInt16>(announced.right, 0);
    announced.bottom = std::max<SInt16>(announced.bottom, 0);
    if (!NothingChanged(announced)) mChanged = JoinChanged(mChanged, announced);
    return changed;
  }
  void Sample() override {
    if (mBetweenSteps) mBetweenSteps();
  }
  UInt32 Ticks() override { return mTicks; }

 private:
  void ClearBuffer(const Rect& r) {
    ForRows(mBufferLock->Surface(), r, [](UInt8* row, size_t n) { std::memset(row, 0, n); });
  }
  // Every row of the frame from the painted field's row beside it (field mode 1 the odd rows, 2
  // the even ones); the last row of an odd field takes the one above.
  static void CopyField(const dab::DabSurface& from, const dab::DabSurface& to, SInt32 fieldMode) {
    const SInt32 rows = from.mBounds.bottom - from.mBounds.top;
    // In mode 1 with five rows from 0, rows 0 and 2 come from 1 and 3, and row 4, with nothing
    // below it, also from 3. In mode 2, rows 1 and 3 come from 0 and 2.
    const SInt32 parity = fieldMode == 1 ? 1 : 0;
    const size_t n = size_t(std::min(from.mRowBytes, to.mRowBytes));
    for (SInt32 y = 0; y < rows; ++y) {
      // Parity by frame coordinates, as the loops count rows.
      const SInt32 frameY = from.mBounds.top + y;
      SInt32 source = y;
      if ((frameY & 1) != parity) source = parity == 1 ? (y + 1 < rows ? y + 1 : y - 1) : y - 1;
      // Reached when the first row has no row above to take: it uses the one below, or itself in a
      // surface of a single row.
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
      // Recovers the row and the byte column from the pointer ForRows hands over, because the two
      // surfaces may differ in row length. With 400 bytes a row, offset 1224 is row 3, byte 24.
      // The surfaces must share the same bounds, as the copies made from the frame do.
      const ptrdiff_t at = row - to.mPixels;
      const ptrdiff_t y = at / to.mRowBytes, x = at % to.mRowBytes;
      std::memcpy(row, from.mPixels + y * from.mRowBytes + x, n);
    });
  }

  StrokeEngine& mEngine;
  StrokeDabs mDabs;
  std::function<void()> mBetweenSteps;
  StrokeParams mParams;
  // Declared before the locks on purpose of order: members are destroyed in reverse, so the walk
  // goes first, then the locks, then these ports.
  GrPortPtr mTarget, mSmudgeCopy, mFieldCopy, mFieldSample;
  std::optional<LockedDabSurface> mTipLock, mMaskLock, mSampleLock, mFrameLock, mTargetLock,
      mBufferLock, mSmudgeLock, mFieldLock, mFieldSampleLock;
  dab::DabRecord mRecord;
  SameSize mSameSize;
  std::optional<DabWalk> mWalk;
  UInt32 mTicks = 0;
  Rect mChanged = {0, 0, 0, 0};
};

// Run is built while the engine's later members are still uninitialised, so its constructor may
// store the engine reference but must not use the counters behind it.
StrokeEngine::StrokeEngine(const StrokeDabs& dabs, const StrokeParams& params,
                           std::function<void()> betweenSteps)
    : mRun(std::make_unique<Run>(*this, dabs, params, std::move(betweenSteps))) {}

// Defined here because unique_ptr needs the complete Run type to delete it, and the header merely
// declares that class.
StrokeEngine::~StrokeEngine() = default;

Rect StrokeEngine::Add(const StrokePoint& point, UInt32 ticks) {
  const Rect changed = mRun->Add(point, ticks, !mStarted);
  // Set after the point went through, so if the first point throws, the next one is still placed
  // as the first.
  mStarted = true;
  mBounds = JoinChanged(mBounds, changed);
  return changed;
}
