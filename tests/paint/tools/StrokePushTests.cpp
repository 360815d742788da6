// The engine's own rules as its callers push points into it: what Add answers covers what it
// painted, the time that comes with a point is the one the airbrush counts, and a caller's
// between-steps hook changes nothing painted.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "paint/brush/BrushRecord.h"
#include "paint/tools/StrokeEngine.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

constexpr SInt16 kW = 64, kH = 32;

// Each test gets fresh ports and a new tip, so no paint carries over. The frame is filled with
// salt 0 and the sample with salt 90, which makes their alpha bytes 255 and 165: a pixel brought
// over from the sample differs from the one it replaces.
class StrokePushTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    frame = NewPort(kW, kH);
    buffer = NewPort(kW, kH);
    sample = NewPort(kW, kH);
    Fill(frame, 0);
    Fill(sample, 90);
    BrushRecord brush;
    brush.size = 7;
    brush.hardness = 50;
    MakeTipFromRecord(brush);
    tip = brush.tip;
    // A brightening table that saturates: 0 gives 40, 214 gives 254, and from 215 on everything
    // stays at 255 instead of wrapping round.
    for (int i = 0; i < 256; ++i) tones[size_t(i)] = UInt8(i < 215 ? i + 40 : 255);
  }
  static void Fill(const GrPortPtr& port, int salt) {
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < kH; ++y)
      for (SInt32 x = 0; x < kW; ++x) {
        UInt8* p = base + y * port->GetRowBytes() + x * 4;
        // Byte 1 differs on all 32 rows and byte 2 on all 64 columns, so no two pixels of a port
        // are alike and a shifted copy shows up as a change. The casts wrap on purpose: with salt
        // 90, row 31 gives 338, stored as 82.
        p[0] = UInt8((x * 37) ^ (y * 11) ^ salt), p[1] = UInt8(y * 8 + salt), p[2] = UInt8(x * 3);
        p[3] = UInt8(255 - salt);
      }
  }
  // The ports are shared, not copied: an engine built from these paints the fixture's own frame,
  // and a test that needs the first pattern back has to call Fill again.
  StrokeParams Params() {
    StrokeParams p;
    p.frame = frame;
    p.buffer = buffer;
    p.paintColor = RGBColor{65535, 0, 0};
    p.secondColor = RGBColor{0, 0, 65535};
    p.spacingPercent = 25;
    return p;
  }

  GrPortPtr frame, buffer, sample, tip;
  UInt8 tones[256];
};

// The pixels whose four bytes differ between two snapshots, outside r.
int ChangedOutside(const port_test::PortBytes& a, const port_test::PortBytes& b, const Rect& r) {
  int outside = 0;
  for (SInt32 y = 0; y < kH; ++y)
    for (SInt32 x = 0; x < kW; ++x) {
      // One offset serves both snapshots, so they must come from ports with the same row length.
      const size_t at = size_t(y) * size_t(a.rowBytes) + size_t(x) * 4;
      if (std::memcmp(&a.bytes[at], &b.bytes[at], 4) == 0) continue;
      // The rectangle is half open: a changed pixel in column r.right or row r.bottom counts as
      // outside.
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) ++outside;
    }
  return outside;
}

