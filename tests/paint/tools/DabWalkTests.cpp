/*
 * Walks a brush tip between points and checks where its dabs land, how large and opaque they are,
 * and when a resting pointer lays one. Settings from Tip and a RecordingHost go into a DabWalk;
 * PlaceFirst lays the opening dab, PlaceTo walks on from there, and the walk calls back into
 * LayDab, which stores what it is given for the test to read. The host also supplies the clock, so
 * a timed dab depends on the test setting ticks before it calls PlaceTo.
 */
#include "paint/tools/DabWalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Dab {
  double x, y;
  float opacity;
  double scale;   // the matrix's x scale
  double tx, ty;  // its translation: where the tip's top left lands
};

// Records the dabs; the clock advances only when a test moves it.
class RecordingHost : public DabWalkHost {
 public:
  Rect LayDab(const WalkDab& d) override {
    // The third component of each matrix row is the translation, so tx and ty come from the z of
    // rows 0 and 1. The order must match the fields of Dab.
    dabs.push_back({d.x, d.y, d.opacity, d.matrix[0].x, d.matrix[0].z, d.matrix[1].z});
    // Nothing is painted, so the area handed back is empty.
    return Rect{0, 0, 0, 0};
  }
  UInt32 Ticks() override { return ticks; }
  std::vector<Dab> dabs;
  UInt32 ticks = 0;
};

// A square tip; settings not named here keep their defaults until a test changes them.
DabWalkSettings Tip(SInt32 width, SInt32 spacing) {
  DabWalkSettings s;
  s.tipWidth = s.tipHeight = width;
  s.dabSpacing = spacing;
  return s;
}

struct Point2 {
  double x, y;
};

TEST(DabWalk, LaysDabsWhereTheWalkLeavesTheSpacingSquare) {
  struct Case {
    const char* what;
    SInt32 spacing;
    Point2 from, to;
    std::vector<Point2> dabs;  // after the first, which is at `from`
    // Kept apart from the last dab because the walk can go on past it: with spacing 10 to x = 40
    // the last dab is at 33, but the walk ends at 40.
    Point2 walkEnd;
  } cases[] = {
      {"a short walk overshoots to whole steps",
       0,
       {0, 0},
       {3.4, 0},
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}},
       {4, 0}},
      {"spacing 1 dabs every step too", 1, {0, 0}, {0, -3}, {{0, -1}, {0, -2}, {0, -3}}, {0, -3}},
      {"spacing 10 along an axis", 10, {0, 0}, {40, 0}, {{11, 0}, {22, 0}, {33, 0}}, {40, 0}},
      {"spacing 10 along a diagonal",
       10,
       {0, 0},
       {-40, 40},
       {{-11, 11}, {-22, 22}, {-33, 33}},
       {-40, 40}},
      {"a tie makes y the major axis",
       0,
       {0, 0},
       {5, 5},
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
       {5, 5}},
      {"the minor axis steps by its share",
       0,
       {0, 0},
       {4, 2},
       {{1, 0.5}, {2, 1}, {3, 1.5}, {4, 2}},
       {4, 2}},
      {"no motion lays nothing", 0, {7, 7}, {7, 7}, {}, {7, 7}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    DabWalk walk(Tip(10, c.spacing), host);
    walk.PlaceFirst(c.from.x, c.from.y, 1);
    walk.PlaceTo(c.to.x, c.to.y, 1);
    // One more than the row lists, for the dab of PlaceFirst. It must stop the test on a mismatch,
    // since the loop below indexes by the row's count.
    ASSERT_EQ(host.dabs.size(), c.dabs.size() + 1) << c.what;
    EXPECT_EQ(host.dabs[0].x, c.from.x) << c.what;
    for (size_t i = 0; i < c.dabs.size(); ++i) {
      EXPECT_DOUBLE_EQ(host.dabs[i + 1].x, c.dabs[i].x) << c.what << " dab " << i;
      EXPECT_DOUBLE_EQ(host.dabs[i + 1].y, c.dabs[i].y) << c.what << " dab " << i;
    }
    EXPECT_FLOAT_EQ(walk.WalkX(), float(c.walkEnd.x)) << c.what;
    EXPECT_FLOAT_EQ(walk.WalkY(), float(c.walkEnd.y)) << c.what;
  }
}

TEST(DabWalk, TheNextWalkStartsWhereTheLastEndedAndKeepsTheSpacing) {
  RecordingHost host;
  DabWalk walk(Tip(10, 10), host);
  walk.PlaceFirst(0, 0, 1);
  // Split in three walks, the dabs fall where one walk of 0 to 40 puts them.
  walk.PlaceTo(3.4, 0, 1);  // ends at 4
  // From 4 it takes 11 steps to 15 and dabs at 11, the first step more than 10 from the dab at 0.
  // The spacing is measured from the last dab, not from where a walk begins.
  walk.PlaceTo(15, 0, 1);
  walk.PlaceTo(40, 0, 1);
  std::vector<double> xs;
  for (const Dab& d : host.dabs) xs.push_back(d.x);
  EXPECT_EQ(xs, (std::vector<double>{0, 11, 22, 33}));
  EXPECT_FLOAT_EQ(walk.LastDabX(), 33);
}

