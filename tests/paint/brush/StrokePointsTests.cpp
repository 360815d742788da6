/*
 * Exercises two lists that handle stroke points as plain bytes: a ring that gives up its oldest
 * entries and an array that grows and keeps all of them. Records are copied in and out through
 * pointers, so the element size given to the constructor has to match the record. Entries are told
 * apart by their first number.
 */
#include "paint/brush/StrokePoints.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/LException.h"

namespace {

// Stroke points are 28-byte records; the lists see only their bytes.
struct P {
  SInt32 v[7];
};
P Pt(SInt32 n) { return P{{n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6}}; }
SInt32 Id(const P& p) { return p.v[0]; }

TEST(StrokePoints, RingForgetsItsOldest) {
  CircularList ring(sizeof(P), 3);
  const P a = Pt(1), b = Pt(2), c = Pt(3);
  // The answer is not a sign of storage: the second and third pushes give false, yet both points
  // are popped again below.
  EXPECT_TRUE(ring.Push(&a));
  EXPECT_FALSE(ring.Push(&b));
  EXPECT_FALSE(ring.Push(&c));
  // A ring made with 3 slots ends up holding 2 points. The high-water mark still reaches 3, and
  // the first point is the one that went.
  EXPECT_EQ(ring.Count(), 2);
  EXPECT_EQ(ring.HighWater(), 3);
  P out{};
  ASSERT_TRUE(ring.Get(0, &out));
  EXPECT_EQ(Id(out), 2);
  ASSERT_TRUE(ring.Pop(&out));
  EXPECT_EQ(Id(out), 2);
  ASSERT_TRUE(ring.Pop(&out));
  EXPECT_EQ(Id(out), 3);
  EXPECT_FALSE(ring.Pop(&out));
  EXPECT_FALSE(ring.DropOldest());
  EXPECT_FALSE(ring.Get(0, &out));
}

TEST(StrokePoints, ArrayClampsIndicesAndDropsNewest) {
  BrushPointArray arr(sizeof(P), 4);
  for (SInt32 n : {1, 2, 3}) {
    const P p = Pt(n);
    arr.Push(&p);
  }
  EXPECT_EQ(arr.Count(), 3);
  P out{};
  // An index past either end is moved to the nearest point: with three points, 5 reads the last
  // and -2 the first.
  struct Case {
    SInt32 index, id;
  } cases[] = {{5, 3}, {-2, 1}, {1, 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(arr.Get(c.index, &out));
    EXPECT_EQ(Id(out), c.id) << c.index;
  }
  const P x = Pt(9);
  // Writing clamps as well, so index 7 replaces the last point, at index 2, and does not lengthen
  // the array.
  ASSERT_TRUE(arr.Set(7, &x));
  arr.Get(2, &out);
  EXPECT_EQ(Id(out), 9);
  ASSERT_TRUE(arr.DropNewest());
  EXPECT_EQ(arr.Count(), 2);
  arr.Get(0, &out);
  EXPECT_EQ(Id(out), 1);
  arr.Get(1, &out);
  EXPECT_EQ(Id(out), 2);
  EXPECT_EQ(out.v[6], 8);  // all 28 bytes travel
}

TEST(StrokePoints, ArrayOfAnyLengthKeepsEveryPoint) {
  // A long stroke outgrows its first block many times; its start must survive.
  BrushPointArray arr(sizeof(P), 4);
  for (SInt32 n = 0; n < 5000; ++n) {
    const P p = Pt(n);
    EXPECT_TRUE(arr.Push(&p));
  }
  ASSERT_EQ(arr.Count(), 5000);
  P out{};
  for (SInt32 n : {0, 1, 2499, 2500, 4999}) {
    arr.Get(n, &out);
    EXPECT_EQ(Id(out), n);
  }
  // Pushing after a drop appends right after the last kept point.
  arr.DropNewest();
  const P x = Pt(-1);
  arr.Push(&x);
  arr.Get(4999, &out);
  EXPECT_EQ(Id(out), -1);
}

TEST(StrokePoints, ShrinkToFitKeepsThePoints) {
  BrushPointArray arr(sizeof(P), 10);
  for (SInt32 n : {1, 2, 3}) {
    const P p = Pt(n);
    arr.Push(&p);
  }
  // Taken before the shrink, so the copy has to keep its capacity of 10 and its three points
  // whatever happens to the original.
  BrushPointArray copy(arr);
  arr.ShrinkToFit();
  EXPECT_EQ(arr.Capacity(), 3);
  P out{};
  for (SInt32 i = 0; i < 3; ++i) {
    arr.Get(i, &out);
    EXPECT_EQ(Id(out), i + 1);
  }
  // A shrunk array still takes more points; the copy is independent of it.
  const P p = Pt(4);
  arr.Push(&p);
  arr.Get(3, &out);
  EXPECT_EQ(Id(out), 4);
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Capacity(), 10);
}

TEST(StrokePoints, EmptyArrayAndBadSizes) {
  BrushPointArray arr(sizeof(P), 2);
  P out{};
  const P p = Pt(1);
  EXPECT_FALSE(arr.Get(0, &out));
  EXPECT_FALSE(arr.Set(0, &p));
  EXPECT_FALSE(arr.DropNewest());
  // Shrinking with no points stored must leave an array that can still grow, which the next push
  // proves.
  arr.ShrinkToFit();
  EXPECT_TRUE(arr.Push(&p));
  EXPECT_EQ(arr.Count(), 1);
  try {
    CircularList bad(sizeof(P), 0);
    FAIL() << "no throw";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), 'nilP');
    EXPECT_NE(std::string(e.what()).find("0 slots of 28 bytes"), std::string::npos) << e.what();
  }
}

}  // namespace
