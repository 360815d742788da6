/*
 * Checks how a curve's keys turn into a shape at any frame, and how edits and copies treat those
 * keys. Most tests build a KeyedCurve whose points carry a known x, then ask for shapes, flags or
 * neighbouring frames around its keys. EasedFraction is tested by itself first, because shapes
 * between keys depend on it. A shape may be the key's own list or a temporary one that the caller
 * must free, so tests calling GetKeyAt directly look at its temporary flag.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/classlib/LException.h"
#include "roto/CurveClass.h"

namespace {

// A curve of one point per key, keyed at the given frames with x = the frame's value.
struct KeyedCurve {
  CurveClass curve;
  KeyedCurve(std::initializer_list<std::pair<SInt32, float>> keys) {
    for (const auto& [frame, x] : keys) {
      CurveKeyFrame k = CurveKeyFrame::At(frame);
      k.points = new CurvePointList{CurvePoint::At(x, -x)};
      curve.InsertKey(k);
    }
  }
  // Returns -999 when the curve has no shape at the frame, a value none of the tests give a key.
  float XAt(SInt32 frame) {
    StKeyShape shape(curve, frame);
    return shape.Get() ? (*shape.Get())[0].anchor.x : -999.0f;
  }
};

// The time t counts frames from key A, not a fraction, so 3 over a span of 10 is 0.3. In the
// unit-tangent row u is 0.2 and the three terms add up to 0.1136. In the row below the Bezier
// point u is 4 / 100 = 0.04, giving 0.5 * (0.04 / 0.25)^0.5 = 0.2.
TEST(CurveEasingTest, FractionsByInterpolationCode) {
  struct Row {
    const char* what;
    SInt32 code;
    float easeOut, easeIn, bx, by, slope;
    SInt32 span;
    double t;
    float expected;
  };
  const Row rows[] = {
      {"linear", 0, 1, 1, .5f, .5f, 1, 10, 3, 0.3f},
      {"code 1 is linear", 1, 1, 1, .5f, .5f, 1, 10, 7, 0.7f},
      {"code 4 is linear", 4, 1, 1, .5f, .5f, 1, 4, 1, 0.25f},
      {"hold stays at key A", 3, 1, 1, .5f, .5f, 1, 10, 9, 0.0f},
      // Tangents equal to the span give back the linear fraction.
      {"hermite, tangents = span", 2, 10, 10, .5f, .5f, 1, 10, 3, 0.3f},
      // Unit tangents over 10 frames: (-2u^3 + 3u^2) + (u^3 - 2u^2 + u)/10 + (u^3 - u^2)/10.
      {"hermite, unit tangents", 2, 1, 1, .5f, .5f, 1, 10, 2, 0.104f + 0.0128f - 0.0032f},
      {"bezier defaults are linear", 5, 1, 1, .5f, .5f, 1, 10, 3, 0.3f},
      // a = 0.25, b = 0.5, c = 1: k = 0.5 below a, k2 = 1.5 above.
      {"bezier below its point", 5, 1, 1, .25f, .5f, 1, 100, 4, 0.2f},
      {"bezier above its point", 5, 1, 1, .25f, .5f, 1, 100, 100, 1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CurveKeyFrame a = CurveKeyFrame::At(0), b = CurveKeyFrame::At(r.span);
    a.interpolation = r.code;
    a.easeOut = r.easeOut;
    // The incoming ease belongs to the later key; the code, outgoing ease and Bezier values are
    // all set on the earlier one.
    b.easeIn = r.easeIn;
    a.bezierX = r.bx;
    a.bezierY = r.by;
    a.bezierSlope = r.slope;
    EXPECT_NEAR(EasedFraction(a, b, r.t), r.expected, 1e-6);
  }
}

// Coordinates of exactly 0 or 1 could lead to a division by zero. The range check also catches
// NaN, since every comparison with NaN is false.
TEST(CurveEasingTest, BezierControlPointOnTheEdgeStaysFinite) {
  CurveKeyFrame a = CurveKeyFrame::At(0), b = CurveKeyFrame::At(10);
  a.interpolation = kInterpolateBezier;
  for (float x : {0.0f, 1.0f})
    for (float y : {0.0f, 1.0f}) {
      a.bezierX = x;
      a.bezierY = y;
      for (double t : {0.0, 5.0, 10.0}) {
        const float s = EasedFraction(a, b, t);
        EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << x << " " << y << " " << t << " " << s;
      }
    }
}

// Frames outside the keys take the nearest end key's shape, and frame 15, halfway, gives the mean
// of 100 and 200.
TEST(CurveKeysTest, ShapeAtFramesAroundTheKeys) {
  KeyedCurve c{{10, 100.0f}, {20, 200.0f}};
  EXPECT_EQ(c.XAt(0), 100.0f);
  EXPECT_EQ(c.XAt(10), 100.0f);
  EXPECT_EQ(c.XAt(15), 150.0f);
  EXPECT_EQ(c.XAt(20), 200.0f);
  EXPECT_EQ(c.XAt(99), 200.0f);

  bool temporary = true;
  SInt32 code = -1;
  // On a key's exact frame the curve hands out its own list and clears the flag, so the caller
  // must not delete it. The lists for frames 5 and 25 are temporary, hence the unique_ptr holders.
  EXPECT_EQ(c.curve.GetKeyAt(10, temporary, &code), c.curve.GetKeys()[0].points);
  EXPECT_FALSE(temporary);
  c.curve.GetKey(2)->interpolation = kInterpolateHold;
  std::unique_ptr<CurvePointList> before(c.curve.GetKeyAt(5, temporary, &code));
  EXPECT_TRUE(temporary);
  EXPECT_EQ(code, 0);  // before the first key
  std::unique_ptr<CurvePointList> after(c.curve.GetKeyAt(25, temporary, &code));
  EXPECT_EQ(code, kInterpolateHold);  // the last key's
}

TEST(CurveKeysTest, HoldKeepsKeyAUntilKeyB) {
  KeyedCurve c{{0, 1.0f}, {10, 2.0f}};
  c.curve.GetKey(1)->interpolation = kInterpolateHold;
  for (SInt32 f = 0; f < 10; ++f) EXPECT_EQ(c.XAt(f), 1.0f) << f;
  EXPECT_EQ(c.XAt(10), 2.0f);
}

TEST(CurveKeysTest, OneKeyShowsEverywhereAndNoKeyNowhere) {
  KeyedCurve one{{7, 3.0f}};
  for (SInt32 f : {-100, 0, 7, 1000}) EXPECT_EQ(one.XAt(f), 3.0f);
  CurveClass none;
  bool temporary = true;
  // A null result means there are no keys at all. NearestKeyFrame has no frame to return in that
  // case and throws.
  EXPECT_EQ(none.GetKeyAt(3, temporary), nullptr);
  EXPECT_FALSE(none.IsShownAt(3));
  EXPECT_THROW(none.NearestKeyFrame(3), LException);
}

// A key's flag holds from its frame until the next key, so hiding 20 hides 20 through 29.
// IsKeyShownAt answers only for a key on that exact frame, so 21 gives false. Frame 25 is equally
// far from 20 and 30, and the earlier key wins.
TEST(CurveKeysTest, ShownFlagsAndNearestKeys) {
  KeyedCurve c{{10, 0.0f}, {20, 0.0f}, {30, 0.0f}};
  c.curve.SetKeyShownAt(20, false);
  EXPECT_TRUE(c.curve.IsShownAt(5));  // the first key's flag
  EXPECT_TRUE(c.curve.IsShownAt(15));
  EXPECT_FALSE(c.curve.IsShownAt(20));
  EXPECT_FALSE(c.curve.IsShownAt(29));
  EXPECT_TRUE(c.curve.IsShownAt(30));
  EXPECT_FALSE(c.curve.IsKeyShownAt(20));
  EXPECT_FALSE(c.curve.IsKeyShownAt(21));
  EXPECT_EQ(c.curve.NearestKeyFrame(20), 20);
  EXPECT_EQ(c.curve.NearestKeyFrame(25), 20);
  EXPECT_EQ(c.curve.NearestKeyFrame(3), 10);
}

// The search is strict in both directions and works from any frame, including ones before the
// first key or past the last. The output frame is compared only when a key was found.
TEST(CurveKeysTest, NeighbourKeysStepPastTheFrame) {
  KeyedCurve c{{1, 0.0f}, {5, 0.0f}, {9, 0.0f}};
  struct Row {
    SInt32 frame;
    bool forward;
    bool found;
    SInt32 key;
  };
  const Row rows[] = {
      {5, true, true, 9},  {5, false, true, 1},  // a key's own frame is skipped
      {3, true, true, 5},  {3, false, true, 1},  {0, false, false, 0}, {1, false, false, 0},
      {9, true, false, 0}, {40, false, true, 9}, {-7, true, true, 1},
  };
  for (const Row& r : rows) {
    SInt32 key = 0;
    EXPECT_EQ(c.curve.FindNeighbourKeyFrame(r.frame, r.forward, key), r.found)
        << r.frame << (r.forward ? " forward" : " back");
    if (r.found) {
      EXPECT_EQ(key, r.key) << r.frame << (r.forward ? " forward" : " back");
    }
  }
  CurveClass none;
  SInt32 key = 0;
  EXPECT_FALSE(none.FindNeighbourKeyFrame(3, true, key));
}

// At file scope because the notifier lambda captures nothing; the test resets it before use.
int gKeysAdded = 0;

// The new key at 5 lies in the segment that starts at key 0, so it takes that key's Hermite code.
// EnsureKeyAt returns false both when the frame already has a key and when the curve is locked, so
// false does not mean that a key exists.
TEST(CurveKeysTest, AddKeyAtTakesTheShapeAndTheReportedEasing) {
  gKeysAdded = 0;
  KeyedCurve c{{0, 0.0f}, {10, 10.0f}};
  c.curve.SetKeyAddedNotifier([] { ++gKeysAdded; });
  c.curve.GetKey(1)->interpolation = kInterpolateHermite;
  c.curve.AddKeyAt(5);
  ASSERT_EQ(c.curve.CountKeys(), 3);
  EXPECT_EQ(c.curve.GetKey(2)->interpolation, kInterpolateHermite);
  EXPECT_EQ(gKeysAdded, 1);
  EXPECT_FALSE(c.curve.EnsureKeyAt(5));
  c.curve.SetLocked(true);
  EXPECT_FALSE(c.curve.EnsureKeyAt(7));
  EXPECT_EQ(c.curve.CountKeys(), 3);
}

// Outside the keys one end is made up from the whole frame beside the time: 4.5 gives 4 before the
// first key, and 20.25 gives 21 after the last. The results point at the curve's own lists, so
// they must not be freed through a or b.
TEST(CurveKeysTest, BracketingKeysMoveTheOuterEnds) {
  KeyedCurve c{{10, 0.0f}, {20, 0.0f}};
  CurveKeyFrame a, b;
  ASSERT_TRUE(FindBracketingKeys(c.curve.GetKeys(), 4.5f, a, b));
  EXPECT_EQ(a.frame, 4);
  EXPECT_EQ(b.frame, 10);
  ASSERT_TRUE(FindBracketingKeys(c.curve.GetKeys(), 12.5f, a, b));
  EXPECT_EQ(a.frame, 10);
  EXPECT_EQ(b.frame, 20);
  ASSERT_TRUE(FindBracketingKeys(c.curve.GetKeys(), 20.25f, a, b));
  EXPECT_EQ(a.frame, 20);
  EXPECT_EQ(b.frame, 21);
  EXPECT_EQ(a.points, c.curve.GetKeys()[1].points);
  EXPECT_FALSE(FindBracketingKeys({}, 1.0f, a, b));
}

// The first two calls set values the curve already has and leave the count alone. The next six
// each add one. Selection, lock and colour do not affect the count.
TEST(CurveAttributesTest, ChangeCountFollowsShapeAttributesOnly) {
  CurveClass c;
  const SInt32 start = c.GetChangeCount();
  c.SetVisible(true);  // unchanged
  c.SetFeather(0);
  EXPECT_EQ(c.GetChangeCount(), start);
  c.SetVisible(false);
  c.SetMatteMode(2);
  c.SetFeatherMode(1);
  c.SetFeather(4);
  c.SetOptionCanT(true);
  c.SetMotionBlur(true);
  EXPECT_EQ(c.GetChangeCount(), start + 6);
  c.SetSelected(false);
  c.SetLocked(true);
  c.SetColor(RGBColor{1, 2, 3});
  EXPECT_EQ(c.GetChangeCount(), start + 6);
}

TEST(CurveAttributesTest, CopyIsDeep) {
  KeyedCurve c{{0, 1.0f}, {5, 2.0f}};
  c.curve.SetFeather(3);
  c.curve.BumpChangeCount();
  CurveClass copy(c.curve);
  // The source's count has been raised since it was built, yet the copy reads 1, so the count is
  // not carried over.
  EXPECT_EQ(copy.GetChangeCount(), 1);
  EXPECT_EQ(copy.GetFeather(), 3);
  ASSERT_EQ(copy.CountKeys(), 2);
  // Each curve needs its own point lists; with shared ones the edit below would also move the
  // source's point.
  EXPECT_NE(copy.GetKeys()[0].points, c.curve.GetKeys()[0].points);
  (*copy.GetKey(1)->points)[0].anchor.x = 50.0f;
  EXPECT_EQ(c.XAt(0), 1.0f);
}

// Adding to a frame that has a key extends that key's list. At frame 10 a new key starts with just
// the new point, whereas AddKeyAt takes over the shape at its frame.
TEST(CurveAttributesTest, AddPointBuildsOneKey) {
  CurveClass c;
  c.AddPoint(0, 1, 1);
  CurvePointList* points = c.AddPoint(0, 2, 2);
  ASSERT_EQ(points->size(), 2u);
  EXPECT_EQ((*points)[0].selected, 0);  // the earlier points are deselected
  EXPECT_EQ((*points)[1].selected, 1);
  EXPECT_EQ((*points)[1].weight, 1.0f);
  c.AddPoint(10, 3, 3);  // a new key of its own
  ASSERT_EQ(c.CountKeys(), 2);
  EXPECT_EQ(c.GetKeys()[1].points->size(), 1u);
  EXPECT_EQ(c.GetKeys()[1].interpolation, 0);
  // Unlike EnsureKeyAt, AddPoint still works on a locked curve, so callers must test the lock
  // themselves.
  c.SetLocked(true);  // not checked
  EXPECT_EQ(c.AddPoint(0, 4, 4)->size(), 3u);
}

}  // namespace