// Runs 132 short random strokes, 11 kinds by 3 field modes by 4 strokes, and compares the whole
// frame before and after each point with the rectangle that Add answered for it.
TEST_F(StrokePushTest, WhatAddAnswersCoversEveryPixelThePointChanged) {
  struct Kind {
    ToolId kind;
    SInt32 toolMode;
    bool dodge;
  } const kinds[] = {
      {kToolBrush, 0, false},       {kToolPencil, 0, false},      {kToolAirbrush, 0, false},
      {kToolErase, 0, false},       {kToolSmudge, 0, false},      {kToolBlurSharpen, 0, false},
      {kToolBlurSharpen, 1, false}, {kToolDodgeBurn, 1, true},    {kToolClone, 0, false},
      {kToolSuperClone, 0, false},  {kToolWireRemoval, 0, false},
  };
  std::mt19937 random(61);  // the raw words are the same on every library
  // Both ends are included: between(-6, 6) draws one of 13 values. The remainder is taken unsigned
  // and only then shifted by lo, so a negative lo is fine.
  const auto between = [&](int lo, int hi) { return lo + int(random() % UInt32(hi - lo + 1)); };
  int points = 0, painted = 0;
  for (const Kind& k : kinds)
    for (SInt32 fieldMode : {0, 1, 2})
      for (int stroke = 0; stroke < 4; ++stroke) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " mode " << k.toolMode << " field "
                                        << fieldMode << " stroke " << stroke);
        Fill(frame, stroke * 7);
        StrokeParams params = Params();
        params.fieldMode = fieldMode;
        params.toolMode = k.toolMode;
        if (k.dodge) params.dodgeTable = tones;
        params.sample = sample;
        // Braced values are evaluated left to right, so the horizontal offset takes the first draw
        // on every compiler.
        params.cloneOffset = Point{SInt16(between(-6, 6)), SInt16(between(-9, 9))};
        params.spacingPercent = between(1, 100);
        params.opacityPercent = between(20, 100);
        StrokeEngine engine(StrokeDabs(k.kind, tip), params);
        Rect joined = {0, 0, 0, 0};
        const int count = between(1, 6);
        for (int i = 0; i < count; ++i) {
          // Some points off the frame's top and left, where nothing is announced.
          const StrokePoint p{between(-12, kW + 4) + between(0, 3) * 0.25,
                              between(-10, kH + 4) + between(0, 3) * 0.25, 1, 0};
          const port_test::PortBytes before = port_test::Snapshot(frame);
          const Rect r = engine.Add(p, UInt32(i));
          const port_test::PortBytes after = port_test::Snapshot(frame);
          ++points;
          if (before.bytes != after.bytes) ++painted;
          EXPECT_EQ(ChangedOutside(before, after, r), 0)
              << "point " << i << " at " << p.x << "," << p.y << " answered " << r.left << ","
              << r.top << " to " << r.right << "," << r.bottom;
          // An answer that announces nothing is left out here, as its corner need not lie on the
          // frame.
          if (!NothingChanged(r)) {
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
          }
          joined = JoinChanged(joined, r);
        }
        // Bounds must equal the union of the single answers, so a caller may redraw point by point
        // or once for the whole stroke.
        const Rect& b = engine.Bounds();
        EXPECT_TRUE(b.left == joined.left && b.top == joined.top && b.right == joined.right &&
                    b.bottom == joined.bottom);
      }
  // The seeded strokes do paint: the covering is not trivially true.
  EXPECT_GT(painted, points / 2);
}

TEST_F(StrokePushTest, AnAirbrushAtRestDabsWhenThePointsTimeSaysItsIntervalHasPassed) {
  StrokeParams params = Params();
  params.spacingPercent = 100;  // no dab by distance at rest
  StrokeEngine engine(StrokeDabs(kToolAirbrush, tip), params);
  const StrokePoint p{20, 16, 1, 0};
  struct Step {
    UInt32 ticks;
    // The second dab comes at tick 12 and not at 11, the third 6 ticks later. A repeated tick 18
    // adds none, and the 22 ticks up to 40 add one dab, not several to catch up.
    SInt32 dabs;  // laid so far
  } const steps[] = {{0, 1}, {5, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 3}, {18, 3}, {40, 4}};
  for (const Step& s : steps) {
    engine.Add(p, s.ticks);
    EXPECT_EQ(engine.DabCount(), s.dabs) << "at tick " << s.ticks;
  }
}

TEST_F(StrokePushTest, ABetweenStepsHookRunsDuringAWalkAndChangesNothingPainted) {
  const port_test::PortBytes start = port_test::Snapshot(frame);
  const std::vector<StrokePoint> points = {
      {5.25, 9.25, 1, 0}, {50.25, 20.25, 1, 0}, {30.25, 4.25, 1, 0}};
  auto paint = [&](std::function<void()> hook) {
    // Both runs have to start from the same pixels, or the second would paint over the first and
    // the comparison would mean nothing.
    Fill(frame, 0);
    StrokeEngine engine(StrokeDabs(kToolBrush, tip), Params(), std::move(hook));
    for (const StrokePoint& p : points) engine.Add(p, 0);
    // The snapshot is taken while the engine still exists, so the paint must be in the frame once
    // the last Add returns.
    return port_test::Snapshot(frame).bytes;
  };
  int calls = 0;
  const auto hooked = paint([&] { ++calls; });
  EXPECT_EQ(hooked, paint({}));
  // Without this, two runs that painted nothing would also compare equal.
  EXPECT_NE(hooked, start.bytes);
  // At least one call per step of the walks (45 and 20 pixels along their longer axes).
  EXPECT_GE(calls, 65);
}

// Each case lacks just one port, and the throw has to come from the constructor, since no point is
// ever added.
TEST_F(StrokePushTest, AnEngineWithoutAFrameTipOrBufferFailsBeforeAnyPoint) {
  StrokeParams noFrame = Params();
  noFrame.frame = GrPortPtr();
  StrokeParams noBuffer = Params();
  noBuffer.buffer = GrPortPtr();
  EXPECT_EQ(ThrownCode([&] { StrokeEngine e(StrokeDabs(kToolBrush, tip), noFrame); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { StrokeEngine e(StrokeDabs(kToolBrush, tip), noBuffer); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { StrokeEngine e(StrokeDabs(kToolBrush, GrPortPtr()), Params()); }),
            'nilP');
}

}  // namespace
