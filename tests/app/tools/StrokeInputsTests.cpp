// The samples each kind of stroke input delivers to the FX-brush renderer.
#include "app/tools/StrokeInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "paint/fxbrush/FXStrokeDrive.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The two vectors run in parallel: moved[i] is the flag that came with samples[i].
struct Sampled {
  std::vector<InputSample> samples;
  std::vector<bool> moved;
};

// Drains an input the way a renderer would: one first sample, then next samples until the input
// answers false. The sample of that last call is dropped, which suits recordings and paths because
// their end carries no point. LiveInput's final call does carry one, so its tests loop by hand.
Sampled ReadAll(InputEmulator& input) {
  Sampled out;
  InputSample s;
  double time = -1;
  if (!input.GetFirstSample(&s, &time)) return out;
  out.samples.push_back(s);
  // GetFirstSample reports no flag, so the first entry is a fixed true, and expected lists begin
  // with it.
  out.moved.push_back(true);
  bool moved = false;
  while (input.GetNextSample(&s, &moved, &time)) {
    out.samples.push_back(s);
    out.moved.push_back(moved);
  }
  return out;
}

// Pressure is on the recorded scale of 0 to 255, which the input delivers as 0 to 1: 51 becomes 51
// / 255 = 0.2.
RecordedPoint At(double x, double y, SInt32 pressure) {
  RecordedPoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

TEST(RecordedInput, SamplesAreTheRecordedPointsWithTheirPressureAndAStillPenIsNotMoved) {
  const std::vector<RecordedPoint> points = {At(1, 2, 255), At(1, 2, 51), At(4.5, 2, 0),
                                             At(9, 9, 255)};
  // A count of 3 for four points must leave out (9, 9). The second point repeats the position of
  // the first with another pressure, so it is delivered but flagged as not moved.
  RecordedInput input(points, 3, nullptr, nullptr);
  EXPECT_TRUE(input.IsLive());
  EXPECT_TRUE(input.IsTimed());
  EXPECT_TRUE(input.OpenEnded());
  const Sampled got = ReadAll(input);
  ASSERT_EQ(got.samples.size(), 3u) << "the count limits the points";
  EXPECT_EQ(got.moved, (std::vector<bool>{true, false, true}));
  EXPECT_FLOAT_EQ(got.samples[1].pressure, 0.2f);
  EXPECT_FLOAT_EQ(got.samples[2].x, 4.5f);
  EXPECT_FLOAT_EQ(got.samples[2].pressure, 0.0f);
  EXPECT_EQ(got.samples[2].speed, 0.0f);
  EXPECT_EQ(got.samples[2].direction, 0.0f);
  // A second first sample starts the stroke again.
  EXPECT_EQ(ReadAll(input).samples.size(), 3u);
  // A count beyond the vector is held to its size: 99 asked, 4 delivered.
  RecordedInput tooMany(points, 99, nullptr, nullptr);
  EXPECT_EQ(ReadAll(tooMany).samples.size(), 4u);
}

TEST(RecordedInput, APlacementTurnsAQuarterTurnAboutTheCentreButMovedComparesRecordedPoints) {
  const std::vector<RecordedPoint> points = {At(12, 10, 255), At(12, 10, 255), At(10, 13, 255)};
  // With the cosine 0 and minusSin 1, an offset (dx, dy) from the centre becomes (-dy, dx); the
  // centre and then offsetX are added back. The first point gives x = 10 + 0 + 100 = 110 and y =
  // 10 + 2 = 12.
  TrackerSignature t;
  t.centerX = 10;
  t.centerY = 10;
  t.offsetX = 100;
  t.hasRotation = true;
  t.minusSin = 1;
  t.cosine = 0;
  RecordedInput input(points, 3, &t, nullptr);
  const Sampled got = ReadAll(input);
  ASSERT_EQ(got.samples.size(), 3u);
  // (2, 0) from the centre turns to (0, 2); (0, 3) to (-3, 0).
  EXPECT_FLOAT_EQ(got.samples[0].x, 110);
  EXPECT_FLOAT_EQ(got.samples[0].y, 12);
  EXPECT_FLOAT_EQ(got.samples[2].x, 107);
  EXPECT_FLOAT_EQ(got.samples[2].y, 10);
  EXPECT_EQ(got.moved, (std::vector<bool>{true, false, true}));
}

// Directions are in radians, from the step to the next point. The last point has no next one: an
// open path keeps the heading of its last edge, (0, 10) to (0, 0), which is -pi/2, while a closed
// path takes that of its first edge, (0, 0) to (10, 0), which is 0. A lone point heads to 0.
TEST(StrokeInput, EachPointHeadsToTheNextAndAClosedPathsEndHeadsAlongItsFirstEdge) {
  using P = StrokeInput::PathPoint;
  struct Case {
    const char* name;
    std::vector<P> path;
    bool closed;
    double lastDirection;
  };
  const std::vector<Case> cases = {
      {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true, 0},
      {"open square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false, -kPi / 2},
      {"one point", {{5, 5}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeInput input(c.path, c.closed);
    EXPECT_FALSE(input.IsLive());
    EXPECT_EQ(input.OpenEnded(), !c.closed);
    const Sampled got = ReadAll(input);
    ASSERT_EQ(got.samples.size(), c.path.size());
    EXPECT_NEAR(got.samples.back().direction, c.lastDirection, 1e-6);
    // The one-point path has no second sample to look at. In both squares that sample, (10, 0),
    // heads to (10, 10).
    if (c.path.size() > 2) {
      EXPECT_NEAR(got.samples[1].direction, kPi / 2, 1e-6);
    }
    const InputSample& s = got.samples.front();
    EXPECT_EQ(s.pressure, 1.0f);
    EXPECT_EQ(s.tilt, 1.0f);
    EXPECT_EQ(s.speed, 1.0f);
  }
  StrokeInput empty({}, false);
  InputSample s;
  double time = 0;
  EXPECT_FALSE(empty.GetFirstSample(&s, &time));
}

// A pointer that walks a script in view coordinates; the image is the view moved by (100, 50).
class ScriptHost : public StrokeHost {
 public:
  // The script must hold at least one point, since Mouse() indexes up to size() - 1.
  explicit ScriptHost(std::vector<Point> script) : mScript(std::move(script)) {}
  bool ButtonDown() override { return StillDown(); }
  // The button counts as down while script points remain unread, so reading the last point is what
  // lets it go.
  bool StillDown() override { return mAt < mScript.size(); }
  // Each read moves the script on by one; past its end the last point is repeated.
  Point Mouse() override { return mScript[std::min(mAt++, mScript.size() - 1)]; }
  UInt32 Ticks() override { return 0; }
  SInt32 TabletPressure() override {
    ++pressureReads;
    return 51;
  }
  bool ShiftDown() override { return shift; }
  // Without a set release this falls back to Mouse(), which repeats the last script point once the
  // script has run out.
  Point ReleasePoint() override { return release.value_or(Mouse()); }
  void ViewToImage(Point view, float& x, float& y) override {
    x = float(view.h) - 100;
    y = float(view.v) - 50;
  }
  int pressureReads = 0;
  bool shift = false;
  std::optional<Point> release;  // where the button went up, when not the last point read

 private:
  std::vector<Point> mScript;
  size_t mAt = 0;
};

TEST(LiveInput, SamplesFollowThePointerUntilTheButtonIsUpWithTheTabletsPressureOnlyWhenAsked) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet);
    // Point is (v, h).
    ScriptHost host({Point{60, 110}, Point{60, 110}, Point{70, 130}});
    // The start point gives the first sample, (105 - 100, 55 - 50) = (5, 5), without using up a
    // script point.
    LiveInput input(host, Point{55, 105}, tablet);
    EXPECT_TRUE(input.IsTimed());
    InputSample s;
    double time = 0;
    ASSERT_TRUE(input.GetFirstSample(&s, &time));
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 5);
    EXPECT_EQ(host.pressureReads, tablet ? 2 : 0) << "one read drains the queue first";
    EXPECT_FLOAT_EQ(s.pressure, tablet ? 0.2f : 1.0f);
    EXPECT_EQ(s.tilt, 0.0f) << "no tablet tilt";
    std::vector<bool> moved;
    bool m = false, down = true;
    // The call that answers false still fills in a sample and its flag, so both are taken before
    // the loop ends. Three script points therefore give three flags.
    while (down) {
      down = input.GetNextSample(&s, &m, &time);
      moved.push_back(m);
    }
    EXPECT_EQ(moved, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s.x, 30);
    EXPECT_EQ(s.y, 20);
  }
}

