// Stabilize over a clip's frames: every frame drawn back through the applied tracker's offset of
// that frame, so that the tracked square sits where it sat on the reference frame; then tracked
// again, the square stays within a pixel of its first position.
#include <gtest/gtest.h>

#include <cmath>

#include "imageops/frameops/StabilizeFrames.h"
#include "tests/imageops/ImageOpsTestSupport.h"
#include "track/MultiTrackers.h"
#include "track/TrackerOptions.h"

namespace {

constexpr SInt16 kW = 120, kH = 90;
constexpr SInt32 kFrames = 5;

// A 16-pixel square with a 4-pixel checker on grey 90, its top-left at `left`, `top`.
void PaintSquare(const GrPortPtr& port, double left, double top) {
  std::vector<UInt8> b(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      UInt8 v = 90;
      const int sx = int(std::floor(x - left)), sy = int(std::floor(y - top));
      if (sx >= 0 && sx < 16 && sy >= 0 && sy < 16) v = ((sx / 4 + sy / 4) & 1) ? 250 : 170;
      UInt8* p = &b[(size_t(y) * kW + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  SetBytes(port, b);
}

// The square's centre: the mean position of its bright pixels.
void Centroid(const GrPortPtr& port, double& cx, double& cy) {
  const std::vector<UInt8> b = Bytes(port);
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8 v = b[(size_t(y) * kW + x) * 4];
      if (v < 130) continue;
      const double w = (v - 90) / 160.0;
      sx += w * x, sy += w * y, n += w;
    }
  cx = n > 0 ? sx / n : -1;
  cy = n > 0 ? sy / n : -1;
}

class StabilizeFramesTest : public ImageOpsTest {
 protected:
  void SetUp() override {
    ImageOpsTest::SetUp();
    ResetTrackerOptions();
    mClip = NewClip(kFrames, kW, kH);
    mSet = std::make_unique<MultiTrackers>(ClipRef(mClip.get()), true);
  }
  void TearDown() override {
    mSet.reset();
    mClip.reset();
    ResetTrackerOptions();
    ImageOpsTest::TearDown();
  }
  // The square moves (dx, dy) a frame from (30, 25); answers the tracker placed on it.
  Tracker& PaintMovingSquare(double dx, double dy) {
    for (SInt32 f = 1; f <= kFrames; ++f)
      PaintSquare(mClip->GetFrame(f), 30 + dx * (f - 1), 25 + dy * (f - 1));
    Tracker& t = mSet->NewTracker(38, 33);
    t.SetSelected(true);
    return t;
  }
  AppliedTracker Applied(Tracker& t) {
    AppliedTrackerSettings s;
    s.positionTracker = &t;
    s.applyRotation = s.applyScale = false;
    s.kind = 1;
    return AppliedTracker(s, ClipRef(mClip.get()));
  }

  std::unique_ptr<Clip> mClip;
  std::unique_ptr<MultiTrackers> mSet;
};

// Whole-pixel motion given as the track: each stabilised frame equals the first frame wherever
// its source lies inside the frame, and the scratch port is made once for the run.
TEST_F(StabilizeFramesTest, WholePixelOffsetsPutEveryFrameBackOnTheFirst) {
  Tracker& t = PaintMovingSquare(3, 2);
  for (SInt32 f = 1; f <= kFrames; ++f) t.SetPoint(f, 38.0f + 3 * (f - 1), 33.0f + 2 * (f - 1));
  const std::vector<UInt8> first = Bytes(mClip->GetFrame(1));
  const AppliedTracker applied = Applied(t);
  RecordingCanvas canvas(mClip.get(), &mProgress);
  StabilizeFramesIterator stabilize(&canvas, &applied);
  EXPECT_EQ(stabilize.Run(), 0);
  EXPECT_EQ(stabilize.GetScratchPortsMade(), 1);
  EXPECT_EQ(mProgress.title, "Stabilize");
  for (SInt32 f = 2; f <= kFrames; ++f) {
    const std::vector<UInt8> got = Bytes(mClip->GetFrame(f));
    const int dx = 3 * (f - 1), dy = 2 * (f - 1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = (size_t(y) * kW + x) * 4;
        if (x + dx < kW && y + dy < kH)
          ASSERT_EQ(got[i], first[i]) << "frame " << f << " at " << x << ", " << y;
        else
          ASSERT_EQ(got[i], 0) << "frame " << f << " outside the source at " << x << ", " << y;
      }
  }
}

// A real track of a square moving a fraction of a pixel each frame, the frames stabilised by it,
// then a second track: every point within a pixel of the first frame's, and so is the square.
TEST_F(StabilizeFramesTest, ATrackedSquareStaysWithinAPixelAfterStabilize) {
  Tracker& t = PaintMovingSquare(2.5, 1.5);
  ASSERT_EQ(TrackFrames(*mSet, 1, kFrames), TrackRunResult::kDone);
  double x1 = 0, y1 = 0;
  Centroid(mClip->GetFrame(1), x1, y1);
  const AppliedTracker applied = Applied(t);
  RecordingCanvas canvas(mClip.get(), &mProgress);
  StabilizeFramesIterator stabilize(&canvas, &applied);
  ASSERT_EQ(stabilize.Run(), 0);
  for (SInt32 f = 2; f <= kFrames; ++f) {
    double x = 0, y = 0;
    Centroid(mClip->GetFrame(f), x, y);
    EXPECT_NEAR(x, x1, 1.0) << "frame " << f;
    EXPECT_NEAR(y, y1, 1.0) << "frame " << f;
  }
  const RoundedFloatPoint p1 = t.GetFloatPoint(1, false);
  ASSERT_EQ(TrackFrames(*mSet, 1, kFrames), TrackRunResult::kDone);
  for (SInt32 f = 1; f <= kFrames; ++f) {
    const RoundedFloatPoint p = t.GetFloatPoint(f, false);
    EXPECT_NEAR(p.x, p1.x, 1.0) << "frame " << f;
    EXPECT_NEAR(p.y, p1.y, 1.0) << "frame " << f;
  }
}

TEST_F(StabilizeFramesTest, NoAppliedTrackerOrNoPositionTrackerIsRefusedBeforeAnyFrame) {
  PaintMovingSquare(3, 2);
  const std::vector<UInt8> before = Bytes(mClip->GetFrame(2));
  RecordingCanvas canvas(mClip.get(), &mProgress);
  EXPECT_EQ(ThrownCode([&] { StabilizeFramesIterator(&canvas, nullptr); }),
            SInt32(kNilPointerError));
  const AppliedTracker none;
  try {
    StabilizeFramesIterator stabilize(&canvas, &none);
    ADD_FAILURE() << "an applied tracker without a position tracker was taken";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kGenericError);
    EXPECT_NE(std::string(e.what()).find("no position tracker"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Bytes(mClip->GetFrame(2)), before);
  EXPECT_TRUE(canvas.log.empty());
}

}  // namespace
