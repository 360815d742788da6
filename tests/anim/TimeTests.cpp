#include <gtest/gtest.h>

#include <limits>

#include "anim/Range.h"
#include "anim/Time.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt64 kMin = std::numeric_limits<SInt64>::min();
constexpr SInt64 kMax = std::numeric_limits<SInt64>::max();

Time At30(SInt64 value) { return Time(value, 1000, 30000); }

TEST(Time, Constructors) {
  Time unset;
  EXPECT_TRUE(unset.IsUnset());
  EXPECT_EQ(unset.GetValue(), 0);
  Time zero(12345);  // the argument is not used
  EXPECT_EQ(zero.GetValue(), 0);
  EXPECT_EQ(zero.GetTimeScale(), 1);
  EXPECT_EQ(zero.GetFrameDuration(), 1);
  EXPECT_FALSE(zero.IsUnset());
  Time second(30000, 1000, 30000);
  EXPECT_EQ(second.GetFrameDuration(), 1000);
  EXPECT_EQ(second.GetTimeScale(), 30000);
  Time inBase(7, second);
  EXPECT_TRUE(inBase.HasSameBase(second));
  EXPECT_EQ(inBase.GetValue(), 7);
  EXPECT_TRUE(Time(0, 0, 5).IsUnset());
  EXPECT_TRUE(Time(0, 5, 0).IsUnset());
}

TEST(Time, Comparisons) {
  struct Case {
    Time a, b;
    bool eq, lt, le;
  } cases[] = {
      {Time(30000, 1000, 30000), Time(1, 1, 1), true, false, true},
      {Time(1, 1, 1), Time(25, 1, 25), true, false, true},
      {At30(1), At30(2), false, true, true},
      {At30(kMin), At30(kMax), false, true, true},
      // One base compares exactly although both are the same double.
      {At30(kMax), At30(kMax - 1), false, false, false},
      {At30((SInt64(1) << 60) + 1), At30(SInt64(1) << 60), false, false, false},
      // Across bases the doubles decide: these round to the same number of seconds.
      {Time((SInt64(1) << 60) + 1, 1, 3), Time(SInt64(1) << 60, 1, 3 * 2), false, false, false},
      {Time(1, 1, 3), Time(1, 1, 2), false, true, true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.a == c.b, c.eq) << i;
    EXPECT_EQ(c.a != c.b, !c.eq) << i;
    EXPECT_EQ(c.a < c.b, c.lt) << i;
    EXPECT_EQ(c.a <= c.b, c.le) << i;
    EXPECT_EQ(c.a > c.b, !c.le) << i;
    EXPECT_EQ(c.a >= c.b, !c.lt) << i;
  }
}

TEST(Time, ArithmeticConvertsByTimeScalesAlone) {
  struct Case {
    const char* what;
    Time result;
    SInt64 value;
  } cases[] = {
      {"one frame at 25 into 30000", Time(0, 1, 30000) + Time(1, 1, 25), 1200},
      {"1 unit at scale 3 into scale 2", Time(0, 1, 2) + Time(1, 1, 3), 0},
      {"-1 unit truncates to 0", Time(0, 1, 2) + Time(-1, 1, 3), 0},
      {"durations do not take part", Time(10, 1, 30) + Time(5, 999, 30), 15},
      {"minus", At30(10) - Time(1, 1, 1), 10 - 30000},
      {"times", At30(6) * At30(7), 42},
      {"sum wraps", At30(kMax) + At30(1), kMin},
      {"difference wraps", At30(kMin) - At30(1), kMax},
      {"product wraps", At30(SInt64(1) << 62) * At30(4), 0},
      {"conversion product wraps", Time(0, 1, 4) + Time(SInt64(1) << 62, 1, 1), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.GetValue(), c.value) << c.what;
  }
  Time sum = Time(0, 1, 30000) + Time(1, 1, 25);
  EXPECT_EQ(sum.GetTimeScale(), 30000);  // the result keeps the left side's base
  EXPECT_EQ(sum.GetFrameDuration(), 1);
  Time t = At30(100);
  t += Time(1, 1, 1);
  EXPECT_EQ(t.GetValue(), 30100);
}