// A fast movement let go: the button is found up after the pointer was read at x 30, but it went
// up at x 90. The last sample, and the stroke the engine paints from the input, end there; with
// Shift the release point keeps to the stroke's line.
TEST(LiveInput, TheLastSampleIsWhereTheButtonWentUp) {
  struct Case {
    const char* name;
    bool shift;
    Point release;  // (v, h)
    float x, y;
  };
  // Both strokes start at image (5, 10) and move horizontally. The second release maps to (90,
  // 25), but Shift holds y at the stroke's 10.
  const Case cases[] = {
      {"free", false, Point{70, 190}, 90, 20},
      {"along the line", true, Point{75, 190}, 90, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHost host({Point{60, 110}, Point{60, 120}, Point{60, 130}});
    host.shift = c.shift;
    host.release = c.release;
    LiveInput input(host, Point{60, 105}, false);
    InputSample s;
    double time = 0;
    bool moved = false;
    ASSERT_TRUE(input.GetFirstSample(&s, &time));
    // The body is empty because s keeps the sample of the call that ended the loop.
    while (input.GetNextSample(&s, &moved, &time)) {
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
  }

  ASSERT_EQ(FXEngineStartup(), 0);
  ASSERT_EQ(FXEngineSetCanvasSize(120, 40), 0);
  // In the image the pointer runs along y 20 from x 5 through 10, 20 and 30. The read at 30 finds
  // the button up, so 90 takes its place and 30 is never recorded.
  ScriptHost host({Point{70, 110}, Point{70, 120}, Point{70, 130}});
  host.release = Point{70, 190};
  LiveInput input(host, Point{70, 105}, false);
  // Finish copies the stroke's rectangle, so it can still be checked after the engine is shut
  // down.
  struct Hooks {
    std::vector<float> recorded;
    FXRect stroke;
    void Record(const FXInputPoint& p, double) { recorded.push_back(p.x); }
    void Update() { FXEngineResetUpdateRect(); }
    void Finish(const FXRect& r) { stroke = r; }
  } hooks;
  DriveFXEngineStroke(input, hooks);
  FXEngineShutdown();
  EXPECT_EQ(hooks.recorded, (std::vector<float>{5, 10, 20, 90}));
  EXPECT_GT(hooks.stroke.right, 90) << "the stroke stopped short of the release";
  EXPECT_LE(hooks.stroke.left, 5);
}

// An ended recording or path has no point to give: its end answers not moved.
TEST(StrokeInputs, AnEndedRecordingOrPathAnswersNotMoved) {
  const std::vector<RecordedPoint> points = {At(1, 2, 255), At(4, 2, 255)};
  RecordedInput recorded(points, 2, nullptr, nullptr);
  StrokeInput path({{0, 0}, {10, 0}}, false);
  for (InputEmulator* input : std::vector<InputEmulator*>{&recorded, &path}) {
    ReadAll(*input);
    InputSample s;
    // Set to true beforehand so that the check fails if the input leaves the flag untouched.
    bool moved = true;
    double time = 0;
    EXPECT_FALSE(input->GetNextSample(&s, &moved, &time));
    EXPECT_FALSE(moved);
  }
}

// With Shift the first move picks the stroke's line (here horizontal) and the pointer then only
// slides along it; each stroke decides afresh.
TEST(LiveInput, ShiftHoldsTheStrokeToTheLineItsFirstMoveTakes) {
  // From (5, 5) the first move reaches (15, 7): 10 across against 2 down, so the line is
  // horizontal and y stays 5. The later points, (30, 14) and (-10, -10), keep just their x.
  ScriptHost host({Point{57, 115}, Point{64, 130}, Point{40, 90}});
  host.shift = true;
  LiveInput input(host, Point{55, 105}, false);
  InputSample s;
  double time = 0;
  bool moved = false;
  ASSERT_TRUE(input.GetFirstSample(&s, &time));
  std::vector<std::pair<float, float>> got;
  while (input.GetNextSample(&s, &moved, &time)) got.emplace_back(s.x, s.y);
  // Adds the sample of the call that answered false, the release at x -10.
  got.emplace_back(s.x, s.y);
  EXPECT_EQ(got, (std::vector<std::pair<float, float>>{{15, 5}, {30, 5}, {-10, 5}}));
}

}  // namespace
