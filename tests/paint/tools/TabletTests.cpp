/*
 * Drives a Tablet through a fake source whose packet queue each test fills by hand, then checks
 * what the reads answer. A pressure read opens the tablet if needed, takes the waiting packets,
 * calibrates a cursor it has not met and scales the newest pressure to 0..255. Tilt comes from the
 * newest packet too, while the inverted-pen and waiting checks leave the queue alone. The
 * remaining tests call the free functions beneath this directly: the rounding division, the
 * pressure scaling and the readers that turn raw bytes into calibrations and packets.
 */
#include "paint/tools/Tablet.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

namespace {

// A tablet whose queue the test fills; cursor 1 is the pen's tip, cursor 2 its eraser end.
class FakeTablet : public TabletSource {
 public:
  bool Open() override { return present; }
  // Logs each call, so a test can tell how often and in what order cursors were calibrated. The
  // range above the mark is 923 for the tip and 411 for the eraser.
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
  // Hands over the oldest packets first and removes them; what exceeds max stays queued for the
  // next call.
  SInt32 Take(TabletPacket* out, SInt32 max) override {
    SInt32 n = 0;
    while (!queue.empty() && n < max) out[n++] = queue.front(), queue.pop_front();
    return n;
  }
  // Copies in the same order as Take but removes nothing.
  SInt32 Peek(TabletPacket* out, SInt32 max) override {
    SInt32 n = 0;
    for (const TabletPacket& p : queue)
      if (n < max) out[n++] = p;
    return n;
  }
  // 3600 units make a full turn, so upright is 900. Both values are written even when the answer
  // is false, so a caller has to go by the result.
  bool Orientation(SInt32& azimuth, SInt32& altitude) override {
    azimuth = altitude = 3600;
    return tilt;
  }
  void Close() override { ++closed; }
  void Add(UInt32 cursor, UInt32 pressure, bool tipDown, SInt32 altitude = 900) {
    TabletPacket p;
    p.cursor = cursor;
    p.pressure = pressure;
    // Bit 0 matches the pressureButton of 0 that Calibrate reports; that bit decides which of the
    // two scales applies.
    p.buttons = tipDown ? 1u : 0u;
    p.altitude = altitude;
    queue.push_back(p);
  }
  bool present = true;
  bool tilt = false;
  int closed = 0;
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
    // Declared before the tablet that points to it, so it is destroyed after it.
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
  // The value does not matter here: the read only shows that a known cursor is not calibrated a
  // second time.
  tablet.GetPressure();
  EXPECT_EQ(fake.calibrated, std::vector<UInt32>{1});
  // The eraser end has an axis of half the length: the same packet reads twice as hard.
  fake.Add(2, 500, false);
  // 500 x 255 / 511 = 249.5, rounded to 250; on the tip's axis the same packet would give 125.
  EXPECT_EQ(tablet.GetPressure(), 250);
  EXPECT_EQ(fake.calibrated, (std::vector<UInt32>{1, 2}));
}

TEST(Tablet, AnEmptyQueueKeepsTheLastPressureAndOnlyTheNewestPacketCounts) {
  FakeTablet fake;
  Tablet tablet(&fake);
  tablet.Open();
  fake.Add(1, 1023, false);
  fake.Add(1, 100, false);
  // The older packet alone would have given 255. The second read finds the queue empty and repeats
  // 25.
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
  // The packet is still queued, so a later pressure read can take it.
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
    // With no tablet the pressure is the top of the scale, not 0.
    EXPECT_EQ(tablet.GetPressure(), 255);
    EXPECT_EQ(tablet.IsPenInverted(), 0);
    EXPECT_FALSE(tablet.PacketsWaiting());
    tablet.Flush();
  }
}

