/*
 * Exercises the brush record and the round tips made from it: defaults, lookup tables, rendered
 * coverage, dither and spacing. The pixel tests share one path: NewTip makes an erased port, a
 * render or dither call changes it in place, and Pixels copies the result out packed for checking.
 * Partial coverage is compared within the dither amplitude, while 0 and 255 are compared exactly
 * because the dither must leave them alone.
 */
#include "paint/brush/BrushRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/PortUtilities.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

// Tips are real offscreen ports, so each test gets the port system in a known state.
class BrushTip : public PortTest {};

// Rect takes top, left, bottom, right, so height comes before width here.
GrPortPtr NewTip(SInt16 width, SInt16 height) {
  GrPortPtr p = port_test::NewPortAt(Rect{0, 0, height, width}, kTipPixelFormat);
  EraseGrPort(p);
  return p;
}

// The tip's pixels, row by row without padding.
std::vector<UInt8> Pixels(const GrPortPtr& p) {
  // Snapshot rows lie rowBytes apart, which may exceed the width. Copying just the width of each
  // row lets the tests address a pixel as px[y * width + x].
  port_test::PortBytes b = port_test::Snapshot(p);
  std::vector<UInt8> out;
  for (SInt32 y = 0; y < p->GetHeight(); ++y)
    out.insert(out.end(), b.bytes.begin() + y * b.rowBytes,
               b.bytes.begin() + y * b.rowBytes + p->GetWidth());
  return out;
}

TEST(BrushRecord, DefaultsOfANewRecord) {
  BrushRecord r;
  // These fields start away from their defaults, so the checks below prove that InitBrushRecord
  // overwrites old values.
  r.kind = 3;
  r.size = 40;
  r.customA = Point{4, 5};
  InitBrushRecord(r);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.spacing, 15);
  EXPECT_EQ(r.size, 1);
  EXPECT_EQ(r.reservedA, 100);
  EXPECT_EQ(r.reservedB, 0);
  EXPECT_EQ(r.hardness, 0);
  EXPECT_EQ(r.style, 1);
  // The default bounds are 32 x 32 although size is 1; the two agree only after MakeTipFromRecord
  // has set the bounds from size.
  EXPECT_EQ(r.bounds.bottom, 32);
  EXPECT_EQ(r.bounds.right, 32);
  EXPECT_EQ(r.reservedC, 8);
  EXPECT_FALSE(r.tip);
  EXPECT_EQ(r.customA.v, 0);
  EXPECT_EQ(r.customA.h, 0);
}

TEST(BrushRecord, SoftTipCurveIsMonotoneFromZeroTo255) {
  EXPECT_EQ(kSoftTipCurve[0], 0);
  EXPECT_EQ(kSoftTipCurve[128], 129);
  EXPECT_EQ(kSoftTipCurve[255], 255);
  // Equal neighbours are allowed: the curve may stay flat but must not fall.
  for (int i = 1; i < 256; ++i) EXPECT_GE(kSoftTipCurve[i], kSoftTipCurve[i - 1]) << i;
}