TEST(Time, DivideRoundedLooksAtTheFirstDecimalOnly) {
  struct Case {
    SInt64 a, b, q;
  } cases[] = {{7, 2, 4},
               {5, 3, 2},
               {29, 20, 1},
               {149, 100, 1},
               {15, 10, 2},
               {-7, 2, -3},
               {-3, 2, -1},
               {7, -2, -3},
               {-7, -2, 4},
               {0, 5, 0},
               {1, 3, 0},
               {2, 3, 1},
               {kMax / 10, 1, kMax / 10}};
  for (const Case& c : cases)
    EXPECT_EQ(At30(c.a).DivideRounded(At30(c.b)).GetValue(), c.q) << c.a << " / " << c.b;
  // Scaling by a ratio of two times: * then DivideRounded.
  EXPECT_EQ((At30(100) * At30(3)).DivideRounded(At30(7)).GetValue(), 43);
}

TEST(Time, UndefinedDivisionsHaveOneAnswer) {
  EXPECT_EQ(At30(5).DivideRounded(At30(0)).GetValue(), 0);
  EXPECT_EQ((At30(5) + Time(3, 1, 0)).GetValue(), 5);  // converting from scale 0 adds 0
  EXPECT_EQ(TruncatingDivide(kMin, -1), kMin);
  EXPECT_EQ(TruncatingDivide(-7, 2), -3);
}

TEST(Time, ConvertToAndBase) {
  Time t(45, 1, 30);
  t.ConvertTo(Time(0, 40, 1000));
  EXPECT_EQ(t.GetValue(), 1500);
  EXPECT_EQ(t.GetTimeScale(), 1000);
  EXPECT_EQ(t.GetFrameDuration(), 40);
  Time odd(1, 1, 3);
  odd.ConvertTo(Time(0, 1, 2));
  EXPECT_EQ(odd.GetValue(), 0);
  t.SetBase(1, 25);  // the value stays
  EXPECT_EQ(t.GetValue(), 1500);
  SInt64 duration = 0, scale = 0;
  t.GetBase(&duration, &scale);
  EXPECT_EQ(duration, 1);
  EXPECT_EQ(scale, 25);
  *t.GetValuePtr() = 3;
  EXPECT_EQ(t.GetValue(), 3);
}

TEST(Time, Seconds) {
  struct Case {
    SInt64 scale;
    double seconds;
    SInt64 value;
  } cases[] = {
      {1, 0.99999, 0},
      {30000, 1.5, 45000},
      {1, -0.99999, 0},
      {30000, -1.5, -45000},
      {1, 1e300, kMax},
      {1, -1e300, kMin},
      {1, 9223372036854775808.0, kMax},
      {1, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    Time t(0, 1, c.scale);
    t.SetSeconds(c.seconds);
    EXPECT_EQ(t.GetValue(), c.value) << c.seconds;
  }
  EXPECT_EQ(Time(45000, 1000, 30000).GetSeconds(), 1.5);
  EXPECT_EQ(Time(1, 1, 3).GetSeconds(), 1.0 / 3.0);
}

TEST(Time, StreamPutsTheDurationBeforeTheScale) {
  for (SInt32 code : {1, 2}) {
    MemoryWriter writer(NewHandle(0), code);
    Time t(kMin, 1001, 30000);
    writer.WriteObject(t);
    Handle block = writer.DetachDataHandle();
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*block);
    // The fields start after T (4), the 20-byte header, 'begn' and the version.
    const UInt8* duration = bytes + 4 + 20 + 8 + 8;
    EXPECT_EQ(code == 1 ? duration[7] : duration[0], 1001 & 0xFF) << code;
    MemoryReader reader(block, code);
    Time back;
    reader.ReadObject(back);
    EXPECT_EQ(back.GetValue(), kMin);
    EXPECT_EQ(back.GetFrameDuration(), 1001);
    EXPECT_EQ(back.GetTimeScale(), 30000);
  }
}

}  // namespace
