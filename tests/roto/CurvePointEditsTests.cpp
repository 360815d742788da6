/*
 * Checks the edits CurveClass makes to its control points: inserting, deleting, hit testing,
 * selecting, moving, turning, scaling and fitting. Many tests start from Square, whose two keys
 * show whether an edit made at one frame also reached the other. Frames count from 0, but key and
 * point numbers count from 1, so At(1)[0] is point 1 of key 1. The y axis runs down the screen, so
 * a positive quarter turn takes (20, 0) to (0, -20).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/classlib/LException.h"
#include "roto/CurveClass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A square 0..20 keyed at frames 0 and 10 (the second moved 10 to the right).
struct Square {
  CurveClass c;
  explicit Square(SInt32 type = kSplineBezier, bool closed = true) {
    c.SetSplineType(type);
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}, {0.0f, 20.0f}})
      c.AddPoint(0, x, y);
    c.SetClosed(closed);
    // The key takes over the shape as it stands, so the four points must be in place first. Key 2
    // then differs from key 1 by the shift alone.
    c.AddKeyAt(10);
    for (CurvePoint& p : *c.GetKey(2)->points) {
      p.anchor.x += 10;
      // Handles are absolute positions, not offsets from the anchor. Left behind, they would bend
      // the straight sides of key 2.
      p.inHandle = p.outHandle = p.anchor;
    }
  }
  // Returns the key's own list, so writing through it edits the curve directly, without passing
  // through any CurveClass edit.
  CurvePointList& At(SInt32 key) { return *c.GetKey(key)->points; }
};

TEST(CurvePointEditsTest, InsertOnTheClosingSegment) {
  Square s;
  // Segment 1 of a closed curve runs from point 4 (0, 20) back to point 1 (0, 0), so its middle is
  // (0, 10). The new point takes index 0 in both keys, and key 2 places it from its own shifted
  // corners at (10, 10).
  s.c.InsertPoint(1, 0.5f);
  for (SInt32 key : {1, 2}) {
    ASSERT_EQ(s.At(key).size(), 5u);
    const CurvePoint& n = s.At(key)[0];
    EXPECT_FLOAT_EQ(n.anchor.x, key == 1 ? 0.0f : 10.0f);
    EXPECT_FLOAT_EQ(n.anchor.y, 10.0f);
    EXPECT_EQ(n.selected, 1);
    EXPECT_EQ(n.smooth, 1);
  }
}

TEST(CurvePointEditsTest, InsertOnAnOpenBSplineRepeatsTheEnds) {
  Square s(kSplineBSpline, false);
  s.c.InsertPoint(2, 0.5f);  // between points 1 and 2; the point before 1 is 1 itself
  const CurvePointList& p = s.At(1);
  ASSERT_EQ(p.size(), 5u);
  // Weights 1: a = d = e = f = 1/3. x1 stays (0, 0) (its neighbour is itself).
  EXPECT_FLOAT_EQ(p[0].anchor.x, 0.0f);
  EXPECT_FLOAT_EQ(p[1].anchor.x, 10.0f);
  EXPECT_FLOAT_EQ(p[1].inHandle.x, p[1].anchor.x);
  EXPECT_FLOAT_EQ(p[1].weight, 1.0f);
}

TEST(CurvePointEditsTest, DeletingStretchesTheNeighboursHandles) {
  CurveClass c;
  c.AddPoint(0, 0, 0);
  c.AddPoint(0, 10, 0);
  c.AddPoint(0, 20, 0);
  // The reference is to the list, not to an element, so it is still usable after DeletePoint
  // shrinks it.
  CurvePointList& p = *c.GetKey(1)->points;
  p[0].outHandle = {2, 0};
  p[1].inHandle = {7, 0};    // 3 long
  p[1].outHandle = {11, 0};  // 1 long
  p[2].inHandle = {18, 0};
  // The deleted point's handles are 3 and 1 long, 4 together. The handle before it grows by 4/3,
  // from 2 to about 2.67; the one after it grows by 4/1, from 2 to 8, and ends at x 12.
  c.DeletePoint(2);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(p[0].outHandle.x, 2 * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(p[1].inHandle.x, 20 - 2 * 4.0f);
}

TEST(CurvePointEditsTest, DeletingDownToOnePointOpensTheCurve) {
  Square s;
  s.c.SelectAllPoints(0);
  // Spares point 4. The flag is cleared in key 1 only, yet key 2 must also end with one point,
  // because the keys have to keep matching counts here.
  s.At(1)[3].selected = 0;
  s.c.DeleteSelectedPointsAt(0);
  EXPECT_EQ(s.At(1).size(), 1u);
  EXPECT_EQ(s.At(2).size(), 1u);
  EXPECT_FALSE(s.c.IsClosed());
}

TEST(CurvePointEditsTest, FindPointNearTakesTheFirstOfEqualsAndKeysTheFrame) {
  Square s;
  SInt32 index = -1;
  // (10, 0) is 10 from both (0, 0) and (20, 0): too far at zoom 1, in reach at zoom 0.5.
  EXPECT_EQ(s.c.FindPointNear(0, 1.0f, 10, 0, index), nullptr);
  // A miss overwrites the -1 with 0, which no point has as its number.
  EXPECT_EQ(index, 0);
  ASSERT_NE(s.c.FindPointNear(0, 0.5f, 10, 0, index), nullptr);
  EXPECT_EQ(index, 1);
  // Point 2 lies at (25, 0) here, about 1.4 from the click. The hit adds a key at frame 5, which
  // becomes key 2 and pushes the frame 10 key to third place.
  ASSERT_NE(s.c.FindPointNear(5, 1.0f, 24, 1, index), nullptr);  // interpolated: x 25 at frame 5
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(s.c.HasKeyAt(5));
  EXPECT_EQ(s.c.GetKey(2)->interpolation, 0);
}

TEST(CurvePointEditsTest, FirstPointAndNearTests) {
  Square open(kSplineBezier, false);
  // These rows fit a reach of 3 divided by the zoom, limit excluded: 3.0 misses at zoom 1, while
  // 5.9 hits at zoom 0.5, where the reach is 6.
  EXPECT_TRUE(open.c.HitTestFirstPoint({2.9f, 0}, 0, 1.0f));
  EXPECT_FALSE(open.c.HitTestFirstPoint({3.0f, 0}, 0, 1.0f));
  EXPECT_TRUE(open.c.HitTestFirstPoint({5.9f, 0}, 0, 0.5f));
  Square closed;
  // A closed curve reports no hit even exactly on its first point.
  EXPECT_FALSE(closed.c.HitTestFirstPoint({0, 0}, 0, 1.0f));
  EXPECT_TRUE(closed.c.IsNearAnyPoint(0, 1.0f, {20, 3.4f}));
  EXPECT_FALSE(closed.c.IsNearAnyPoint(0, 1.0f, {20, 3.5f}));
  EXPECT_TRUE(closed.c.HitTestOutline(0, {10, 19.5f}, 1.0f));
  EXPECT_FALSE(open.c.HitTestOutline(0, {0, 10}, 1.0f));  // no closing segment
  // The click is half a unit below the side from point 1 to point 2. Afterwards the new point is
  // the only one selected.
  EXPECT_TRUE(open.c.InsertPointOnOutline(0, {10, 0.5f}, 1.0f));
  EXPECT_EQ(open.At(1).size(), 5u);
  EXPECT_EQ(CurveClass::CountSelected(open.At(1)), 1);
}

TEST(CurvePointEditsTest, SelectionInARectangle) {
  CurvePointList p{CurvePoint::At(1, 1), CurvePoint::At(5, 5), CurvePoint::At(9, 9)};
  CurvePointList mirror = p;
  p[2].selected = 1;
  EXPECT_FALSE(CurveClass::SelectPointsInRect(p, 20, 20, 30, 30, false, &mirror));
  EXPECT_EQ(p[2].selected, 1);  // nothing inside: nothing changes
  // With the flag false a hit replaces the selection: points 1 and 2 go on and point 3 goes off,
  // giving 2 and not 3. The mirror list receives the same flags.
  EXPECT_TRUE(CurveClass::SelectPointsInRect(p, 0, 0, 6, 6, false, &mirror));
  EXPECT_EQ(CurveClass::FirstSelected(p), 1);
  EXPECT_EQ(CurveClass::CountSelected(p), 2);
  EXPECT_EQ(CurveClass::CountSelected(mirror), 2);
  // With the flag true the points inside are toggled: point 2 was on and goes off, point 3 was off
  // and goes on.
  EXPECT_TRUE(CurveClass::SelectPointsInRect(p, 4, 4, 10, 10, true, &mirror));
  EXPECT_EQ(p[1].selected, 0);
  EXPECT_EQ(p[2].selected, 1);
  EXPECT_FALSE(CurveClass::SelectPointsInRect(p, 5, 5, 6, 6, true, nullptr));  // strict edges
}

TEST(CurvePointEditsTest, RotateScaleAndTransform) {
  Square s;
  const CurvePointList start = s.At(1);  // all selected? only the last one is
  s.c.SelectAllPoints(0);
  const CurvePointList all = s.At(1);
  s.c.RotatePoints(0, 0, 0, float(kPi / 2), all, true);
  EXPECT_NEAR(s.At(1)[1].anchor.x, 0.0f, 1e-5);  // (20, 0) turns up the screen
  EXPECT_NEAR(s.At(1)[1].anchor.y, -20.0f, 1e-5);
  // Scaling works from the snapshot and not from the rotated points: (0, 20) about (10, 10) gives
  // x = 10 - 10 * 2 = -10 and y = 10 + 10 * 0.5 = 15.
  s.c.ScalePoints(0, 10, 10, 2, 0.5f, start);  // only point 4 was selected at the start
  EXPECT_FLOAT_EQ(s.At(1)[3].anchor.x, -10.0f);
  EXPECT_FLOAT_EQ(s.At(1)[3].anchor.y, 15.0f);
  CurveClass::PointTransform m{5, 6, 10, 10, 2, 2, false, 0};
  Square b(kSplineBSpline);
  b.c.TransformPoints(0, false, m);
  // Scale about the centre first, then offset: 10 + (0 - 10) * 2 + 5 = -5.
  EXPECT_FLOAT_EQ(b.At(1)[0].anchor.x, 5 + 10 - 20);
  EXPECT_FLOAT_EQ(b.At(1)[0].inHandle.x, 0.0f);  // a B-spline's handles are not used
}

TEST(CurvePointEditsTest, LockedCurveIgnoresShapeEdits) {
  Square s;
  s.c.SelectAllPoints(0);
  const CurvePointList before = s.At(1);
  s.c.SetLocked(true);
  s.c.InsertPoint(2, 0.5f);
  s.c.DeletePoint(2);
  s.c.OffsetSelectedPoints(0, 5, 5);
  s.c.RotatePoints(0, 0, 0, 1.0f, before, false);
  s.c.SetWeightOfSelected(0, 3);
  ASSERT_EQ(s.At(1).size(), 4u);
  EXPECT_EQ(s.At(1)[1].anchor.x, 20.0f);
  EXPECT_EQ(s.At(1)[1].weight, 1.0f);
  // Scaling is the exception: it acts on a locked curve too, taking x from 20 to 40.
  s.c.ScalePoints(0, 0, 0, 2, 2, before);
  EXPECT_EQ(s.At(1)[1].anchor.x, 40.0f);
}

TEST(CurvePointEditsTest, WeightsCycle) {
  CurvePointList p{CurvePoint::At(0, 0)};
  p[0].selected = 1;
  // The weight starts at 1 and steps through 5 and 0 back to 1.
  for (float want : {5.0f, 0.0f, 1.0f}) {
    CurveClass::CycleWeight(p);
    EXPECT_EQ(p[0].weight, want);
  }
  // Negative weights are clamped to 0.
  CurveClass::SetWeight(p, -3);
  EXPECT_EQ(p[0].weight, 0.0f);
}

TEST(CurvePointEditsTest, EditsCarriedOverTheRange) {
  Square s;
  s.c.AddKeyAt(20);
  s.At(1)[1].selected = 1;
  s.c.MoveSelectedPointsInRange(0, 3, 4, true, 0, 10);
  EXPECT_EQ(s.At(1)[1].anchor.x, 20.0f);  // the frame itself is skipped
  EXPECT_EQ(s.At(2)[1].anchor.x, 33.0f);
  EXPECT_EQ(s.At(3)[1].anchor.x, 30.0f);  // outside the range
  CurvePoint& p = s.At(2)[2];
  p.outHandle = {p.anchor.x + 2, p.anchor.y};
  p.inHandle = {p.anchor.x - 1, p.anchor.y};
  // The out handle goes from (+2, 0) to (0, -4) relative to its anchor, turned and doubled. The in
  // handle takes the turn but not the scale: (-1, 0) becomes (0, +1), still 1 long.
  s.c.RotateScaleHandleInRange(0, 3, false, true, float(kPi / 2), 2.0f, 0, 10);
  EXPECT_NEAR(p.outHandle.x, p.anchor.x, 1e-5);
  EXPECT_NEAR(p.outHandle.y, p.anchor.y - 4, 1e-5);  // turned up, twice as long
  EXPECT_NEAR(p.inHandle.y, p.anchor.y + 1, 1e-5);
  EXPECT_EQ(p.smooth, 1);
}

TEST(CurvePointEditsTest, FittingToAnotherFrameSize) {
  struct Row {
    const char* what;
    void (CurveClass::*op)(const Rect&, const Rect&);
    float x, y;
  };
  // (50, 25) of a 100 x 50 frame into a 200 x 200 one.
  const Row rows[] = {{"recentre", &CurveClass::RecentrePoints, 100, 100},
                      {"fit", &CurveClass::FitPoints, 100, 100},
                      {"stretch", &CurveClass::StretchPoints, 100, 100}};
  // Rect lists top, left, bottom, right, so {0, 0, 50, 100} is 100 wide and 50 high. The centre
  // lands on the centre under all three operations; the corner checked after the loop shows where
  // fitting leaves a margin.
  for (const Row& r : rows) {
    CurveClass c;
    c.AddPoint(0, 50, 25);
    c.AddPoint(0, 0, 0);
    (c.*r.op)(Rect{0, 0, 50, 100}, Rect{0, 0, 200, 200});
    const CurvePointList& p = *c.GetKey(1)->points;
    EXPECT_FLOAT_EQ(p[0].anchor.x, r.x) << r.what;
    EXPECT_FLOAT_EQ(p[0].anchor.y, r.y) << r.what;
  }
  CurveClass c;
  c.AddPoint(0, 0, 0);
  c.FitPoints(Rect{0, 0, 50, 100}, Rect{0, 0, 200, 200});
  // At scale 2 the 50 high frame fills 100 of the 200, and half of the rest lies above it.
  EXPECT_FLOAT_EQ((*c.GetKey(1)->points)[0].anchor.y, 50.0f);   // one scale, the smaller: 2
  c.StretchPoints(Rect{0, 0, 200, 200}, Rect{0, 0, 100, 400});  // 200 high into 100 high
  EXPECT_FLOAT_EQ((*c.GetKey(1)->points)[0].anchor.y, 25.0f);
}

}  // namespace