// Entries up to lo are 0, then the ramp climbs to 255 as (i - lo) * 255 / (255 - lo), truncated.
// With lo 252, entry 253 is 1 * 255 / 3 = 85; with lo 127, entry 128 is 255 / 128, cut to 1.
TEST(BrushRecord, RampTableWorkedValues) {
  struct Case {
    SInt32 lo;
    std::vector<std::pair<int, int>> entries;  // index, value
  } cases[] = {
      {0, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
      {252, {{0, 0}, {251, 0}, {252, 0}, {253, 85}, {254, 170}, {255, 255}}},
      {127, {{126, 0}, {127, 0}, {128, 1}, {254, 253}, {255, 255}}},
  };
  for (const Case& c : cases) {
    UInt8 t[256];
    BuildRampTable(t, c.lo, 255);
    for (auto [i, v] : c.entries) EXPECT_EQ(t[i], v) << "lo " << c.lo << " entry " << i;
  }
}

TEST_F(BrushTip, HardTipIsAnOvalWithNoPartialPixels) {
  GrPortPtr tip = NewTip(9, 9);
  RenderRoundTip(tip, 0, 0);
  const std::vector<UInt8> px = Pixels(tip);
  for (UInt8 v : px) EXPECT_TRUE(v == 0 || v == 255) << int(v);
  EXPECT_EQ(px[4 * 9 + 4], 255);  // centre
  EXPECT_EQ(px[0], 0);            // corner outside the oval
  EXPECT_EQ(px[4 * 9 + 0], 255);  // the oval reaches the middle of each side
}

// Comparisons between two pixels allow twice the dither amplitude, since each may be shifted by
// one amplitude in opposite directions.
TEST_F(BrushTip, FeatheredTipFallsFromCentreToRim) {
  GrPortPtr tip = NewTip(32, 32);
  RenderRoundTip(tip, 100, 0);
  const std::vector<UInt8> px = Pixels(tip);
  // The four middle pixels sit at distance 0.5 / 16 of the radius: distance value 8.
  const int centre = kSoftTipCurve[255 - 8];
  for (int i : {15 * 32 + 15, 15 * 32 + 16, 16 * 32 + 15, 16 * 32 + 16})
    EXPECT_NEAR(px[i], centre, kTipDitherAmplitude) << i;
  // Exact despite the dither, because zero coverage is never shifted.
  EXPECT_EQ(px[0], 0);  // corners lie beyond the rim
  EXPECT_EQ(px[31], 0);
  // Along the middle row coverage never rises toward the rim (beyond the dither).
  for (int x = 17; x < 32; ++x)
    EXPECT_LE(px[16 * 32 + x], px[16 * 32 + x - 1] + 2 * kTipDitherAmplitude);
  // Mirror symmetry holds up to the dither.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_NEAR(px[y * 32 + x], px[y * 32 + 31 - x], 2 * kTipDitherAmplitude) << x << "," << y;
}

TEST_F(BrushTip, FeatherOneKeepsAlmostTheWholeDiscFull) {
  // lo = 252: distance values 0..252 stay at 255, then 183, 73, 0 (before the dither).
  GrPortPtr tip = NewTip(64, 1);
  RenderRoundTip(tip, 1, 0);
  const std::vector<UInt8> px = Pixels(tip);
  for (int x = 0; x < 64; ++x) {
    // Offsets are measured from pixel centres, hence the 0.5, and with a single row only the
    // horizontal one counts. At x = 0 the centre is 31.5 / 32 of the radius out, which gives
    // distance value 251 and full coverage.
    const double d = std::fabs(x - 32 + 0.5) / 32.0;
    const int dist = d <= 1.0 ? int(std::floor(255.0 * std::sqrt(d * d) + 0.5)) : 255;
    const int want = dist <= 252 ? 255 : dist == 253 ? 183 : dist == 254 ? 73 : 0;
    EXPECT_NEAR(px[x], want, kTipDitherAmplitude) << x;
    if (want == 0 || want == 255) {
      EXPECT_EQ(px[x], want) << x;
    }
  }
}

// A single pixel is full whatever the feather, even one beyond 100. An inset of 5 on an 8-pixel
// tip exceeds its half of 4, so no oval is left and the tip must be blank.
TEST_F(BrushTip, EdgeTips) {
  struct Case {
    const char* name;
    SInt16 size;
    SInt32 feather, inset;
    int centre;
  } cases[] = {
      {"1x1 hard", 1, 0, 0, 255},
      {"1x1 feathered", 1, 100, 0, 255},
      {"1x1 feather out of range", 1, 250, 0, 255},
      {"inset beyond half", 8, 50, 5, 0},
      {"hard with inset beyond half", 8, 0, 5, 0},
  };
  for (const Case& c : cases) {
    GrPortPtr tip = NewTip(c.size, c.size);
    RenderRoundTip(tip, c.feather, c.inset);
    const std::vector<UInt8> px = Pixels(tip);
    // For size 8 this is row 4, column 4; for size 1 it is the only pixel.
    EXPECT_EQ(px[(c.size / 2) * c.size + c.size / 2], c.centre) << c.name;
    if (c.centre == 0) {
      for (UInt8 v : px) EXPECT_EQ(v, 0) << c.name;
    }
  }
}

// Hardness runs opposite to feather: 100 gives only 0 and 255, as feather 0 does in
// RenderRoundTip.
TEST_F(BrushTip, TipFromRecordTakesSizeAndHardness) {
  BrushRecord r;
  r.size = 12;
  r.hardness = 100;
  MakeTipFromRecord(r);
  ASSERT_TRUE(r.tip);
  EXPECT_EQ(r.bounds.bottom, 12);
  EXPECT_EQ(r.bounds.right, 12);
  EXPECT_EQ(r.tip->GetPixelFormat(), kTipPixelFormat);
  EXPECT_EQ(r.tip->GetWidth(), 12);
  const std::vector<UInt8> px = Pixels(r.tip);
  for (UInt8 v : px) EXPECT_TRUE(v == 0 || v == 255) << int(v);

  // Remaking releases the old tip: only the handle held here is left on it.
  const GrPortPtr old = r.tip;
  // One reference belongs to the record, the other to the local handle.
  EXPECT_EQ(old->GetRefCount(), 2);
  r.size = 5;
  MakeTipFromRecord(r);
  // Holding the old port keeps its address in use, so a different pointer really means a new port.
  EXPECT_NE(r.tip, old);
  EXPECT_EQ(old->GetRefCount(), 1);
  EXPECT_EQ(r.tip->GetRefCount(), 1);
  EXPECT_EQ(r.tip->GetWidth(), 5);
}

TEST_F(BrushTip, DitherMovesOnlyPartialPixelsByTheAmplitude) {
  GrPortPtr tip = NewTip(256, 1);
  {
    // The inner scope releases the pixel lock before DitherTip works on the port. The row holds
    // each value from 0 to 255 once.
    StLockPxls lock(tip, kLockWrite, kLockWait);
    UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int x = 0; x < 256; ++x) row[x] = UInt8(x);
  }
  DitherTip(tip, 2);
  const std::vector<UInt8> px = Pixels(tip);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[255], 255);
  for (int x = 1; x < 255; ++x) EXPECT_NEAR(px[x], x, 2) << x;
}

// Spacing is a percentage of size, truncated, with a floor of 1: 32 * 15 / 100 gives 4, while 6 *
// 15 / 100 gives 0 and is raised to 1.
TEST(BrushRecord, SpacingInPixelsIsNeverZero) {
  struct Case {
    SInt32 size, spacing, want;
  } cases[] = {{32, 15, 4}, {100, 25, 25}, {10, 0, 1}, {6, 15, 1}, {1, 100, 1}, {200, 100, 200}};
  for (const Case& c : cases)
    EXPECT_EQ(BrushSpacingPixels(c.size, c.spacing), c.want) << c.size << " " << c.spacing;
}

}  // namespace
