// The replay of recorded brush strokes over the in/out range: all strokes on every frame, or the
// strokes recorded for each frame offset from the range's start, optionally moved by a tracker's
// transform; and the progressive replay, whose strokes build up across the range.
//
// The recording and the replay itself belong to the canvas and the paint tools; they are reached
// through BrushReplayCanvas. A tracker's motion comes through FrameTransformSource.
#pragma once

#include <functional>

#include "imageops/driver/ApplyChangeIter.h"
#include "imageops/frameops/PortShift.h"

struct AppliedTrackerSettings;

// What the replay needs of the canvas beyond the driver's.
class BrushReplayCanvas : public FilmCanvas {
 public:
  // The recorded strokes onto the port: those of frameOffset, or all of them for -1.
  virtual SInt16 ReplayRecordedStrokes(const GrPortPtr& port, SInt32 frameOffset, bool optionA,
                                       const TrackerSignature* transform, bool optionB) = 0;
  // The first sampleCount recorded samples onto the port.
  virtual SInt16 ReplayRecordedSamples(const GrPortPtr& port, SInt32 sampleCount, bool optionA,
                                       const TrackerSignature* transform, bool optionB) = 0;
  virtual SInt32 GetRecordedSampleCount() = 0;
};

// A tracker bound to the clip: the transform of a frame relative to its reference frame.
class FrameTransformSource {
 public:
  virtual ~FrameTransformSource() = default;
  virtual bool IsBound() const = 0;
  virtual void ComputeTransform(SInt32 frame, TrackerSignature& out) = 0;
};

class BrushFilmIter : public ApplyChangeIter {
 public:
  // LException -1 for an empty in/out range (the start frame is the in point).
  BrushFilmIter(BrushReplayCanvas* canvas, bool perFrame, bool optionA, bool optionB,
                FrameTransformSource* tracker);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;

 private:
  BrushReplayCanvas* mBrushCanvas;
  bool mPerFrame, mOptionA, mOptionB;
  FrameTransformSource* mTracker;
  SInt32 mStartFrame;
};

// 'RpBf' and the recording panel's replay: the driver's run of BrushFilmIter.
SInt16 RunBrushFilmCommand(BrushReplayCanvas& canvas, bool perFrame, bool optionA, bool optionB,
                           FrameTransformSource* tracker = nullptr);
// The progressive replay: frame f of the range gets the first floor((f - in + 1) x (n / count))
// of the n recorded samples (the quotient in single precision). Not through the driver.
SInt16 RunProgressiveBrushReplay(BrushReplayCanvas& canvas, bool optionA, bool optionB,
                                 FrameTransformSource* tracker = nullptr);

// The Apply Tracker dialog's form for paint strokes: true on OK with the trackers chosen.
using BrushTrackerChooser = std::function<bool(AppliedTrackerSettings& settings)>;
// What runs once the trackers are chosen and before the first frame is painted (the caller's undo
// step); may be empty.
using BeforeBrushReplay = std::function<void()>;

// Both replays moved by trackers that `choose` asks for, relative to the in point of the canvas's
// clip: the strokes follow the tracked motion from there. Nothing happens, 0, when the choice is
// cancelled; LException -1 for an empty in/out range, 'nilP' without a clip.
SInt16 RunBrushFilmCommandWithTracker(BrushReplayCanvas& canvas, bool perFrame, bool optionA,
                                      bool optionB, const BrushTrackerChooser& choose,
                                      const BeforeBrushReplay& before = {});
SInt16 RunProgressiveBrushReplayWithTracker(BrushReplayCanvas& canvas, bool optionA, bool optionB,
                                            const BrushTrackerChooser& choose,
                                            const BeforeBrushReplay& before = {});
