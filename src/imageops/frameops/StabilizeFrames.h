// Stabilize over the frames: each frame of the canvas clip's in/out range is drawn back through
// the applied tracker's transform of that frame, so the tracked feature stays where it was at the
// tracker's reference frame. The frame is copied into a scratch port made once per run, then
// sampled from there into its own port.
#pragma once

#include "imageops/driver/ApplyChangeIter.h"
#include "track/AppliedTracker.h"

class StabilizeFramesIterator : public ApplyChangeIter {
 public:
  // 'nilP' without an applied tracker, LException -1 when it has no position tracker; both before
  // any frame is touched.
  StabilizeFramesIterator(FilmCanvas* canvas, const AppliedTracker* applied);
  ~StabilizeFramesIterator() override;

  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;

  // The scratch copies made so far (one per run).
  SInt32 GetScratchPortsMade() const { return mScratchMade; }

 private:
  GrPortPtr mScratch;
  const AppliedTracker* mApplied;
  SInt32 mScratchMade = 0;
};

// The applied tracker's transform of the frame in the pixels of the clip's frame ports: the
// trackers' points are full-frame coordinates, a proxy's ports are smaller.
void StabilizeSignatureForFrame(const AppliedTracker& applied, const Clip& clip, SInt32 frame,
                                TrackerSignature& out);
