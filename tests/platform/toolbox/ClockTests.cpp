/*
 * Checks the Toolbox clock, keyboard and Gestalt calls, with fakes for fixed answers and the
 * running system for elapsed and local time. The clock and key sources are process-wide, so a test
 * that installs a fake from its own stack sets nullptr again before it returns. Checks on real
 * time allow a small tolerance, as the paired readings are taken one after the other.
 */
#include "platform/toolbox/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace {

struct FakeClock : ToolboxClockSource {
  UInt32 Ticks() override { return 1234; }
  UInt32 Milliseconds() override { return 20567; }
  UInt32 SecondsSince1904() override { return 3000000000u; }
  SInt64 UtcSecondsSince1970() override { return 951782400; }
};

struct FakeKeys : ToolboxKeySource {
  std::set<int> down;
  // Passing the fake itself makes the map come from IsKeyDown, so GetKeys and IsVirtualKeyDown
  // answer from the same set.
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int virtualKey) override { return down.count(virtualKey) != 0; }
};

bool KeyCodeDown(const KeyMap keys, int code) {
  UInt8 bytes[16];
  std::memcpy(bytes, keys, 16);
  // Bits count from the low end of each byte: code 0x37 is 55, so byte 6, bit 7.
  return (bytes[code / 8] >> (code % 8)) & 1;
}

TEST(ClockTest, InjectedClockAnswersEveryCall) {
  FakeClock fake;
  SetToolboxClockSource(&fake);
  EXPECT_EQ(TickCount(), 1234u);
  EXPECT_EQ(MillisecondCount(), 20567u);
  UInt32 secs = 0;
  GetDateTime(&secs);
  EXPECT_EQ(secs, 3000000000u);
  EXPECT_EQ(GetUtcSeconds(), 951782400);
  SetToolboxClockSource(nullptr);
  EXPECT_NE(TickCount(), 1234u);
}

TEST(ClockTest, SystemClockRunsAtSixtyHertz) {
  UInt32 ms0 = MillisecondCount(), t0 = TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  UInt32 ms1 = MillisecondCount(), t1 = TickCount();
  ASSERT_GE(ms1 - ms0, 120u);
  double expectedTicks = (ms1 - ms0) * 60.0 / 1000.0;
  // 120 ms is 7.2 ticks; the margin covers whole-tick rounding. The unsigned differences stay
  // right if a counter wraps between the readings.
  EXPECT_NEAR(double(t1 - t0), expectedTicks, 2.0);
}

TEST(ClockTest, LocalDateIsUtcPlusAZoneOffset) {
  UInt32 local = 0;
  GetDateTime(&local);
  SInt64 utc = GetUtcSeconds();
  SInt64 offset = SInt64(local) - (utc + 2082844800);
  EXPECT_LE(offset < 0 ? -offset : offset, 14 * 3600 + 2);
  // C++ keeps the sign in a remainder, hence the second % to bring it into 0 to 899. West of UTC,
  // -12601 gives -1, then 899, which passes as one second off a quarter hour.
  SInt64 rest = ((offset % 900) + 900) % 900;
  EXPECT_TRUE(rest <= 2 || rest >= 898) << "zone offsets are whole quarter hours: " << offset;
}

TEST(ClockTest, KeyMapUsesToolboxKeyCodes) {
  FakeKeys keys;
  keys.down = {'A', 0x10 /* shift */, 0x11 /* ctrl: command */, 0x26 /* up arrow */};
  SetToolboxKeySource(&keys);
  KeyMap map;
  GetKeys(map);
  EXPECT_TRUE(KeyCodeDown(map, 0x00));   // a
  EXPECT_TRUE(KeyCodeDown(map, 0x38));   // shift
  EXPECT_TRUE(KeyCodeDown(map, 0x37));   // command
  EXPECT_TRUE(KeyCodeDown(map, 0x7E));   // up arrow
  EXPECT_FALSE(KeyCodeDown(map, 0x01));  // s
  int total = 0;
  for (int code = 0; code < 128; ++code) total += KeyCodeDown(map, code);
  // Counting the whole map catches a stray bit that the single lookups above would miss.
  EXPECT_EQ(total, 4);
  EXPECT_TRUE(IsVirtualKeyDown('A'));
  EXPECT_FALSE(IsVirtualKeyDown('B'));
  SetToolboxKeySource(nullptr);
#ifndef _WIN32
  // The map still holds the four bits from before, so GetKeys must clear them, not merely add
  // none.
  GetKeys(map);
  for (int code = 0; code < 128; ++code) EXPECT_FALSE(KeyCodeDown(map, code));
#endif
}

// While a key posted on is handled, Shift, Ctrl and Alt are what they were when it was pressed,
// whatever the keyboard says now; other keys and the time after it read the keyboard.
TEST(ClockTest, AKeysOwnModifiersAnswerWhileItIsHandled) {
  FakeKeys keys;
  keys.down = {0x10, 'A'};  // Shift still down, Alt already let go
  SetToolboxKeySource(&keys);
  {
    StKeyEventModifiers pressed(false, false, true);
    EXPECT_FALSE(IsVirtualKeyDown(0x10));
    EXPECT_FALSE(IsVirtualKeyDown(0x11));
    EXPECT_TRUE(IsVirtualKeyDown(0x12));
    EXPECT_TRUE(IsVirtualKeyDown('A'));
    {
      StKeyEventModifiers inner(true, true, false);  // a key handled inside the first one
      EXPECT_TRUE(IsVirtualKeyDown(0x11));
      EXPECT_FALSE(IsVirtualKeyDown(0x12));
    }
    // Leaving the inner scope brings back the outer key's modifiers, not the keyboard's, where Alt
    // is up.
    EXPECT_TRUE(IsVirtualKeyDown(0x12));
  }
  EXPECT_TRUE(IsVirtualKeyDown(0x10));
  EXPECT_FALSE(IsVirtualKeyDown(0x12));
  SetToolboxKeySource(nullptr);
}

TEST(ClockTest, GestaltTable) {
  SInt32 version = 0;
  ASSERT_EQ(Gestalt('qtim', &version), noErr);
  EXPECT_GE(version, SInt32(0x04006010));
  SInt32 untouched = 77;
  EXPECT_EQ(Gestalt('zzzz', &untouched), gestaltUndefSelectorErr);
  EXPECT_EQ(untouched, 77);
  SetGestaltValue('tst1', -5);
  ASSERT_EQ(Gestalt('tst1', &untouched), noErr);
  EXPECT_EQ(untouched, -5);
}

}  // namespace
