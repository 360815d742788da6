#include <gtest/gtest.h>

#include <deque>

#include "platform/classlib/LException.h"
#include "roto/TracePoints.h"

namespace {

CurveClass Curve(SInt32 type, std::initializer_list<std::pair<float, float>> points, bool closed) {
  CurveClass c;
  c.SetSplineType(type);
  for (auto [x, y] : points) c.AddPoint(0, x, y);
  c.SetClosed(closed);
  return c;
}

TEST(TracePointsTest, StraightSegmentWithRetractedHandlesGivesFivePoints) {
  std::deque<TracePoint> out;
  TraceSegment({0, 0}, {0, 0}, {8, 0}, {8, 0}, 0.25f, out);
  ASSERT_EQ(out.size(), 5u);
  // Retracted handles bunch the points toward the ends: t = 1/4, 1/2, 3/4.
  EXPECT_FLOAT_EQ(out[1].x, 8 * (3 * 0.25f * 0.25f * 0.75f + 0.25f * 0.25f * 0.25f));
  EXPECT_FLOAT_EQ(out[2].x, 4);
  EXPECT_FLOAT_EQ(out[4].x, 8);
}

TEST(TracePointsTest, CurvesAndTheirEnds) {
  std::deque<TracePoint> out;
  TraceCurvePoints(Curve(kSplineBezier, {{3, 3}}, false), 0, 0.25f, out, 0.5f);
  EXPECT_TRUE(out.empty());
  // Two curves into one list: the second starts where the first ended, without a repeat.
  TraceCurvePoints(Curve(kSplineBezier, {{0, 0}, {8, 0}}, false), 0, 0.25f, out, 0.5f);
  TraceCurvePoints(Curve(kSplineBezier, {{8, 0}, {8, 8}}, false), 0, 0.25f, out, 0.5f);
  EXPECT_EQ(out.size(), 9u);
  // An open B-spline reaches its first and last points.
  out.clear();
  TraceCurvePoints(Curve(kSplineBSpline, {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, false), 0, 0.25f,
                   out, 0.5f);
  ASSERT_FALSE(out.empty());
  EXPECT_FLOAT_EQ(out.front().x, 0);
  EXPECT_FLOAT_EQ(out.front().y, 0);
  EXPECT_FLOAT_EQ(out.back().x, 0);
  EXPECT_FLOAT_EQ(out.back().y, 20);
  // A closed one of two points takes point 1 as its first window's fourth.
  out.clear();
  TraceCurvePoints(Curve(kSplineBSpline, {{0, 0}, {10, 0}}, true), 0, 0.25f, out, 0.5f);
  EXPECT_FALSE(out.empty());
  CurveClass bad = Curve(kSplineBezier, {{0, 0}, {10, 0}}, false);
  bad.SetSplineType(9);
  EXPECT_THROW(TraceCurvePoints(bad, 0, 0.25f, out, 0.5f), LException);
}

TEST(TracePointsTest, UnitWeightsAreTheUniformBSpline) {
  CurvePoint p[4] = {CurvePoint::At(0, 0), CurvePoint::At(6, 0), CurvePoint::At(12, 6),
                     CurvePoint::At(18, 6)};
  CurvePoint a, b;
  WeightedCornersF(p[0], p[1], p[2], p[3], a, b);
  // (X0 + 4 X1 + X2) / 6 and the thirds of the middle edge.
  EXPECT_FLOAT_EQ(a.anchor.x, 6.0f);
  EXPECT_FLOAT_EQ(a.anchor.y, 1.0f);
  EXPECT_FLOAT_EQ(a.outHandle.x, 8.0f);
  EXPECT_FLOAT_EQ(b.inHandle.x, 10.0f);
  EXPECT_FLOAT_EQ(b.anchor.y, 5.0f);
}

}  // namespace
