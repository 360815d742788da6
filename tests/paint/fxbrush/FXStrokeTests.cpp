/*
 * Follows a stroke through the engine's inner stages: input points enter a queue, a spline through
 * it is resampled at a step, and the renderer turns the resampled points into segments. A segment
 * sink catches those segments, so the tests can check numbers without reading pixels. Some tests
 * use the engine's stroke calls, others feed the queue or the renderer directly to isolate one
 * stage. Positions and lengths count 256 to a pixel, directions 65,536 to a full turn, and opacity
 * 65,536 to 100 percent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class FXStrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    ASSERT_EQ(FXEngineSetCanvasSize(400, 400), 0);
    // The lambda captures nothing, so it converts to a plain function pointer; the fixture reaches
    // it through segmentContext.
    FXEngine().segmentSink = [](const FXSegment& s, void* self) {
      static_cast<FXStrokeTest*>(self)->segments.push_back(s);
    };
    FXEngine().segmentContext = this;
  }
  void TearDown() override {
    // Cleared before shutdown because the context dies with the test; in the last test it points
    // at a local that is already gone.
    FXEngine().segmentSink = nullptr;
    FXEngineShutdown();
  }
  static FXInputPoint At(float x, float y, float speed = 0, float direction = 0) {
    return FXInputPoint{x, y, 0.5f, 0.25f, speed, direction};
  }
  std::vector<FXSegment> segments;
};

TEST_F(FXStrokeTest, ShortStrokesDrawOnlyWhenTheyHaveASegment) {
  FXInputPoint a = At(10, 10), b = At(30, 10);
  ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
  EXPECT_TRUE(segments.empty());  // the first point is only recorded
  ASSERT_EQ(FXEngineBeginTimedStroke(&a, 0, 1.0), 0);
  ASSERT_EQ(FXEngineAddTimedPoint(&b, 1.1), 0);
  ASSERT_EQ(FXEngineEndTimedStroke(), 0);
  EXPECT_TRUE(segments.empty());  // one or two timed points: nothing
  ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
  ASSERT_EQ(FXEngineEndStroke(&b, 1), 0);
  ASSERT_EQ(segments.size(), 2u);  // the last point twice: ordinary, then closing
  EXPECT_EQ(FXEngine().queue->count, 0);
}

TEST_F(FXStrokeTest, ResamplesTheSplineAtTheStep) {
  FXPointQueue& q = *FXEngine().queue;
  ResetFXPointQueue(q);
  for (int32_t x : {0, 10, 20}) QueueFXPoint(q, x * 256, 0, 0, 0, 0);
  std::vector<FXPathPoint> out;
  FXPathPoint p;
  while (NextFXResampledPoint(q, &p)) out.push_back(p);
  // The path is 5,120 long, but three points give only the first span, 0 to 2,560: 2,560 / 512 + 1
  // = 6 samples. The start is not at 0 because a cubic B-spline passes near its points: (0 + 4 * 0
  // + 2,560) / 6 = 426.67, truncated.
  ASSERT_EQ(out.size(), 6u);  // lengths 0, 512, ..., 2,560
  EXPECT_EQ(out[0].x, 426);   // 2,560 / 6
  EXPECT_EQ(out[0].direction, 0);
  EXPECT_EQ(out[1].length, 512);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_GT(out[i].x, out[i - 1].x) << i;

  // Points on top of each other: t is 0, no division.
  ResetFXPointQueue(q);
  for (int i = 0; i < 3; ++i) QueueFXPoint(q, 5 * 256, 5 * 256, 0, 0, 0);
  ASSERT_TRUE(NextFXResampledPoint(q, &p));
  EXPECT_NEAR(p.x, 5 * 256, 1);  // the weights sum to 1 within rounding; x is truncated
  EXPECT_FALSE(NextFXResampledPoint(q, &p));
}

TEST_F(FXStrokeTest, SpeedComesFromTheClockAndIsSlewLimited) {
  FXPointQueue& q = *FXEngine().queue;
  ResetFXPointQueue(q);
  // 100 px/s gives index 25, 1,020 px/s index 255.
  QueueFXPoint(q, 0, 0, 0, 0, 1.0);
  QueueFXPoint(q, 100 * 256, 0, 0, 0, 2.0);
  EXPECT_EQ(q.speedIndex, 25);
  // A speed needs two points, so point 0 gets its value only when point 1 arrives.
  EXPECT_EQ(FXQueuedPoint(q, 0).speed, q.speedTable[25]);
  QueueFXPoint(q, 1120 * 256, 0, 0, 0, 3.0);
  EXPECT_EQ(q.speedIndex, (255 + 25) / 2);
  EXPECT_EQ(FXQueuedPoint(q, 2).speed, q.speedTable[255]);  // its own index
  EXPECT_EQ(FXQueuedPoint(q, 1).speed, q.speedTable[255]);
  QueueFXPoint(q, 2140 * 256, 0, 0, 0, 4.0);
  // The average would be (255 + 140) / 2 = 197, so here the limit of 10 a point decides. The next
  // point shows the same limit downwards: 0 and 150 average to 75, but the index only falls to
  // 140.
  EXPECT_EQ(q.speedIndex, 150);               // 140 + 10
  QueueFXPoint(q, 2140 * 256, 0, 0, 0, 4.0);  // no time passed, no distance
  EXPECT_EQ(q.speedIndex, 140);
  EXPECT_EQ(FXQueuedPoint(q, 4).length, 2140 * 256);
  // The queue grows past its first chunk and shrinks back on reset.
  for (int i = 0; i < 1500; ++i) QueueFXPoint(q, i * 256, 0, 0, 0, 5.0 + i);
  EXPECT_EQ(q.chunks.size(), 2u);
  ResetFXPointQueue(q);
  EXPECT_EQ(q.chunks.size(), 1u);
  EXPECT_EQ(q.count, 0);
}

TEST_F(FXStrokeTest, DefaultSegmentValues) {
  FXInputPoint a = At(10, 10), b = At(30, 10);
  ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
  ASSERT_EQ(FXEngineEndStroke(&b, 1), 0);
  ASSERT_FALSE(segments.empty());
  const FXSegment& s = segments[0];
  // Size 3 px = 768: q = 192, spacing A' 192, B' 576; half-width 256; older size 0 at the cap.
  EXPECT_EQ(s.spacing[0], 192);
  EXPECT_EQ(s.spacing[1], 192);
  EXPECT_EQ(s.opacity[1], 65536);
  EXPECT_EQ(s.effect1[0], 32768);
  EXPECT_EQ(s.lineCount, 5);
  EXPECT_FALSE(s.interpolate);
  EXPECT_EQ(s.featherRow[0], 0);            // feather type none
  EXPECT_EQ(s.edge1[0][0], s.edge2[0][0]);  // the capped ribbon starts from a point
  EXPECT_EQ(FXEngine().queue->step, 512);
}

TEST_F(FXStrokeTest, DynamicsBlendBetweenTheEnds) {
  FXEngineSetDynamics(kFXParamOpacity, kFXSourcePressure);
  FXEngineSetOpacity(0, 0);
  FXEngineSetFeatherType(1);
  FXEngineSetDynamics(kFXParamFeather, kFXSourceTilt);
  FXEngineSetBorder(1, 60, 0xFF0000FF);
  FXInputPoint a = At(10, 10), b = At(30, 10);
  ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
  ASSERT_EQ(FXEngineEndStroke(&b, 1), 0);
  ASSERT_EQ(segments.size(), 2u);
  const FXSegment& s = segments[0];
  EXPECT_EQ(s.opacity[1], 32768);  // pressure 0.5: halfway from 0 to 100 %
  // Tilt 0.25: fA 127, fB 254 (100 * 2.55 truncates below 255), low byte cleared.
  EXPECT_EQ(s.featherRow[1], (127 * 256 + (16384 * 127 >> 8)) & ~0xFF);
  EXPECT_TRUE(s.featherStart);
  EXPECT_TRUE(s.startCap);
  // 4,096 * 0.6 = 2,457.6, truncated to 2,457.
  EXPECT_EQ(s.borderBand, int32_t(32 * 128 * 60 * 0.01));
  EXPECT_EQ(s.borderFraction, 65536);  // 0.6 * 131,072 capped
  EXPECT_TRUE(segments[1].featherEnd);
  EXPECT_TRUE(segments[1].endCap);
}

FXPathPoint Dir(int32_t x, int32_t direction) {
  FXPathPoint p;
  p.x = x;
  p.direction = direction;
  return p;
}

TEST_F(FXStrokeTest, TrackedTurnsAreLimitedTo30Degrees) {
  FXEngineState& e = FXEngine();
  struct Case {
    int32_t turn, expected;
  };
  // A quarter turn of 16,384 is held to 30 degrees, 65,536 / 12 = 5,461, and 2,000 is below the
  // limit. An exact half turn passes whole, so doubling back is not limited.
  for (const Case c :
       {Case{16384, 5461}, Case{-16384, -5461}, Case{32768, 32768}, Case{2000, 2000}}) {
    BeginFXRenderer(*e.renderer, Dir(0, 0), *e.brush, 0);
    RenderFXPathPoint(*e.renderer, *e.brush, Dir(0, 0), false, 0);
    RenderFXPathPoint(*e.renderer, *e.brush, Dir(512, 0), false, 0);
    RenderFXPathPoint(*e.renderer, *e.brush, Dir(1024, c.turn), false, 0);
    // history[2] is the newest point; the two before it head along 0, so the turn is measured from
    // 0.
    EXPECT_EQ(e.renderer->history[2].direction, c.expected) << c.turn;
  }
}

// The resampled path of a timed stroke lags its input by a segment; the end goes on to the last
// input point (here 60 pixels past the one before it), heading that way, and closes there.
TEST_F(FXStrokeTest, ATimedStrokeEndsAtItsLastInputPoint) {
  FXInputPoint p = At(10, 10);
  ASSERT_EQ(FXEngineBeginTimedStroke(&p, 0, 1.0), 0);
  for (int i = 1; i <= 4; ++i) {
    FXInputPoint q = At(float(10 + 4 * i), 10);
    ASSERT_EQ(FXEngineAddTimedPoint(&q, 1.0 + 0.01 * i), 0);
  }
  FXInputPoint last = At(86, 10);
  ASSERT_EQ(FXEngineAddTimedPoint(&last, 1.05), 0);
  ASSERT_EQ(FXEngineEndTimedStroke(), 0);
  const FXStrokeRenderer& r = *FXEngine().renderer;
  // The closing point takes history[2], which moves the last ordinary one to 1.
  EXPECT_EQ(r.history[1].x, 86 * 256) << "the ribbon's last ordinary point";
  EXPECT_EQ(r.history[1].y, 10 * 256);
  EXPECT_EQ(r.history[1].direction, 0) << "heading along the row";
}

TEST_F(FXStrokeTest, Mode2KeepsTheStrokeOnTheNearest45DegreeLine) {
  const double a = 50 * kPi / 180;
  FXInputPoint p = At(100, 100);
  ASSERT_EQ(FXEngineBeginTimedStroke(&p, 2, 1.0), 0);
  for (int i = 1; i <= 12; ++i) {
    FXInputPoint q = At(float(100 + 4 * i * std::cos(a)), float(100 + 4 * i * std::sin(a)));
    ASSERT_EQ(FXEngineAddTimedPoint(&q, 1.0 + 0.01 * i), 0);
  }
  ASSERT_EQ(FXEngineEndTimedStroke(), 0);
  const FXStrokeRenderer& r = *FXEngine().renderer;
  // 50 degrees is nearer to 45 than to 90, and 45 degrees is 65,536 / 8 = 8,192.
  EXPECT_EQ(r.constraintDirection, 8192);
  const FXPathPoint& c = r.history[2];
  // Without this check, a point that never left the origin would pass the comparison below with 0
  // and 0.
  EXPECT_GT(c.x - r.origin.x, 256);
  EXPECT_NEAR(c.x - r.origin.x, c.y - r.origin.y, 1);
}

TEST_F(FXStrokeTest, SpinAtFullAmountTurnsHalfATurnAPoint) {
  FXEngineSetEffectType(0, kFXEffectSpin);
  FXEngineSetEffectAmount(0, 100, 0);
  FXEngineState& e = FXEngine();
  BeginFXRenderer(*e.renderer, Dir(0, 0), *e.brush, 0);
  RenderFXPathPoint(*e.renderer, *e.brush, Dir(0, 0), false, 0);
  std::vector<int32_t> phases;
  for (int i = 1; i <= 3; ++i) {
    RenderFXPathPoint(*e.renderer, *e.brush, Dir(512 * i, 0), false, 0);
    phases.push_back(e.renderer->spinPhase);
  }
  // Full amount adds 32,768 a point, and the phase wraps at 65,536, so it alternates between half
  // a turn and 0.
  EXPECT_EQ(phases, (std::vector<int32_t>{32768, 0, 32768}));
}

TEST_F(FXStrokeTest, RenderPendingTakesAtMostOnePoint) {
  FXInputPoint p = At(10, 10);
  ASSERT_EQ(FXEngineBeginTimedStroke(&p, 0, 1.0), 0);
  EXPECT_EQ(FXEngineRenderPending(), 0);
  EXPECT_TRUE(segments.empty());
  FXEngineSetSize(0, 0);  // however small, the step stays 2 px
  FXPointQueue& q = *FXEngine().queue;
  // Queued directly, past FXEngineAddTimedPoint, so the points wait unrendered. They span 100
  // pixels at a 2 pixel step, far more than the one resampled point a call may take.
  for (int i = 1; i <= 5; ++i) QueueFXPoint(q, (10 + 20 * i) * 256, 10 * 256, 0, 0, 1.0 + i);
  const int32_t before = FXEngine().renderer->pointCount;
  ASSERT_EQ(FXEngineRenderPending(), 0);
  EXPECT_EQ(FXEngine().renderer->pointCount, before + 1);
  EXPECT_EQ(q.step, 512);
  ASSERT_EQ(FXEngineEndTimedStroke(), 0);
  EXPECT_GT(segments.size(), 10u);
}

TEST_F(FXStrokeTest, WildInputSaturatesInsteadOfOverflowing) {
  // A wide brush keeps the resampled points of these millions of pixels few; count, don't keep.
  FXEngineSetSize(999, 0);
  size_t count = 0;
  FXEngine().segmentSink = [](const FXSegment&, void* n) { ++*static_cast<size_t*>(n); };
  FXEngine().segmentContext = &count;
  // 3e9 is past the 32 bit range even before scaling by 256, and converting such a float or NaN to
  // a 32 bit integer is undefined in C++, so values have to be clamped first.
  FXInputPoint a = At(-3e9f, 1e30f), b = At(3e9f, -1e30f), c = At(NAN, 5);
  ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
  ASSERT_EQ(FXEngineAddPoint(&b), 0);
  ASSERT_EQ(FXEngineAddPoint(&a), 0);
  ASSERT_EQ(FXEngineEndStroke(&c, 1), 0);
  EXPECT_EQ(FXEngine().queue->count, 0);
  EXPECT_GT(count, 1000u);
}

}  // namespace
