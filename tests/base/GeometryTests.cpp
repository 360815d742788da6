/*
 * Checks integer rectangle arithmetic, its float counterparts that round on demand, and the choice
 * of the screen that shows most of a window. Most tests walk a table of cases, call one function
 * per row and compare edge by edge through SameRect, which prints both rectangles on a mismatch.
 * The float types keep exact edges beside a cached integer form, so tests look at both the
 * returned value and the cache. The screen tests install a fake device source, read the device
 * list back through the Toolbox calls, and remove the source in TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/Geometry.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Devices.h"

namespace {

// Rectangles in these tests are written left, top, right, bottom, as RectSetLTRB takes them.
Rect LTRB(int l, int t, int r, int b) {
  // Callers pass plain ints, which are narrowed to 16 bits here, so test coordinates have to stay
  // within -32768 to 32767.
  Rect rect;
  RectSetLTRB(rect, SInt16(l), SInt16(t), SInt16(r), SInt16(b));
  return rect;
}

::testing::AssertionResult SameRect(const Rect& a, const Rect& b) {
  // Success carries no text; the edges are only formatted when the rectangles differ.
  if (RectEqual(a, b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom << ") vs (" << b.left
         << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

// The table also pins the awkward inputs. 0.49999997f must give 0, although adding 0.5f to it in
// float arithmetic already yields 1.0. Values outside 16 bits are not clamped but keep their low
// half, so 65537 (0x10001) gives 1, and NaN gives 0.
TEST(Geometry, RoundsHalfAwayFromZero) {
  struct Case {
    float f;
    SInt16 expected;
  } cases[] = {
      {0.5f, 1},
      {-0.5f, -1},
      {10.49f, 10},
      {10.5f, 11},
      {0.0f, 0},
      {-0.49f, 0},
      {-1.5f, -2},
      {2.4999f, 2},
      {0.49999997f, 0},
      {32767.4f, 32767},
      {-32768.4f, -32768},
      {65537.0f, 1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e20f, -1},  // saturates at the 32-bit limit, whose low half is all ones
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToShort(c.f), c.expected) << c.f;
}

TEST(Geometry, SetLTRBOffsetAndInset) {
  Rect r = LTRB(1, 2, 3, 4);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  // Offset takes the horizontal distance first: 1 + 10 = 11 for left, 2 - 20 = -18 for top. Width
  // and height stay 2.
  RectOffset(r, 10, -20);
  EXPECT_TRUE(SameRect(r, LTRB(11, -18, 13, -16)));
  r = LTRB(0, 0, 100, 50);
  RectInset(r, 10, 5);
  EXPECT_TRUE(SameRect(r, LTRB(10, 5, 90, 45)));
  // A negative inset grows the rectangle on both sides: left 10 - 20 = -10, right 90 + 20 = 110.
  RectInset(r, -20, -10);
  EXPECT_TRUE(SameRect(r, LTRB(-10, -5, 110, 55)));
}

TEST(Geometry, IntersectAndContain) {
  struct Case {
    Rect a, b;
    bool meets;
    Rect common;
  } cases[] = {
      {LTRB(0, 0, 10, 10), LTRB(5, 5, 20, 20), true, LTRB(5, 5, 10, 10)},
      {LTRB(0, 0, 10, 10), LTRB(10, 0, 20, 10), false, LTRB(0, 0, 0, 0)},  // shared edge only
      {LTRB(0, 0, 10, 10), LTRB(0, 10, 10, 20), false, LTRB(0, 0, 0, 0)},
      {LTRB(0, 0, 10, 10), LTRB(2, 3, 4, 5), true, LTRB(2, 3, 4, 5)},
      {LTRB(0, 0, 10, 10), LTRB(30, 30, 40, 40), false, LTRB(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    // Starts with values that no case expects, so a miss passes only if RectIntersect itself
    // writes the zero rectangle.
    Rect out = LTRB(7, 7, 7, 7);
    EXPECT_EQ(RectIntersect(c.a, c.b, out), c.meets);
    EXPECT_TRUE(SameRect(out, c.common));
  }
  Rect r = LTRB(0, 0, 10, 10);
  // The first argument is the inner rectangle and the second the outer one. Shared edges count as
  // inside, so a rectangle contains itself, unlike RoundedFloatRect::ContainsRect.
  EXPECT_TRUE(RectContainsRect(r, r));
  EXPECT_TRUE(RectContainsRect(LTRB(0, 2, 10, 5), r));
  EXPECT_FALSE(RectContainsRect(LTRB(-1, 2, 10, 5), r));
  EXPECT_FALSE(RectContainsRect(LTRB(0, 2, 10, 11), r));
  EXPECT_TRUE(RectIsEmpty(LTRB(0, 0, 0, 10)));
  // A bottom above the top (4 < 5) counts as empty too, not just a zero extent.
  EXPECT_TRUE(RectIsEmpty(LTRB(0, 5, 10, 4)));
  EXPECT_FALSE(RectIsEmpty(r));
}

// RectPlaceAt takes the position as 16.16 fractions of the free space: 0 is the start, 0x8000 the
// middle, 0x10000 the end. With 101 - 50 = 51 free, half is 25.5 and left becomes 26. With 100 -
// 105 = -5 free, half is -2.5 and left becomes -3. RectCenterClamped gives 0 instead of a negative
// edge: 50 - 150 = -100 becomes 0, and the width stays 300.
TEST(Geometry, CentreAndPlace) {
  struct Case {
    const char* name;
    Rect target, rect;
    Fixed h, v;  // 0x7FFFFFFF: RectCenterClamped instead of RectPlaceAt
    Rect expected;
  } cases[] = {
      {"clamped centres", LTRB(10, 10, 110, 60), LTRB(0, 0, 20, 10), 0x7FFFFFFF, 0,
       LTRB(50, 30, 70, 40)},
      {"clamped halves separately", LTRB(0, 0, 101, 101), LTRB(0, 0, 51, 51), 0x7FFFFFFF, 0,
       LTRB(25, 25, 76, 76)},
      {"clamped never negative", LTRB(0, 0, 100, 100), LTRB(0, 0, 300, 50), 0x7FFFFFFF, 0,
       LTRB(0, 25, 300, 75)},
      {"place at start", LTRB(0, 0, 100, 100), LTRB(5, 5, 55, 55), 0, 0, LTRB(0, 0, 50, 50)},
      {"place at end", LTRB(0, 0, 100, 100), LTRB(5, 5, 55, 55), 0x10000, 0x10000,
       LTRB(50, 50, 100, 100)},
      {"place rounds half up", LTRB(0, 0, 101, 100), LTRB(0, 0, 50, 50), 0x8000, 0x8000,
       LTRB(26, 25, 76, 75)},
      {"place rounds half away from zero", LTRB(0, 0, 100, 100), LTRB(0, 0, 105, 50), 0x8000,
       0x4000, LTRB(-3, 13, 102, 63)},
  };
  for (const Case& c : cases) {
    Rect r = c.rect;
    // The marker in h selects the clamped call for the whole row; v is then ignored.
    if (c.h == 0x7FFFFFFF)
      RectCenterClamped(c.target, r);
    else
      RectPlaceAt(c.target, r, c.h, c.v);
    EXPECT_TRUE(SameRect(r, c.expected)) << c.name;
  }
  Rect r = LTRB(0, 0, 10, 10);
  // The free space is 11 by 21, whose halves 5.5 and 10.5 round up to 6 and 11. The negative
  // halves are covered by the table above.
  RectCenterIn(LTRB(0, 0, 21, 31), r);
  EXPECT_TRUE(SameRect(r, LTRB(6, 11, 16, 21)));
}

// The source supplies only a ratio, and the result is the largest such rectangle centred in the
// target. For 200 by 100 in a 100 square, the full width gives height 50, and the 50 left over
// puts top at 25. For 3 by 1 the height is 33, the remaining 67 halves to 33.5, top rounds to 34
// and bottom is 34 + 33 = 67.
TEST(Geometry, FitAspect) {
  struct Case {
    Rect source, target, expected;
  } cases[] = {
      {LTRB(0, 0, 200, 100), LTRB(0, 0, 100, 100), LTRB(0, 25, 100, 75)},
      {LTRB(0, 0, 100, 200), LTRB(0, 0, 100, 100), LTRB(25, 0, 75, 100)},
      {LTRB(0, 0, 200, 100), LTRB(10, 20, 110, 120), LTRB(10, 45, 110, 95)},
      {LTRB(0, 0, 4, 3), LTRB(0, 0, 640, 480), LTRB(0, 0, 640, 480)},
      {LTRB(0, 0, 3, 1), LTRB(0, 0, 100, 100), LTRB(0, 34, 100, 67)},  // trunc(33.33)
      // Without area there is no ratio to keep: the target comes back as it is.
      {LTRB(0, 0, 0, 100), LTRB(-5, -5, 100, 100), LTRB(-5, -5, 100, 100)},
      {LTRB(0, 0, 100, 0), LTRB(0, 0, 100, 100), LTRB(0, 0, 100, 100)},
      {LTRB(0, 0, 100, 100), LTRB(0, 0, 100, 0), LTRB(0, 0, 100, 0)},
  };
  for (const Case& c : cases) {
    // Gets no values here, so RectFitAspect has to fill all four edges in every case, including
    // those without area.
    Rect out;
    RectFitAspect(c.source, c.target, out);
    EXPECT_TRUE(SameRect(out, c.expected));
  }
}

TEST(RoundedFloatRect, RoundsEachEdge) {
  RoundedFloatRect r(0.5f, -0.5f, 10.49f, 10.5f);
  // ToRect returns the rounded edges and also stores them in r.rect, as the two checks below show.
  Rect rounded = r.ToRect();
  EXPECT_TRUE(SameRect(rounded, LTRB(1, -1, 10, 11)));
  EXPECT_TRUE(SameRect(r.rect, rounded));
  r.Offset(1, 1);
  // Round works from the float edges, not from the cached integers: top was -0.5 and rounded to
  // -1, but after the offset it is 0.5 and rounds to 1. The result refers to r.rect itself, so
  // later changes to the cache show through it.
  Rect& cached = r.Round();
  EXPECT_EQ(&cached, &r.rect);
  EXPECT_TRUE(SameRect(cached, LTRB(2, 1, 11, 12)));  // 1.5, 0.5, 11.49, 11.5

  RoundedFloatPoint p(-2.5f, 3.5f);
  // As with the rectangle, converting also fills the cached point. Both halves round away from
  // zero: -2.5 to -3 and 3.5 to 4.
  Point pt = p.ToPoint();
  EXPECT_EQ(pt.h, -3);
  EXPECT_EQ(pt.v, 4);
  EXPECT_EQ(p.point.h, -3);
}

// Extents follow the same rounding as single values: 0.5 gives 1, -0.5 gives -1 and 9.75 gives 10.
// An inverted rectangle reports a negative extent instead of zero.
TEST(RoundedFloatRect, WidthAndHeightRoundTheDifference) {
  struct Case {
    float a, b;
    SInt16 extent;
  } cases[] = {{-0.5f, 0.0f, 1}, {0.0f, -0.5f, -1}, {0.25f, 10.0f, 10}, {1.0f, 1.0f, 0}};
  for (const Case& c : cases) {
    // Using the same pair for both axes lets one expected value serve Width and Height.
    RoundedFloatRect r(c.a, c.a, c.b, c.b);
    EXPECT_EQ(r.Width(), c.extent);
    EXPECT_EQ(r.Height(), c.extent);
  }
}

TEST(RoundedFloatRect, SettersAndInset) {
  RoundedFloatRect r;
  r.Set(LTRB(1, 2, 3, 4));
  // Exact float comparison is sound in this test because its integers and halves are all exactly
  // representable.
  EXPECT_EQ(r.left, 1.0f);
  EXPECT_EQ(r.bottom, 4.0f);
  RoundedFloatRect copy;
  copy.Assign(r);
  EXPECT_EQ(copy.top, 2.0f);
  EXPECT_EQ(copy.right, 3.0f);
  r.Set(0, 0, 10, 20);
  r.Inset(1.5f, 2.5f);
  EXPECT_EQ(r.left, 1.5f);
  EXPECT_EQ(r.right, 8.5f);
  EXPECT_EQ(r.top, 2.5f);
  EXPECT_EQ(r.bottom, 17.5f);
  r.SetEmpty();
  EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);
  // The second argument is the full side length, not a radius: 5 around x = 10 runs from 7.5 to
  // 12.5.
  r.SetAroundPoint(RoundedFloatPoint(10, 20), 5);
  EXPECT_EQ(r.left, 7.5f);
  EXPECT_EQ(r.right, 12.5f);
  EXPECT_EQ(r.top, 17.5f);
  EXPECT_EQ(r.bottom, 22.5f);
}

// Corners are numbered clockwise from the top left, so (index + 2) % 4 is the diagonally opposite
// one.
TEST(RoundedFloatRect, Corners) {
  RoundedFloatRect r(1, 2, 3, 4);
  struct Case {
    int index;
    float x, y;
  } cases[] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 1, 4}};
  for (const Case& c : cases) {
    RoundedFloatPoint p = r.GetCorner(c.index);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // GetCorner fills only the float coordinates. The cached integer point stays zero until the
    // point is rounded.
    EXPECT_EQ(p.point.h, 0);
    EXPECT_EQ(p.point.v, 0);
    RoundedFloatRect moved(1, 2, 3, 4);
    // Moving a corner changes the two edges that meet there and does not reorder them. Corner 0
    // goes to (11, 22), past right 3 and bottom 4, and corner 2 must still read (3, 4).
    moved.SetCorner(c.index, c.x + 10, c.y + 20);
    RoundedFloatPoint q = moved.GetCorner(c.index);
    EXPECT_EQ(q.x, c.x + 10);
    EXPECT_EQ(q.y, c.y + 20);
    // The opposite corner stays.
    RoundedFloatPoint opposite = moved.GetCorner((c.index + 2) % 4);
    RoundedFloatPoint original = r.GetCorner((c.index + 2) % 4);
    EXPECT_EQ(opposite.x, original.x);
    EXPECT_EQ(opposite.y, original.y);
  }
  // These are the nearest indices on either side of the valid range 0 to 3.
  for (int bad : {-1, 4}) {
    try {
      r.GetCorner(bad);
      FAIL() << bad;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), 4);
    }
    EXPECT_THROW(r.SetCorner(bad, 0, 0), LException);
  }
}

TEST(RoundedFloatRect, ContainmentIsStrict) {
  RoundedFloatRect r(0, 0, 10, 10);
  EXPECT_FALSE(r.ContainsRect(r));
  EXPECT_TRUE(r.ContainsRect(RoundedFloatRect(0.1f, 0.1f, 9.9f, 9.9f)));
  EXPECT_FALSE(r.ContainsRect(RoundedFloatRect(0, 1, 9, 9)));
  struct Case {
    float x, y, slop;
    bool inside;
  } cases[] = {{5, 5, 0, true},         {0, 5, 0, false},           {0, 5, 0.5f, true},
               {-0.5f, 5, 0.5f, false}, {10.4f, 10.4f, 0.5f, true}, {5, 11, 0.5f, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(r.ContainsWithSlop(RoundedFloatPoint(c.x, c.y), c.slop), c.inside)
        << c.x << "," << c.y << " slop " << c.slop;
  }
}

TEST(RoundedFloatRect, IntersectNeedsARoundedArea) {
  RoundedFloatRect a(0, 0, 10, 10);
  RoundedFloatRect out(9, 9, 9, 9);
  // The common area keeps its fractions: bottom is 5.5, although the decision whether there is an
  // area uses rounded extents.
  EXPECT_TRUE(a.Intersect(RoundedFloatRect(5, -5, 20, 5.5f), out));
  EXPECT_EQ(out.left, 5.0f);
  EXPECT_EQ(out.top, 0.0f);
  EXPECT_EQ(out.right, 10.0f);
  EXPECT_EQ(out.bottom, 5.5f);
  // Overlapping by 0.4: the rounded width is 0.
  out.Set(9, 9, 9, 9);
  // The strip runs from 9.6 to 10. On failure the output is cleared, so callers cannot read the 9s
  // left from before.
  EXPECT_FALSE(a.Intersect(RoundedFloatRect(9.6f, 0, 20, 10), out));
  EXPECT_EQ(out.left, 0.0f);
  EXPECT_EQ(out.right, 0.0f);
  EXPECT_EQ(out.bottom, 0.0f);
}

// The stored form is a four-byte version, 1, then left, top, right and bottom as big-endian 32-bit
// floats: 4 + 4 * 4 = 20 bytes. 1.5 is 3F C0 00 00 and 1024.25 is 44 80 08 00.
TEST(RoundedFloatRect, StreamForm) {
  RoundedFloatRect r(1.5f, -2.0f, 0.0f, 1024.25f);
  LHandleStream s;
  r.Write(s);
  ASSERT_EQ(s.GetLength(), 20);
  const uint8_t expected[20] = {0, 0, 0, 1, 0x3F, 0xC0, 0,    0,    0xC0, 0,
                                0, 0, 0, 0, 0,    0,    0x44, 0x80, 0x08, 0};
  EXPECT_EQ(std::memcmp(*s.GetDataHandle(), expected, 20), 0);

  // The version is not checked on reading.
  std::memcpy(*s.GetDataHandle(), "\0\0\0\x07", 4);
  // The marker still stands at 20 after writing, as patching the bytes through the handle does not
  // move it. Without the rewind, Read would find nothing.
  s.SetMarker(0);
  RoundedFloatRect back;
  back.Read(s);
  EXPECT_EQ(back.left, 1.5f);
  EXPECT_EQ(back.top, -2.0f);
  EXPECT_EQ(back.right, 0.0f);
  EXPECT_EQ(back.bottom, 1024.25f);

  // With one byte gone, the version and the first three floats are still complete and only bottom,
  // the last one, is short. Its old value must survive the exception.
  s.SetLength(19);
  s.SetMarker(0);
  RoundedFloatRect untouched(7, 7, 7, 7);
  EXPECT_THROW(untouched.Read(s), LException);
  EXPECT_EQ(untouched.bottom, 7.0f);
}

// A device list the test chooses.
class FakeScreens : public ScreenDeviceSource {
 public:
  explicit FakeScreens(std::vector<ScreenDeviceInfo> screens) : mScreens(std::move(screens)) {}
  // Returns a copy, so the fake's own list stays the same however often it is asked.
  std::vector<ScreenDeviceInfo> Screens() override { return mScreens; }

 private:
  std::vector<ScreenDeviceInfo> mScreens;
};

class BestScreenTest : public ::testing::Test {
 protected:
  // The installed source is a local object of the test body. Removing it here, which also happens
  // after a failed ASSERT, keeps later tests from reaching an object that no longer exists.
  void TearDown() override { SetScreenDeviceSource(nullptr); }
};

// The winner is the active screen with the largest overlap. A window from 800 to 1100 shows 200
// columns on the left screen and 100 on the right, so the left wins. The inactive screen covers
// all 300 and would win if it counted.
TEST_F(BestScreenTest, PicksTheScreenShowingMost) {
  // Left screen, right screen (main), an inactive screen over both, a screen far below.
  FakeScreens screens({{LTRB(0, 0, 1000, 800), true, false},
                       {LTRB(1000, 0, 2000, 800), true, true},
                       {LTRB(0, 0, 2000, 800), false, false},
                       {LTRB(0, 2000, 1000, 2800), true, false}});
  SetScreenDeviceSource(&screens);
  std::vector<Rect> bounds;
  // The list keeps the order given and includes the inactive screen, so the indices in the table
  // below match the initializer above.
  for (GDHandle d = GetDeviceList(); d != nullptr; d = GetNextDevice(d)) {
    bounds.push_back((*d)->gdRect);
  }
  // Has to stop the test on a mismatch, since bounds is indexed up to 3 below.
  ASSERT_EQ(bounds.size(), 4u);
  EXPECT_TRUE(SameRect((*GetMainDevice())->gdRect, bounds[1]));
  struct Case {
    const char* name;
    Rect window;
    int device;
  } cases[] = {
      {"more on the left", LTRB(800, 100, 1100, 200), 0},
      {"more on the right", LTRB(900, 100, 1200, 200), 1},
      {"equal parts go to the earlier device", LTRB(900, 100, 1100, 200), 0},
      {"on no screen: the main one", LTRB(5000, 5000, 5100, 5100), 1},
      {"empty bounds: the main one", LTRB(0, 0, 0, 0), 1},
      {"the far screen", LTRB(10, 2100, 20, 2110), 3},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRect(GetBestScreenRectForBounds(c.window), bounds[c.device])) << c.name;
  }
}

// Being in the list and being active are separate: the inactive first device still has the
// screenDevice attribute.
TEST_F(BestScreenTest, DeviceAttributes) {
  FakeScreens screens({{LTRB(0, 0, 10, 10), false, false}, {LTRB(10, 0, 20, 10), true, true}});
  SetScreenDeviceSource(&screens);
  GDHandle first = GetDeviceList();
  GDHandle second = GetNextDevice(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetNextDevice(second), nullptr);
  EXPECT_TRUE(TestDeviceAttribute(first, screenDevice));
  EXPECT_FALSE(TestDeviceAttribute(first, screenActive));
  EXPECT_TRUE(TestDeviceAttribute(second, screenActive));
  EXPECT_TRUE(TestDeviceAttribute(second, mainScreen));
  EXPECT_EQ(GetMainDevice(), second);
  // An inactive screen is never chosen, even alone under the window.
  EXPECT_EQ(GetBestScreenDeviceForBounds(LTRB(0, 0, 5, 5)), second);
}

// Callers may dereference the main device without a null check, since even an empty source yields
// one active device with a non-empty rectangle, which is also the head of the list.
TEST_F(BestScreenTest, AnEmptyListStillHasAMainScreen) {
  FakeScreens none({});
  SetScreenDeviceSource(&none);
  GDHandle main = GetMainDevice();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main, GetDeviceList());
  EXPECT_TRUE(TestDeviceAttribute(main, screenActive));
  EXPECT_FALSE(RectIsEmpty((*main)->gdRect));
}

}  // namespace
