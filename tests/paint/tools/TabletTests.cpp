#include "paint/tools/Tablet.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A tablet whose queue the test fills; cursor 1 is the pen's tip, cursor 2 its eraser end.
class FakeTablet : public TabletSource {
 public:
  bool Open() override { return present; }
  TabletCalibration Calibrate(UInt32 cursor) override {
    calibrated.push_back(cursor);
    TabletCalibration c;
    c.pressureButton = 0;
    c.pressureMinimum = 0;
    c.pressureRange = cursor == 2 ? 511 : 1023;
    c.pressMark = 100;
    c.rangeAboveMark = (cursor == 2 ? 511 : 1023) - 100;
    return c;
  }
  SInt32 Take(TabletPacket* out, SInt32 max) override {
    SInt32 n = 0;
    while (!queue.empty() && n < max) out[n++] = queue.front(), queue.pop_front();
    return n;
  }
  SInt32 Peek(TabletPacket* out, SInt32 max) override {
    SInt32 n = 0;
    for (const TabletPacket& p : queue)
      if (n < max) out[n++] = p;
    return n;
  }
  void Add(UInt32 cursor, UInt32 pressure, bool tipDown, SInt32 altitude = 900) {
    TabletPacket p;
    p.cursor = cursor;
    p.pressure = pressure;
    p.buttons = tipDown ? 1u : 0u;
    p.altitude = altitude;
    queue.push_back(p);
  }
  bool present = true;
  std::deque<TabletPacket> queue;
  std::vector<UInt32> calibrated;
};

TEST(Tablet, PressureScalesFromThePressMarkWhileTheTipIsDownElseOverTheAxis) {
  struct Case {
    UInt32 pressure;
    bool tipDown;
    SInt32 expected;
  } cases[] = {
      // Tip down: (pressure - 100) x 255 / 923, rounded; below the mark it goes negative.
      {100, true, 0},
      {1023, true, 255},
      {561, true, 127},
      {50, true, -14},
      // Tip up: pressure x 255 / 1023.
      {100, false, 25},
      {1023, false, 255},
      {0, false, 0},
  };
  for (const Case& c : cases) {
    FakeTablet fake;
    Tablet tablet(&fake);
    ASSERT_TRUE(tablet.Open());
    fake.Add(1, c.pressure, c.tipDown);
    EXPECT_EQ(tablet.GetPressure(), c.expected) << c.pressure << (c.tipDown ? " down" : " up");
  }
}

TEST(Tablet, ANewCursorIsCalibratedBeforeItsPressureIsScaled) {
  FakeTablet fake;
  Tablet tablet(&fake);
  tablet.Open();
  fake.Add(1, 1023, false);
  EXPECT_EQ(tablet.GetPressure(), 255);
  fake.Add(1, 500, false);
  tablet.GetPressure();
  EXPECT_EQ(fake.calibrated, std::vector<UInt32>{1});
  // The eraser end has an axis of half the length: the same packet reads twice as hard.
  fake.Add(2, 500, false);
  EXPECT_EQ(tablet.GetPressure(), 250);
  EXPECT_EQ(fake.calibrated, (std::vector<UInt32>{1, 2}));
}

TEST(Tablet, AnEmptyQueueKeepsTheLastPressureAndOnlyTheNewestPacketCounts) {
  FakeTablet fake;
  Tablet tablet(&fake);
  tablet.Open();
  fake.Add(1, 1023, false);
  fake.Add(1, 100, false);
  EXPECT_EQ(tablet.GetPressure(), 25);
  EXPECT_EQ(tablet.GetPressure(), 25);
  EXPECT_FALSE(tablet.PacketsWaiting());
}

TEST(Tablet, AnInvertedPenIsSeenWithoutTakingThePackets) {
  FakeTablet fake;
  Tablet tablet(&fake);
  tablet.Open();
  EXPECT_EQ(tablet.IsPenInverted(), 0);
  fake.Add(2, 300, true, -450);
  EXPECT_EQ(tablet.IsPenInverted(), kPenInverted);
  EXPECT_TRUE(tablet.PacketsWaiting());
  tablet.Flush();
  EXPECT_FALSE(tablet.PacketsWaiting());
}

TEST(Tablet, WithoutATabletEveryReadAnswersAsIfNoneExisted) {
  for (bool sourceGiven : {false, true}) {
    FakeTablet fake;
    fake.present = false;
    Tablet tablet(sourceGiven ? &fake : nullptr);
    EXPECT_FALSE(tablet.Open());
    EXPECT_FALSE(tablet.Open()) << "a failed open is not repeated";
    EXPECT_EQ(tablet.GetPressure(), 255);
    EXPECT_EQ(tablet.IsPenInverted(), 0);
    EXPECT_FALSE(tablet.PacketsWaiting());
    tablet.Flush();
  }
}

TEST(Tablet, MulDivRoundsToTheNearestAndAnswersMinusOneForAZeroDivisor) {
  struct Case {
    SInt32 a, b, c, expected;
  } cases[] = {
      {100, 255, 1023, 25}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 255, 0, -1}, {923, 255, 923, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TabletMulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

}  // namespace