TEST(DabWalk, TheMatrixCentresTheTipOnTheDab) {
  struct Case {
    bool pencil;
    SInt32 width;
    Point2 first, second;
    // In the second row 10.6 + 0.5 truncates to 11, and the walk goes on from that 11: one step
    // gives 12, where a step from 10.6 would give 11.6 and truncate to 11.
    double firstTx, secondTx;  // the tip's left edge in the frame
  } cases[] = {
      // A 9-pixel tip: half 4.5.
      {false, 9, {10.25, 3}, {12.25, 3}, 10.25 - 4.5, 11.25 - 4.5},
      // The pencil's first dab lands on trunc(x + 0.5), its walk dabs on trunc(x).
      {true, 9, {10.6, 3}, {14.2, 3}, 11 - 4.5, 12 - 4.5},
      // The pencil drops halves below a pixel: a 1-pixel tip lands on its pixel.
      {true, 1, {2.4, 3}, {4, 3}, 2, 3},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    DabWalkSettings s = Tip(c.width, 0);
    s.pencil = c.pencil;
    DabWalk walk(s, host);
    walk.PlaceFirst(c.first.x, c.first.y, 1);
    walk.PlaceTo(c.second.x, c.second.y, 1);
    // The second point may lie several steps away, so more dabs can follow; only the first two are
    // compared.
    ASSERT_GE(host.dabs.size(), 2u);
    EXPECT_DOUBLE_EQ(host.dabs[0].tx, c.firstTx) << c.width << (c.pencil ? " pencil" : "");
    EXPECT_DOUBLE_EQ(host.dabs[1].tx, c.secondTx) << c.width << (c.pencil ? " pencil" : "");
  }
}

TEST(DabWalk, PressureScalesSizeSpacingAndOpacity) {
  struct Case {
    const char* what;
    SInt32 width;
    bool size, opacity;
    SInt32 pressure;
    double scale;
    SInt32 spacing;
    float opacityOut;
  } cases[] = {
      {"a fifth of full pressure is a fifth of the tip", 20, true, false, 51, 0.2, 2, 0.8f},
      {"a tip below 2 pixels is never scaled", 1, true, false, 51, 1.0, 0, 0.8f},
      {"pressure 0 counts as 1", 20, true, false, 0, 1.0 / 255, 0, 0.8f},
      {"opacity follows the pressure", 20, false, true, 51, 1.0, 3, 0.16f},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    // The spacing of 3 holds only while pressure leaves the size alone. Otherwise it is the
    // fraction of the tip's current width, cut to a whole number: 20 * 0.2 * 0.5 = 2, and 1 * 0.5
    // gives 0 for the unscaled tip.
    DabWalkSettings s = Tip(c.width, 3);
    s.spacingFraction = 0.5f;
    s.maxPressure = 255;
    s.pressureDrivesSize = c.size;
    s.pressureDrivesOpacity = c.opacity;
    s.baseOpacity = 0.8f;
    DabWalk walk(s, host);
    walk.PlaceFirst(50, 50, c.pressure);
    ASSERT_EQ(host.dabs.size(), 1u);
    EXPECT_NEAR(host.dabs[0].scale, c.scale, 1e-6) << c.what;
    EXPECT_EQ(walk.DabSpacing(), c.spacing) << c.what;
    EXPECT_FLOAT_EQ(host.dabs[0].opacity, c.opacityOut) << c.what;
  }
}

TEST(DabWalk, PressureIsInterpolatedAlongTheWalk) {
  RecordingHost host;
  DabWalkSettings s = Tip(4, 0);
  s.maxPressure = 255;
  s.pressureDrivesOpacity = true;
  DabWalk walk(s, host);
  walk.PlaceFirst(0, 0, 255);
  walk.PlaceTo(0, 4, 55);  // 50 less per step
  // The first dab plus four steps of one pixel; (255 - 55) / 4 = 50 is the drop at each.
  ASSERT_EQ(host.dabs.size(), 5u);
  const float expected[] = {1.0f, 205 / 255.0f, 155 / 255.0f, 105 / 255.0f, 55 / 255.0f};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(host.dabs[i].opacity, expected[i], 1e-6) << i;
  EXPECT_DOUBLE_EQ(walk.PreviousPressure(), 55);
}

TEST(DabWalk, TheAirbrushDabsByTimeWhileThePointerRests) {
  RecordingHost host;
  // Spacing 20 is wider than the pointer's motion, which is none, so only the clock can bring a
  // dab.
  DabWalkSettings s = Tip(10, 20);
  s.dabsWhileStill = true;
  DabWalk walk(s, host);
  walk.PlaceFirst(5, 5, 1);
  EXPECT_EQ(walk.NextTimedDab(), 12u);
  host.ticks = 11;
  walk.PlaceTo(5, 5, 1);  // inside the square, before its time: no dab
  EXPECT_EQ(host.dabs.size(), 1u);
  host.ticks = 12;
  walk.PlaceTo(5, 5, 1);
  ASSERT_EQ(host.dabs.size(), 2u);
  EXPECT_DOUBLE_EQ(host.dabs[1].x, 5);
  // The wait is 12 ticks after the first dab but 6 after this one: 12 + 6 = 18.
  EXPECT_EQ(walk.NextTimedDab(), 18u);
  // Any other tool at rest lays nothing, whatever the time.
  RecordingHost still;
  // Spacing 0 would dab at every step, so the missing dab comes from the lack of motion and not
  // from the spacing.
  DabWalk brush(Tip(10, 0), still);
  brush.PlaceFirst(5, 5, 1);
  still.ticks = 100;
  brush.PlaceTo(5, 5, 1);
  EXPECT_EQ(still.dabs.size(), 1u);
}

}  // namespace
