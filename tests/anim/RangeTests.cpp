#include <gtest/gtest.h>

#include "anim/Range.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "platform/toolbox/MacMemory.h"

namespace {

Time T(SInt64 value) { return Time(value, 1, 30); }
using TimeRange = Range<Time>;

SInt32 CodeOf(void (*f)()) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(Range, OrderAndEmptiness) {
  EXPECT_EQ(CodeOf([] { TimeRange r(T(5), T(4)); }), -1);
  TimeRange point(T(3), T(3));
  EXPECT_TRUE(point.IsZeroLength());
  EXPECT_TRUE(point.Contains(T(3)));
  EXPECT_FALSE(point.Contains(T(2)));
  EXPECT_FALSE(point.Contains(T(4)));

  TimeRange empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.Contains(T(0)));
  EXPECT_FALSE(empty.Contains(Time()));
  EXPECT_EQ(empty.GetDuration(), Time(0));
  EXPECT_EQ(empty.GetDuration().GetTimeScale(), 1);
  EXPECT_TRUE(empty.IsZeroLength());
  EXPECT_EQ(CodeOf([] { TimeRange().GetStart(); }), -1);
  EXPECT_EQ(CodeOf([] { TimeRange().GetEnd(); }), -1);
}

TEST(Range, SetStoresBeforeItChecks) {
  TimeRange r;
  EXPECT_THROW(r.Set(T(9), T(1)), LException);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.GetStart().GetValue(), 9);
  EXPECT_EQ(r.GetEnd().GetValue(), 1);
}

TEST(Range, SetStartOrEndOnEmptyMakesAPoint) {
  TimeRange a;
  a.SetStart(T(4));
  EXPECT_EQ(a.GetEnd().GetValue(), 4);
  TimeRange b;
  b.SetEnd(T(6));
  EXPECT_EQ(b.GetStart().GetValue(), 6);
  b.SetEnd(T(10));
  EXPECT_EQ(b.GetDuration().GetValue(), 4);
  EXPECT_THROW(b.SetStart(T(11)), LException);
}

TEST(Range, DurationIsInTheEndsBase) {
  TimeRange r(Time(0, 1, 1), Time(60, 1, 30));
  Time d = r.GetDuration();
  EXPECT_EQ(d.GetTimeScale(), 30);
  EXPECT_EQ(d.GetValue(), 60);
  // Any duration of value 0 is zero length, whatever its base.
  TimeRange z(Time(0, 1, 7), Time(0, 1, 30));
  EXPECT_TRUE(z.IsZeroLength());
}

TEST(Range, ClampAndOffset) {
  TimeRange r(T(0), T(10));
  struct Case {
    SInt64 t, clamped;
  } cases[] = {{-5, 0}, {0, 0}, {4, 4}, {10, 10}, {11, 10}};
  for (const Case& c : cases) EXPECT_EQ(r.Clamp(T(c.t)).GetValue(), c.clamped) << c.t;
  r.Offset(T(5));
  EXPECT_EQ(r.GetStart().GetValue(), 5);
  EXPECT_EQ(r.GetEnd().GetValue(), 15);
  EXPECT_EQ(CodeOf([] { TimeRange().Offset(T(1)); }), -1);
  // Each end keeps its base when offset.
  TimeRange mixed(Time(0, 1, 1), Time(60, 1, 30));
  mixed.Offset(Time(1, 1, 1));
  EXPECT_EQ(mixed.GetStart().GetValue(), 1);
  EXPECT_EQ(mixed.GetEnd().GetValue(), 90);
}

TEST(Range, Intersect) {
  struct Case {
    SInt64 a0, a1, b0, b1;
    bool empty;
    SInt64 start, end;
  } cases[] = {
      {0, 10, 20, 30, true, 20, 10},  // crossed ends kept
      {0, 10, 5, 30, false, 5, 10},
      {0, 10, 2, 3, false, 2, 3},
      {0, 10, 10, 12, false, 10, 10},
  };
  for (const Case& c : cases) {
    TimeRange r = TimeRange(T(c.a0), T(c.a1)).Intersect(TimeRange(T(c.b0), T(c.b1)));
    EXPECT_EQ(r.IsEmpty(), c.empty);
    // Reach the stored ends through a copy made non-empty.
    TimeRange probe = r;
    if (probe.IsEmpty()) {
      EXPECT_THROW(probe.GetStart(), LException);
      EXPECT_EQ(probe.Clamp(T(c.start - 100)).GetValue(), c.start);  // Clamp shows the start
      EXPECT_EQ(probe.Clamp(T(c.start + 100)).GetValue(), c.end);    // and the end
    } else {
      EXPECT_EQ(probe.GetStart().GetValue(), c.start);
      EXPECT_EQ(probe.GetEnd().GetValue(), c.end);
    }
  }
}

TEST(Range, StreamFormNestsTwoTimesAndAnyNonZeroFlagIsEmpty) {
  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(TimeRange(T(2), T(8)));
  Handle block = writer.DetachDataHandle();
  UInt8* bytes = reinterpret_cast<UInt8*>(*block);
  const size_t flagAt = 4 + 20 + 8;
  EXPECT_EQ(bytes[flagAt], 0);
  {
    MemoryReader reader(block, 1);
    TimeRange back;
    reader.ReadObject(back);
    EXPECT_EQ(back.GetStart().GetValue(), 2);
    EXPECT_EQ(back.GetEnd().GetValue(), 8);
    EXPECT_EQ(back.GetEnd().GetTimeScale(), 30);
    block = reader.DetachDataHandle();
  }
  bytes = reinterpret_cast<UInt8*>(*block);
  bytes[flagAt] = 0x40;
  MemoryReader reader(block, 1);
  TimeRange back(T(0), T(1));
  reader.ReadObject(back);
  EXPECT_TRUE(back.IsEmpty());
}

}  // namespace
