/*
 * Exercises the freehand stroke fitter, both whole and in its separate steps. A stroke of integer
 * points, v before h, goes through FitFreehandStroke into a FitOutputList, where each cubic
 * segment takes four consecutive points. The tests then check the segment count, the joins and the
 * distance from the stroke. Smoothing, the least-squares step and the list's limit are called
 * directly, with inputs small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "roto/CurveFitting.h"

namespace {

// Samples each cubic at 401 parameters and keeps the nearest sample, so the result can only
// overstate the true distance. With no complete segment it stays at 1e300, which fails the
// caller's tolerance check.
double DistanceToChain(const FitOutputList& fit, const Vec2& p) {
  double best = 1e300;
  for (SInt32 g = 0; g + 3 < fit.count; g += 4)
    for (int i = 0; i <= 400; ++i) {
      const Vec2 q = EvaluateBezier(3, fit.points + g, i / 400.0);
      best = std::min(best, std::hypot(q.x - p.x, q.y - p.y));
    }
  return best;
}

TEST(CurveFittingTest, ClickWithoutMovementIsOneCoincidentSegment) {
  FitOutputList fit;
  FitFreehandStroke({Point{7, 5}}, fit);  // v = 7, h = 5
  ASSERT_EQ(fit.count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fit.points[i].x, 5.0);
    EXPECT_EQ(fit.points[i].y, 7.0);
  }
  // The curve already holds the stroke's starting point, so appending one segment adds only its
  // end: two points, not three.
  CurveClass curve;
  curve.AddPoint(0, 5, 7);
  AppendFittedSegments(curve, 0, fit);
  ASSERT_EQ(curve.GetKeys()[0].points->size(), 2u);
  EXPECT_EQ((*curve.GetKeys()[0].points)[1].anchor.x, 5.0f);
}

TEST(CurveFittingTest, StraightStrokeIsOneSegment) {
  std::vector<Point> stroke;
  for (SInt16 i = 0; i <= 120; ++i) stroke.push_back(Point{SInt16(10 + i), SInt16(i)});
  FitOutputList fit;
  FitFreehandStroke(stroke, fit);
  EXPECT_EQ(fit.count, 4);
}

TEST(CurveFittingTest, CurvedStrokeStaysWithinTheTolerance) {
  std::vector<Point> stroke;
  for (int i = 0; i <= 300; ++i) {
    const double a = i * 3.14159265 / 300;
    stroke.push_back(Point{SInt16(std::lround(100 - 60 * std::sin(a))),
                           SInt16(std::lround(100 + 60 * std::cos(a)))});
  }
  FitOutputList fit;
  FitFreehandStroke(stroke, fit);
  ASSERT_GE(fit.count, 8);  // a half circle needs more than one cubic
  // Starts at the second segment: g - 1 is the previous segment's end and g - 2 its last handle.
  for (SInt32 g = 4; g + 3 < fit.count; g += 4) {
    // The chain is continuous, and smooth where it was split.
    EXPECT_EQ(fit.points[g].x, fit.points[g - 1].x);
    const Vec2 in{fit.points[g].x - fit.points[g - 2].x, fit.points[g].y - fit.points[g - 2].y};
    const Vec2 out{fit.points[g + 1].x - fit.points[g].x, fit.points[g + 1].y - fit.points[g].y};
    // The cross product is zero when both handles lie on one line through the join. The tolerance
    // grows with the squared handle lengths because the product does too.
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0.0, 1e-6 * (1 + Vec2Dot(in, in) + Vec2Dot(out, out)));
  }
  for (const Vec2& p : PrepareFreehandStroke(stroke)) EXPECT_LT(DistanceToChain(fit, p), 1.5);
}

// The tangents point away from the chord, so a least-squares fit would need negative handle
// lengths. The fallback uses a third of the 30-pixel chord along each tangent: 0 - 10 = -10 and 30
// + 10 = 40.
TEST(CurveFittingTest, NegativeHandlesFallBackToAThirdOfTheChord) {
  std::vector<Vec2> s;
  std::vector<double> u;
  for (int i = 0; i <= 30; ++i) {
    s.push_back({double(i), 0.0});
    u.push_back(i / 30.0);
  }
  Vec2 c[4];
  LeastSquaresBezier(s, 0, 30, u, {-1, 0}, {1, 0}, c);
  EXPECT_DOUBLE_EQ(c[1].x, -10.0);
  EXPECT_DOUBLE_EQ(c[2].x, 40.0);
}

// The count stops at 999, with slots 0 to 998 keeping the first values. Each later append
// overwrites slot 999, so it ends with the last value, 1004.
TEST(CurveFittingTest, OutputListKeepsItsLastSlot) {
  FitOutputList fit;
  for (int i = 0; i < 1005; ++i) fit.Append({double(i), 0});
  EXPECT_EQ(fit.count, 999);
  EXPECT_EQ(fit.points[998].x, 998.0);
  EXPECT_EQ(fit.points[999].x, 1004.0);
}

// Here x is 0, 1, 2, 9, 12. Smoothing gives (0 + 1 + 2) / 3 = 1, (1 + 2 + 9) / 3 = 4 and (4 + 9 +
// 12) / 3 = 25 / 3; the 1 is then dropped for being too near 0.
TEST(CurveFittingTest, SmoothingAndThinning) {
  // Each point but the ends becomes the mean of its smoothed predecessor, itself and its
  // successor; then points within 2 pixels of the last kept one are dropped.
  const std::vector<Vec2> kept = PrepareFreehandStroke(
      {Point{0, 0}, Point{0, 1}, Point{0, 2}, Point{0, 9}, Point{0, 12}});  // v, h
  ASSERT_EQ(kept.size(), 4u);                                               // 0, (1), 4, 8 1/3, 12
  EXPECT_EQ(kept[0].x, 0.0);
  EXPECT_NEAR(kept[1].x, 4.0, 1e-5);
  EXPECT_NEAR(kept[2].x, 25.0 / 3, 1e-5);
  EXPECT_EQ(kept[3].x, 12.0);
}

}  // namespace
