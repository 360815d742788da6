// The replay of recorded strokes over the range: offsets, the tracker's transforms and the
// progressive build-up.
#include <gtest/gtest.h>

#include "imageops/frameops/BrushReplay.h"
#include "tests/imageops/ImageOpsTestSupport.h"
#include "track/AppliedTracker.h"

namespace {

// Records every replay as "frame:offset-or-samples[:t]" where frame is the port's first byte.
struct ReplayCanvas : BrushReplayCanvas {
  // Apart from the replays and the sample count, calls go on to inner, so the commands walk the
  // clip's real frames while the strokes are just noted down.
  explicit ReplayCanvas(Clip* c, FrameRangeProgress* p = nullptr) : inner(c, p) {}
  FrameRangeProgress& GetProgress() override { return inner.GetProgress(); }
  Clip* GetClip() override { return inner.GetClip(); }
  SInt32 GetCurrentFrame() override { return inner.GetCurrentFrame(); }
  void ShowFrame(SInt32 f) override { inner.ShowFrame(f); }
  void GoToFrame(SInt32 f, bool a, bool b, bool c) override { inner.GoToFrame(f, a, b, c); }
  void DrawNow() override { inner.DrawNow(); }
  void InvalidateAll() override { inner.InvalidateAll(); }
  SInt16 ReplayRecordedStrokes(const GrPortPtr& port, SInt32 offset, bool,
                               const TrackerSignature* t, bool) override {
    // Nothing is painted, so the port keeps the number Numbered wrote into it and later replays
    // can still identify the frame.
    Record(port, offset, t);
    return 0;
  }
  SInt16 ReplayRecordedSamples(const GrPortPtr& port, SInt32 samples, bool,
                               const TrackerSignature* t, bool) override {
    Record(port, samples, t);
    return 0;
  }
  SInt32 GetRecordedSampleCount() override { return samples; }
  void Record(const GrPortPtr& port, SInt32 n, const TrackerSignature* t) {
    std::string s = std::to_string(Bytes(port)[0]) + ":" + std::to_string(n);
    // This part is added just when a transform is passed, so "2:0" means no transform and "2:0:0"
    // means one that shifts by nothing.
    if (t) s += ":" + std::to_string(int(t->offsetX));
    replays.push_back(s);
  }
  RecordingCanvas inner;
  SInt32 samples = 10;
  std::vector<std::string> replays;
};

struct ShiftPerFrame : FrameTransformSource {
  bool IsBound() const override { return true; }
  void ComputeTransform(SInt32 frame, TrackerSignature& out) override {
    out = TrackerSignature();
    // The shift follows the clip's frame number, not the place in the range, so frame 2 gives 20
    // even as the in point.
    out.offsetX = float(frame * 10);
  }
};

// Frame f's bytes all f.
std::unique_ptr<Clip> Numbered(SInt32 frames, std::unique_ptr<Clip> clip) {
  // Four bytes fill one 32-bit pixel, which suits the 1 x 1 clips used here. The frame number has
  // to fit in a byte.
  for (SInt32 f = 1; f <= frames; ++f) SetBytes(clip->GetFrame(f), std::vector<UInt8>(4, UInt8(f)));
  return clip;
}

TEST_F(ImageOpsTest, BrushReplayOverTheRange) {
  auto clip = Numbered(5, NewClip(5, 1, 1));
  clip->SetInOutRange(ClipFrameRange{false, 2, 4});
  ReplayCanvas canvas(clip.get(), &mProgress);
  EXPECT_EQ(RunBrushFilmCommand(canvas, true, false, false), 0);
  // Offsets count from the in point: frame 2 gets 0 and frame 4 gets 2.
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"2:0", "3:1", "4:2"}));
  EXPECT_EQ(mProgress.title, "Brushing");

  canvas.replays.clear();
  ShiftPerFrame tracker;
  RunBrushFilmCommand(canvas, false, false, false, &tracker);
  // With the first flag false, each frame is replayed at offset -1 instead of its place in the
  // range.
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"2:-1:20", "3:-1:30", "4:-1:40"}));

  // A default range counts as empty, and the command throws instead of returning a code.
  clip->GetInOutRange() = ClipFrameRange{};
  EXPECT_EQ(ThrownCode([&] { RunBrushFilmCommand(canvas, true, false, false); }),
            SInt32(kGenericError));
}

