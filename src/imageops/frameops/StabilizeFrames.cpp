/*
 * Rewrites frames in place from a scratch copy, one ApplyToFrame call per frame. The constructor
 * rejects a missing tracker, so the frame step can use mApplied unchecked; the pointer is not
 * owned and must stay valid for the run. StabilizeSignatureForFrame supplies the transform and
 * ShiftPortByTransform does the sampling.
 */
#include "imageops/frameops/StabilizeFrames.h"

#include "graphics/PortUtilities.h"
#include "imageops/frameops/PortShift.h"
#include "platform/classlib/LException.h"

namespace {
constexpr SInt32 kStabilizeTitle = 527;  // "Stabilize"
}  // namespace

StabilizeFramesIterator::StabilizeFramesIterator(FilmCanvas* canvas, const AppliedTracker* applied)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kStabilizeTitle), false),
      mApplied(applied) {
  if (applied == nullptr) ThrowLException(kNilPointerError, "stabilize: no applied tracker");
  if (applied->positionTracker == nullptr)
    ThrowLException(kGenericError, "stabilize: the applied tracker has no position tracker");
}

StabilizeFramesIterator::~StabilizeFramesIterator() { mScratch = GrPortPtr(); }

void StabilizeSignatureForFrame(const AppliedTracker& applied, const Clip& clip, SInt32 frame,
                                TrackerSignature& out) {
  applied.ComputeTransform(frame, out);
  float cx = out.centerX, cy = out.centerY;
  // The conversion takes points, so the offset travels as a target point and is differenced
  // afterwards. For a half-size proxy, centre 100 and offset 20 give points 50 and 60, hence
  // offset 10.
  float tx = out.centerX + out.offsetX, ty = out.centerY + out.offsetY;
  clip.FullToProxyFloatPoint(cx, cy);
  clip.FullToProxyFloatPoint(tx, ty);
  out.centerX = cx;
  out.centerY = cy;
  out.offsetX = tx - cx;
  out.offsetY = ty - cy;
}

SInt16 StabilizeFramesIterator::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                             const GrPortPtr&) {
  if (!frame) ThrowLException(kNilPointerError, "stabilize: frame {} has no port", frameNumber);
  if (!mScratch) {
    mScratch = NewGrPortLike(frame);
    ++mScratchMade;
  }
  // Copy before shifting: sampling the frame while writing it would read pixels already replaced.
  CopyGrPort(frame, mScratch);
  TrackerSignature signature;
  StabilizeSignatureForFrame(*mApplied, GetClip(), frameNumber, signature);
  ShiftPortByTransform(mScratch, frame, signature);
  return 0;
}