// Halves round away from zero: 3 / 2 gives 2 and -3 / 2 gives -2.
TEST(Tablet, MulDivRoundsToTheNearestAndAnswersMinusOneForAZeroDivisor) {
  struct Case {
    SInt32 a, b, c, expected;
  } cases[] = {
      {100, 255, 1023, 25}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 255, 0, -1}, {923, 255, 923, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TabletMulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(Tablet, MulDivAnswersMinusOneWhenTheQuotientLeaves32Bits) {
  EXPECT_EQ(TabletMulDiv(SInt64(0xFFFFFFFFu), 255, 1), -1);
  // A packet pressure beyond the signed range, less a negative mark, does not wrap.
  TabletPacket packet;
  packet.pressure = 0xFFFFFFFFu;
  TabletCalibration c;
  c.pressureButton = 40;  // bit 8: the tip is up
  // Written as a difference because 2147483648 does not fit an int before the minus sign is
  // applied.
  c.pressureMinimum = -2147483647 - 1;
  c.pressureRange = 1023;
  EXPECT_EQ(ScalePressure(packet, c), 1605889531);  // (2^32 - 1 + 2^31) x 255 / 1023
  c.pressureRange = 1;
  EXPECT_EQ(ScalePressure(packet, c), -1);
}

// Little-endian 32-bit words.
std::vector<UInt8> Words(std::initializer_list<UInt32> words) {
  std::vector<UInt8> bytes;
  for (UInt32 w : words)
    for (int k = 0; k < 4; ++k) bytes.push_back(UInt8(w >> (8 * k)));
  return bytes;
}

TEST(Tablet, ACursorsCalibrationIsReadFromItsAnswersAndShortAnswersKeepTheDefaults) {
  // The pen tip is physical button 2, logical button 0; the axis runs 0..1023, the press mark 100.
  const UInt8 button[] = {2};
  // Indexed by physical button, holding the logical one: entry 2 is 0.
  const UInt8 map[] = {1, 2, 0, 3};
  const std::vector<UInt8> axis = Words({0, 1023, 0, 0}), marks = Words({50, 100});
  TabletCursorAnswers a;
  a.pressureButton = button;
  a.pressureButtonSize = 1;
  a.buttonMap = map;
  a.buttonMapSize = 4;
  // The answers only point at these vectors, which must live as long as they are read. Sizes are
  // in bytes: 16 and 8.
  a.pressureAxis = axis.data();
  a.pressureAxisSize = UInt32(axis.size());
  a.marks = marks.data();
  a.marksSize = UInt32(marks.size());
  TabletCalibration c = CalibrationFromAnswers(a);
  EXPECT_EQ(c.pressureButton, 0u);
  EXPECT_EQ(c.pressureMinimum, 0);
  EXPECT_EQ(c.pressureRange, 1023);
  EXPECT_EQ(c.pressMark, 100);
  EXPECT_EQ(c.rangeAboveMark, 923);
  // The worked values: tip down, 100 gives 0 and 1023 gives 255; tip up, 100 gives 25.
  TabletPacket packet;
  packet.buttons = 1;
  packet.pressure = 100;
  EXPECT_EQ(ScalePressure(packet, c), 0);
  packet.pressure = 1023;
  EXPECT_EQ(ScalePressure(packet, c), 255);
  packet.buttons = 0;
  packet.pressure = 100;
  EXPECT_EQ(ScalePressure(packet, c), 25);

  // A physical button past the map keeps its number; answers too short to hold their record
  // leave the defaults (no axis: MulDiv's -1 for every pressure).
  a.buttonMapSize = 2;
  // Seven bytes fall one short of the axis's first two words, and the four bytes of marks hold
  // only the first mark.
  a.pressureAxisSize = 7;
  a.marksSize = 4;
  c = CalibrationFromAnswers(a);
  EXPECT_EQ(c.pressureButton, 2u);
  EXPECT_EQ(c.pressureRange, 0);
  EXPECT_EQ(c.rangeAboveMark, 0);
  EXPECT_EQ(ScalePressure(packet, c), -1);
  a.pressureButtonSize = 0;
  EXPECT_EQ(CalibrationFromAnswers(a).pressureButton, 255u);
}

TEST(Tablet, PacketsAreReadFieldByFieldAndTheirCountIsHeldToTheRoom) {
  std::vector<UInt8> bytes;
  // A packet is nine words, 36 bytes. Checking the third one also proves the stride, since it
  // starts at byte 72.
  for (UInt32 i = 0; i < 3; ++i) {
    const std::vector<UInt8> one =
        Words({1000 + i, 7, 1, 0xFFFFFFFFu, 20, 500 + i, 10, UInt32(-450), 0});
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  TabletPacket out[3];
  ASSERT_EQ(ReadTabletPackets(bytes.data(), 3, 3, out), 3);
  EXPECT_EQ(out[2].time, 1002u);
  EXPECT_EQ(out[2].cursor, 7u);
  EXPECT_EQ(out[2].x, -1);
  EXPECT_EQ(out[2].y, 20);
  EXPECT_EQ(out[2].pressure, 502u);
  EXPECT_EQ(out[2].altitude, -450);
  // The buffer holds just three packets, so trusting the count of 40 would read and write past
  // both arrays.
  EXPECT_EQ(ReadTabletPackets(bytes.data(), 40, 3, out), 3) << "more than the room";
  EXPECT_EQ(ReadTabletPackets(bytes.data(), -1, 3, out), 0) << "a failed call";
}

TEST(Tablet, TiltIsThePensLeanFromUprightInQuarterTurnsOfItsOrientationUnits) {
  FakeTablet fake;
  fake.tilt = true;
  Tablet tablet(&fake);
  SInt32 a = -1, b = -1;
  tablet.GetTilt(a, b);
  EXPECT_EQ(a, 0) << "no context yet";
  ASSERT_TRUE(tablet.Open());
  EXPECT_EQ(tablet.GetMaxTilt(), 900);
  struct Case {
    // The lean is 900 less the altitude's size, never below 0: -300 gives 600 and 2000 gives 0.
    SInt32 altitude, lean;
  } cases[] = {{900, 0}, {450, 450}, {0, 900}, {-300, 600}, {2000, 0}};
  for (const Case& c : cases) {
    fake.Add(1, 500, true, c.altitude);
    tablet.GetTilt(a, b);
    EXPECT_EQ(a, c.lean) << c.altitude;
    EXPECT_EQ(b, 0);
  }
  // The pressure read takes the queue too: the tilt stays the newest packet's.
  fake.Add(1, 500, true, 300);
  tablet.GetPressure();
  tablet.GetTilt(a, b);
  EXPECT_EQ(a, 600);

  FakeTablet flat;
  Tablet without(&flat);
  without.Open();
  flat.Add(1, 500, true, 300);
  // a still holds 600 from the other tablet, so a 0 shows that it was written.
  without.GetTilt(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(without.GetMaxTilt(), 0);
}

TEST(Tablet, ItOpensOnTheFirstPressureReadAndClosesItsLibraryOnce) {
  FakeTablet fake;
  Tablet tablet(&fake);
  fake.Add(1, 1023, false);
  EXPECT_EQ(tablet.GetPressure(), 255);
  EXPECT_TRUE(tablet.IsOpen());
  fake.Add(1, 100, false);
  EXPECT_TRUE(tablet.PacketsWaiting());
  tablet.Flush();
  EXPECT_FALSE(tablet.PacketsWaiting());
  // Flush drops packets without reading them, so the last pressure, 255, stands; 100 would have
  // given 25.
  EXPECT_EQ(tablet.GetPressure(), 255) << "the flushed packet never counted";
  tablet.Close();
  EXPECT_EQ(fake.closed, 1);
  EXPECT_FALSE(tablet.PacketsWaiting());
  Tablet none(nullptr);
  EXPECT_EQ(none.GetPressure(), 255);
  EXPECT_EQ(none.GetMaxTilt(), 0);
  EXPECT_EQ(none.IsPenInverted(), 0);
  none.Close();
}

}  // namespace
