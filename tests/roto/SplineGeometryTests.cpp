/*
 * Checks the geometry behind drawing and picking splines: Bezier weights, hit tests, splitting,
 * handle alignment and small vector helpers. The expected values are simple enough to work out by
 * hand. Hit tests report through an index and a parameter t, and the index names the point at
 * which the hit segment ends, counted from 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/classlib/LException.h"
#include "roto/SplineGeometry.h"

namespace {

TEST(SplineGeometryTest, TableNeedsThirtyTwoSamples) {
  const float *b0, *b1, *b2, *b3;
  EXPECT_THROW(BezierTable32::Build(16, b0, b1, b2, b3), LException);
  BezierTable32::Build(32, b0, b1, b2, b3);
  EXPECT_EQ(b0[0], 1.0f);
  EXPECT_EQ(b3[0], 0.0f);
  // The last of the 32 samples is t = 1, so neighbouring samples are 1/31 apart.
  EXPECT_NEAR(b3[31], 1.0f, 1e-5);
  // The four weights must sum to 1 at each sample, or a curve would drift away from its points.
  for (int i = 0; i < 32; ++i) EXPECT_NEAR(b0[i] + b1[i] + b2[i] + b3[i], 1.0f, 1e-5) << i;
}

TEST(SplineGeometryTest, PointsNearAStraightSegment) {
  const CurvePoint p = CurvePoint::At(0, 0);
  // 62 pixels long, handles at the thirds: samples every 2 pixels, t proportional to x.
  CurvePoint q = CurvePoint::At(62, 0);
  CurvePoint pp = p;
  // With the handles at the thirds x is exactly 62t, which lets t be checked against x / 62.
  pp.outHandle = {62.0f / 3, 0};
  q.inHandle = {124.0f / 3, 0};
  struct Row {
    float x, y;
    bool hit;
  };
  // Tolerance 1: the test accepts points within twice that, strictly.
  const Row rows[] = {{10.3f, 0, true}, {20, 1.9f, true}, {20, -1.99f, true}, {20, 2.0f, false},
                      {-1.9f, 0, true}, {64, 0, false},   {15, 5, false}};
  for (const Row& r : rows) {
    float t = -1;
    EXPECT_EQ(BezierSegmentHitTest(pp, q, 1.0f, t, {r.x, r.y}), r.hit) << r.x << "," << r.y;
    if (r.hit && r.y == 0 && r.x > 0) {
      // t is allowed to be off by one sample step: at x = 10.3 the exact value is about 0.166.
      EXPECT_NEAR(t, r.x / 62.0f, 1.0f / 31) << r.x;
    }
  }
}

TEST(SplineGeometryTest, ClosingSegmentReportsIndexOne) {
  CurvePointList square{CurvePoint::At(0, 0), CurvePoint::At(20, 0), CurvePoint::At(20, 20),
                        CurvePoint::At(0, 20)};
  SInt32 index = 0;
  float t = 0;
  const CurveFloatPoint onClosing{0, 10};
  EXPECT_FALSE(SplineHitTest(square, onClosing, 1.0f, index, t, false));
  ASSERT_TRUE(SplineHitTest(square, onClosing, 1.0f, index, t, true));
  // The closing segment ends at the first point, hence 1. The edge from (20, 0) to (20, 20) ends
  // at the third point, hence 3 below.
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(SplineHitTest(square, {20, 10}, 1.0f, index, t, false));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(SplineHitTest({}, onClosing, 1.0f, index, t, true));
  // One point: an open path has no segment, a closed one runs from the point to itself.
  const CurvePointList one{CurvePoint::At(5, 5)};
  EXPECT_FALSE(SplineHitTest(one, {5, 5}, 1.0f, index, t, false));
  EXPECT_TRUE(SplineHitTest(one, {5, 5}, 1.0f, index, t, true));
  EXPECT_FALSE(BSplineHitTest(one, {5, 5}, 1.0f, index, t, true));
}

TEST(SplineGeometryTest, BSplineWeights) {
  CurvePointList square{CurvePoint::At(0, 0), CurvePoint::At(30, 0), CurvePoint::At(30, 30),
                        CurvePoint::At(0, 30)};
  SInt32 index = 0;
  float t = 0;
  // Weight 0 everywhere: the polygon through the points, corners included.
  for (CurvePoint& p : square) p.weight = 0;
  EXPECT_TRUE(BSplineHitTest(square, {30, 0}, 0.5f, index, t, true));
  EXPECT_TRUE(BSplineHitTest(square, {30, 15}, 0.5f, index, t, true));
  // Weight 1: the uniform B-spline, which starts its span at (X0 + 4 X1 + X2) / 6.
  for (CurvePoint& p : square) p.weight = 1;
  CurveFloatPoint c[4];
  // Here X0 = (0, 30), X1 = (0, 0) and X2 = (30, 0), so the span starts at (30 / 6, 30 / 6) = (5,
  // 5).
  BSplineSpanToBezier(square[3], square[0], square[1], square[2], c);
  EXPECT_NEAR(c[0].x, 5.0f, 1e-5);
  EXPECT_NEAR(c[0].y, 5.0f, 1e-5);
  // At weight 1 the curve passes the corner at (25, 5), about 7 away and far outside the
  // tolerance.
  EXPECT_FALSE(BSplineHitTest(square, {30, 0}, 0.5f, index, t, true));
  // The middle of the right span: (X0 + 23 X1 + 23 X2 + X3) / 48.
  EXPECT_TRUE(BSplineHitTest(square, {28.75f, 15}, 0.25f, index, t, true));
  // On the right span x is (23 x 30 + 23 x 30) / 48 = 28.75. The span ends at the third point.
  EXPECT_EQ(index, 3);
}

TEST(SplineGeometryTest, SplitAtZeroCollapsesTheFirstHandle) {
  CurvePoint p = CurvePoint::At(0, 0), q = CurvePoint::At(9, 0), n{};
  p.outHandle = {3, 3};
  q.inHandle = {6, 3};
  // At t = 0 the new point lands on p and takes over its old out handle (3, 3), while p's own out
  // handle retracts onto its anchor.
  SplitBezierSegment(p, q, n, 0.0f);
  EXPECT_EQ(n.anchor.x, 0.0f);
  EXPECT_EQ(n.inHandle.x, 0.0f);
  EXPECT_EQ(n.outHandle.x, 3.0f);
  EXPECT_EQ(n.outHandle.y, 3.0f);
  EXPECT_EQ(p.outHandle.x, 0.0f);
  EXPECT_EQ(p.outHandle.y, 0.0f);
  CurvePoint a = CurvePoint::At(0, 0), b = CurvePoint::At(9, 0);
  a.outHandle = {3, 0};
  b.inHandle = {6, 0};
  // Half-way x is (0 + 3 x 3 + 3 x 6 + 9) / 8 = 4.5.
  SplitBezierSegment(a, b, n, 0.5f);
  EXPECT_EQ(n.anchor.x, 4.5f);
}

TEST(SplineGeometryTest, HandleAlignments) {
  CurvePoint p = CurvePoint::At(10, 10);
  p.inHandle = {10, 13};   // length 3
  p.outHandle = {14, 10};  // toward +x
  // The out handle is kept and the in handle swings opposite to it with its own length 3, to (7,
  // 10).
  AlignOppositeHandle(p, true);
  EXPECT_NEAR(p.inHandle.x, 7.0f, 1e-5);
  EXPECT_NEAR(p.inHandle.y, 10.0f, 1e-5);
  // Mirroring copies the length as well: the out handle shrinks from 4 to 3 and ends at (13, 10).
  MirrorHandle(p, false);
  EXPECT_EQ(p.outHandle.x, 13.0f);
  EXPECT_EQ(p.outHandle.y, 10.0f);
}

TEST(SplineGeometryTest, HandlePointsTruncate) {
  CurvePointList p{CurvePoint::At(0, 0)};
  p[0].inHandle = {-2.7f, 3.9f};
  p[0].outHandle = {5.5f, -0.5f};
  Point in{99, 99}, out{99, 99};
  // An empty list leaves both outputs as they were.
  GetHandlePoints({}, 1, in, out);
  EXPECT_EQ(in.h, 99);
  GetHandlePoints(p, 1, in, out);
  // Conversion cuts toward zero and does not round down: -2.7 gives -2, and -0.5 gives 0.
  EXPECT_EQ(in.h, -2);
  EXPECT_EQ(in.v, 3);
  EXPECT_EQ(out.h, 5);
  EXPECT_EQ(out.v, 0);
}

TEST(SplineGeometryTest, VectorsLeaveZeroAlone) {
  Vec2 z{0, 0};
  // A zero vector has no direction, so normalizing and scaling must leave it at zero and not
  // divide by its length.
  Vec2Normalize(z);
  Vec2ScaleTo(z, 5);
  EXPECT_EQ(z.x, 0.0);
  Vec2 v{3, 4};
  // (3, 4) has length 5, so it doubles to (6, 8); negated, its dot product with (1, 1) is -14.
  Vec2ScaleTo(v, 10);
  EXPECT_DOUBLE_EQ(v.x, 6);
  EXPECT_DOUBLE_EQ(Vec2Distance(v, {0, 0}), 10);
  Vec2Negate(v);
  EXPECT_DOUBLE_EQ(Vec2Dot(v, {1, 1}), -14);
}

}  // namespace