TEST_F(ImageOpsTest, ProgressiveReplayBuildsUpAcrossTheRange) {
  auto clip = Numbered(4, NewClip(4, 1, 1));
  ReplayCanvas canvas(clip.get(), &mProgress);
  canvas.samples = 10;
  ChangedFrames changed;
  clip->AddListener(&changed);
  EXPECT_EQ(RunProgressiveBrushReplay(canvas, false, false), 0);
  // 10 samples over 4 frames: 2.5 a frame, truncated; complete on the out point.
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"1:2", "2:5", "3:7", "4:10"}));
  EXPECT_TRUE(mProgress.shown);
  EXPECT_EQ(changed.frames, (std::vector<SInt32>{1, 2, 3, 4})) << "each painted frame changed";
  // The listener comes off before the second replay, so changed.frames covers just the first. It
  // is also declared after the clip and therefore destroyed before it.
  clip->RemoveListener(&changed);

  canvas.replays.clear();
  canvas.samples = 2;  // the first frame gets none
  RunProgressiveBrushReplay(canvas, false, false);
  // At half a sample a frame the running totals are 0.5, 1, 1.5 and 2, truncated to 0, 1, 1 and 2.
  // A total of 0 makes no replay call, so frame 1 is absent.
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"2:1", "3:1", "4:2"}));
}

// The AutoPaint form's choice: the strokes follow the tracker from the in point on, and a
// cancelled choice paints nothing and runs nothing before.
TEST_F(ImageOpsTest, BrushReplayFollowsTheChosenTrackerFromTheInPoint) {
  auto clip = Numbered(5, NewClip(5, 1, 1));
  clip->SetInOutRange(ClipFrameRange{false, 2, 4});
  ReplayCanvas canvas(clip.get(), &mProgress);
  canvas.samples = 6;
  Tracker tracker(ClipRef(clip.get()), 0, 0);
  // x is 7 times the frame number: 14 at the in point, then 21 and 28. Measured from the in point,
  // the shifts are 0, 7 and 14.
  for (SInt32 f = 1; f <= 5; ++f) tracker.SetPoint(f, 7.0f * float(f), 3.0f);
  tracker.SetHasTrackedData(true);
  auto choose = [&](AppliedTrackerSettings& s) {
    s.positionTracker = &tracker;
    s.applyRotation = s.applyScale = false;
    return true;
  };
  int before = 0;
  auto count = [&before] { ++before; };

  EXPECT_EQ(RunBrushFilmCommandWithTracker(canvas, true, false, false, choose, count), 0);
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"2:0:0", "3:1:7", "4:2:14"}));
  EXPECT_EQ(before, 1);

  canvas.replays.clear();
  EXPECT_EQ(RunProgressiveBrushReplayWithTracker(canvas, false, false, choose, count), 0);
  // Six samples over three frames give running totals of 2, 4 and 6, with the same shifts as
  // above.
  EXPECT_EQ(canvas.replays, (std::vector<std::string>{"2:2:0", "3:4:7", "4:6:14"}));
  EXPECT_EQ(before, 2);

  canvas.replays.clear();
  // Cancelling returns 0 just as a finished run does, so the empty replay list and the unchanged
  // count are what tell them apart.
  auto cancel = [](AppliedTrackerSettings&) { return false; };
  EXPECT_EQ(RunBrushFilmCommandWithTracker(canvas, true, false, false, cancel, count), 0);
  EXPECT_EQ(RunProgressiveBrushReplayWithTracker(canvas, false, false, cancel, count), 0);
  EXPECT_TRUE(canvas.replays.empty());
  EXPECT_EQ(before, 2);

  // Chosen, but the range went empty: nothing runs before the error.
  clip->GetInOutRange() = ClipFrameRange{};
  EXPECT_EQ(ThrownCode(
                [&] { RunBrushFilmCommandWithTracker(canvas, true, false, false, choose, count); }),
            SInt32(kGenericError));
  EXPECT_EQ(before, 2);
}

}  // namespace
