// The curve of the lookup-table dialog's curve mode: its evaluation for one to many points, the
// snap tolerance of adding, the moves past neighbours, and the master table it fills.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imageops/adjust/LookupTables.h"
#include "imageops/adjust/Spline.h"

namespace {

struct P {
  SInt32 x, y;
};

Spline Through(const std::vector<P>& points, SInt32 tolerance = 4) {
  Spline s;
  for (const P& p : points) s.AddPoint(p.x, p.y);
  s.SetTolerance(tolerance);
  return s;
}

std::vector<P> PointsOf(const Spline& s) {
  std::vector<P> out;
  for (SInt16 i = 1; i <= s.CountPoints(); ++i) {
    P p{};
    s.GetPoint(i, p.x, p.y);
    out.push_back(p);
  }
  return out;
}

bool operator==(const P& a, const P& b) { return a.x == b.x && a.y == b.y; }

TEST(Spline, EvaluatesAConstantALineAParabolaAndACubic) {
  const struct {
    const char* name;
    std::vector<P> points;
    std::vector<P> values;  // (x, Evaluate(x))
  } cases[] = {
      {"none", {}, {{0, 0}, {77, 0}}},
      {"one point", {{40, 90}}, {{0, 90}, {40, 90}, {255, 90}}},
      {"the diagonal", {{0, 0}, {255, 255}}, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
      // Integer steps, truncated toward zero: 100 x 7 / 255 = 2.7.
      {"a line", {{0, 0}, {255, 100}}, {{7, 2}, {128, 50}, {255, 100}}},
      {"a falling line", {{0, 255}, {255, 0}}, {{1, 254}, {128, 127}}},
      {"held outside", {{50, 20}, {200, 220}}, {{0, 20}, {49, 20}, {201, 220}, {255, 220}}},
      {"a parabola",
       {{0, 0}, {128, 200}, {255, 255}},
       // The first bracket truncated before u² scales it: 1 at x = 1 where the curve is 2.125.
       {{0, 0}, {1, 1}, {3, 5}, {64, 118}, {128, 200}, {254, 255}, {255, 255}}},
      {"a cubic through four",
       {{0, 0}, {64, 100}, {192, 100}, {255, 255}},
       {{0, 0}, {64, 100}, {192, 100}, {255, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Spline s = Through(c.points);
    for (const P& v : c.values) EXPECT_EQ(s.Evaluate(v.x), v.y) << "at " << v.x;
  }
  // The parabola's slopes are its derivatives at the points: 2 a x + b.
  const Spline parabola = Through({{0, 0}, {128, 200}, {255, 255}});
  const double a = (255.0 / 255 - 200.0 / 128) / 127, b = 200.0 / 128 - a * 128;
  EXPECT_NEAR(parabola.GetSlope(1), b, 1e-12);
  EXPECT_NEAR(parabola.GetSlope(3), 2 * a * 255 + b, 1e-12);
  for (int x = 0; x <= 255; ++x) EXPECT_NEAR(parabola.EvaluateReal(x), a * x * x + b * x, 1e-9);
  // The natural cubic: the Hermite pieces meet with equal second derivatives and the ends have
  // none. Piece (a, b) of width h: p''(a) = (6 d - 4 ma - 2 mb) / h, p''(b) = (-6 d + 2 ma + 4 mb)
  // / h, d the chord's slope.
  const std::vector<P> knots = {{0, 0}, {64, 100}, {192, 100}, {255, 255}};
  const Spline cubic = Through(knots);
  std::vector<double> left, right;  // p'' at each piece's start and end
  for (SInt16 k = 1; k < 4; ++k) {
    const double h = knots[size_t(k)].x - knots[size_t(k - 1)].x;
    const double d = (knots[size_t(k)].y - knots[size_t(k - 1)].y) / h;
    const double ma = cubic.GetSlope(k), mb = cubic.GetSlope(SInt16(k + 1));
    left.push_back((6 * d - 4 * ma - 2 * mb) / h);
    right.push_back((-6 * d + 2 * ma + 4 * mb) / h);
  }
  EXPECT_NEAR(left[0], 0.0, 1e-9);
  EXPECT_NEAR(right[2], 0.0, 1e-9);
  EXPECT_NEAR(right[0], left[1], 1e-9);
  EXPECT_NEAR(right[1], left[2], 1e-9);
}

TEST(Spline, AddingSnapsToAPointWithinTheToleranceInX) {
  Spline s = Through({{0, 0}, {255, 255}});
  EXPECT_EQ(s.AddPoint(3, 90), 1) << "within 4 of x = 0: selected, not added";
  EXPECT_EQ(s.CountPoints(), 2);
  EXPECT_EQ(s.GetCurrentPoint(), 1);
  EXPECT_EQ(s.AddPoint(5, 90), 2) << "x = 5 is inserted";
  EXPECT_EQ(PointsOf(s), (std::vector<P>{{0, 0}, {5, 90}, {255, 255}}));
  SInt32 x = 7, y = 80;
  EXPECT_EQ(s.FindPoint(x, y, false), 0) << "y 10 away";
  EXPECT_EQ(x, 5) << "x snaps all the same";
  y = 93;
  EXPECT_EQ(s.FindPoint(x, y, false), 2);
  EXPECT_EQ(y, 90);
  for (SInt16 index : {0, 4}) {
    s.GetPoint(index, x, y);
    EXPECT_EQ(x, -1) << index;
    EXPECT_EQ(y, -1) << index;
  }
  // Down to none and up again.
  s.RemovePoint(0);
  s.RemovePoint(4);
  EXPECT_EQ(s.CountPoints(), 3);
  for (int i = 0; i < 3; ++i) s.RemovePoint(1);
  EXPECT_EQ(s.CountPoints(), 0);
  EXPECT_EQ(s.Evaluate(100), 0);
  EXPECT_EQ(s.AddPoint(10, 20), 1);
  EXPECT_EQ(s.Evaluate(200), 20);
}

TEST(Spline, RemovingKeepsTheCurrentPointOnItsNeighbour) {
  const struct {
    SInt16 current, removed, after;
  } cases[] = {{4, 2, 3}, {2, 2, 2}, {1, 1, 1}, {3, 3, 2}, {4, 4, 3}, {1, 3, 1}};
  for (const auto& c : cases) {
    Spline s = Through({{0, 0}, {50, 10}, {100, 20}, {150, 30}});
    SInt16 index = c.current;
    s.MovePoint(index, (c.current - 1) * 50, (c.current - 1) * 10);  // makes it current in place
    ASSERT_EQ(s.GetCurrentPoint(), c.current);
    s.RemovePoint(c.removed);
    EXPECT_EQ(s.GetCurrentPoint(), c.after) << c.current << " less " << c.removed;
  }
}

TEST(Spline, MovingPastANeighbourReordersOrIsBlocked) {
  const struct {
    SInt32 x;
    SInt16 index;
    std::vector<P> points;
  } cases[] = {
      {250, 3, {{0, 0}, {200, 200}, {250, 60}}},   // removed and added again as the third
      {202, 2, {{0, 0}, {100, 100}, {200, 200}}},  // within 4 of x = 200: nothing changes
      {198, 2, {{0, 0}, {198, 60}, {200, 200}}},   // in place
  };
  for (const auto& c : cases) {
    Spline s = Through({{0, 0}, {100, 100}, {200, 200}});
    SInt16 index = 2;
    s.MovePoint(index, c.x, 60);
    EXPECT_EQ(index, c.index) << c.x;
    EXPECT_EQ(PointsOf(s), c.points) << c.x;
  }
}

TEST(Spline, TheCurveFillsTheMasterTableHeldToTheLevels) {
  imageops::LookupTables tables;
  tables.Plot(imageops::kLookupRed, 10, 0);
  // Overshoots above 255 and below 0 between the points.
  const Spline s = Through({{0, 128}, {20, 250}, {40, 5}, {60, 250}, {80, 5}, {255, 128}});
  tables.FillMasterFromCurve(s);
  bool above = false, below = false;
  for (int i = 0; i < 256; ++i) {
    const SInt32 v = s.Evaluate(i);
    above = above || v > 255;
    below = below || v < 0;
    EXPECT_EQ(tables.Table(imageops::kLookupRGB)[i], std::clamp<SInt32>(v, 0, 255)) << i;
  }
  EXPECT_TRUE(above && below) << "the case should overshoot both ways";
  EXPECT_EQ(tables.Table(imageops::kLookupRed)[10], 255) << "the red table keeps its drawing";
}

}  // namespace
