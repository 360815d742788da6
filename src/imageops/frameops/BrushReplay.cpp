#include "imageops/frameops/BrushReplay.h"

#include "platform/classlib/LException.h"
#include "track/AppliedTracker.h"

namespace {

constexpr SInt32 kTitleBrushing = 477;             // "Brushing"
constexpr SInt32 kTitleProgressiveBrushing = 482;  // "Brushing"

ClipFrameRange InOutRange(FilmCanvas& canvas) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "brush replay: the canvas has no clip");
  const ClipFrameRange range = clip->GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "brush replay: the clip's in/out range is empty");
  return range;
}

// The tracker's transform of the frame, or none.
const TrackerSignature* TransformOf(FrameTransformSource* tracker, SInt32 frame,
                                    TrackerSignature& out) {
  if (!tracker || !tracker->IsBound()) return nullptr;
  tracker->ComputeTransform(frame, out);
  return &out;
}

// An applied tracker as the replay's transforms: bound while it has a position tracker.
class AppliedTrackerTransforms : public FrameTransformSource {
 public:
  explicit AppliedTrackerTransforms(const AppliedTracker& applied) : mApplied(applied) {}
  bool IsBound() const override { return mApplied.positionTracker != nullptr; }
  void ComputeTransform(SInt32 frame, TrackerSignature& out) override {
    mApplied.ComputeTransform(frame, out);
  }

 private:
  const AppliedTracker& mApplied;
};

// The choice made into an applied tracker on the canvas's clip, its reference the in point; null
// when cancelled.
std::unique_ptr<AppliedTracker> ChooseTracker(BrushReplayCanvas& canvas,
                                              const BrushTrackerChooser& choose) {
  AppliedTrackerSettings settings;
  if (!choose || !choose(settings)) return nullptr;
  const ClipFrameRange range = InOutRange(canvas);
  auto applied = std::make_unique<AppliedTracker>(settings, ClipRef(canvas.GetClip()));
  applied->SetReferenceFrame(kReferenceFrame, range.first);
  return applied;
}

}  // namespace

BrushFilmIter::BrushFilmIter(BrushReplayCanvas* canvas, bool perFrame, bool optionA, bool optionB,
                             FrameTransformSource* tracker)
    : ApplyChangeIter(canvas, kDisplayDrawThenDraw, AppStringText(kTitleBrushing), false),
      mBrushCanvas(canvas),
      mPerFrame(perFrame),
      mOptionA(optionA),
      mOptionB(optionB),
      mTracker(tracker),
      mStartFrame(InOutRange(*canvas).first) {}

SInt16 BrushFilmIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) {
  TrackerSignature transform;
  const TrackerSignature* t = TransformOf(mTracker, frameNumber, transform);
  const SInt32 offset = mPerFrame ? SInt32(SInt64(frameNumber) - mStartFrame) : -1;
  return mBrushCanvas->ReplayRecordedStrokes(frame, offset, mOptionA, t, mOptionB);
}

SInt16 RunBrushFilmCommand(BrushReplayCanvas& canvas, bool perFrame, bool optionA, bool optionB,
                           FrameTransformSource* tracker) {
  BrushFilmIter iter(&canvas, perFrame, optionA, optionB, tracker);
  return iter.Run();
}

SInt16 RunProgressiveBrushReplay(BrushReplayCanvas& canvas, bool optionA, bool optionB,
                                 FrameTransformSource* tracker) {
  const ClipFrameRange range = InOutRange(canvas);
  Clip& clip = *canvas.GetClip();
  if (clip.GetLoadRange().empty)
    ThrowLException(kGenericError, "brush replay: the clip's load range is empty");
  const SInt64 count = SInt64(range.last) - range.first + 1;
  FrameRangeProgress& progress = canvas.GetProgress();
  progress.Begin(count > 3, AppStringText(kTitleProgressiveBrushing), range.first, range.last);
  struct End {
    FrameRangeProgress& p;
    ~End() { p.End(); }
  } end{progress};
  canvas.ShowFrame(range.first);
  const SInt32 samples = canvas.GetRecordedSampleCount();
  const float perFrame = float(samples) / float(count);
  for (SInt64 f = range.first; f <= range.last; ++f) {
    GrPortPtr port = clip.GetFrame(SInt32(f));
    if (!port) ThrowLException(kNilPointerError, "brush replay: frame {} has no port", f);
    canvas.DrawNow();
    const SInt32 k = SInt32(float(f - range.first + 1) * perFrame);
    if (k > 0) {
      TrackerSignature transform;
      const TrackerSignature* t = TransformOf(tracker, SInt32(f), transform);
      canvas.ReplayRecordedSamples(port, k, optionA, t, optionB);
      // As the driver does: a changed frame must not be dropped and read again from its footage.
      Rect area;
      clip.FullToProxyRect(clip.GetFrameBounds(), area);
      FramesChangedRecord record{area.left,   area.top,  area.right,
                                 area.bottom, SInt32(f), SInt32(f)};
      clip.BroadcastMessage(msg_ClipFramesChanged, &record);
    }
    port.Release();
    if (f < range.last)
      canvas.GoToFrame(SInt32(f + 1), true, false, false);
    else
      canvas.DrawNow();
    if (progress.Update()) break;
  }
  return 0;
}

SInt16 RunBrushFilmCommandWithTracker(BrushReplayCanvas& canvas, bool perFrame, bool optionA,
                                      bool optionB, const BrushTrackerChooser& choose,
                                      const BeforeBrushReplay& before) {
  const std::unique_ptr<AppliedTracker> applied = ChooseTracker(canvas, choose);
  if (!applied) return 0;
  if (before) before();
  AppliedTrackerTransforms transforms(*applied);
  return RunBrushFilmCommand(canvas, perFrame, optionA, optionB, &transforms);
}

SInt16 RunProgressiveBrushReplayWithTracker(BrushReplayCanvas& canvas, bool optionA, bool optionB,
                                            const BrushTrackerChooser& choose,
                                            const BeforeBrushReplay& before) {
  const std::unique_ptr<AppliedTracker> applied = ChooseTracker(canvas, choose);
  if (!applied) return 0;
  if (before) before();
  AppliedTrackerTransforms transforms(*applied);
  return RunProgressiveBrushReplay(canvas, optionA, optionB, &transforms);
}
