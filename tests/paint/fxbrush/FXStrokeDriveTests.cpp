/*
 * Runs whole strokes through the shared engine state and checks the hook calls, update rectangles,
 * canvas cells and composited pixels that come out. A scripted input feeds DriveFXEngineStroke
 * point by point, and counting hooks note what the drive reports while the canvas still holds the
 * paint. The same kind of script is also pushed by hand through FXEngineStroke to show that both
 * ways paint the same cells. Other tests skip the stroke and check argument mappings, or composite
 * hand-filled cells onto a small picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "paint/fxbrush/FXBrushBuffer.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXStrokeDrive.h"

namespace {

constexpr int32_t kW = 64, kH = 40;

class FXStrokeDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    ASSERT_EQ(FXEngineSetCanvasSize(kW, kH), 0);
  }
  void TearDown() override { FXEngineShutdown(); }
};

struct ScriptedInput {
  struct Step {
    FXInputPoint point;
    bool moved;
  };
  bool timed = false, openEnded = false;
  std::vector<Step> steps;
  // A live stroke's last answer: false, with the point where the button went up (moved when new).
  bool hasRelease = false;
  Step release{};
  size_t next = 0;
  bool IsTimed() const { return timed; }
  bool OpenEnded() const { return openEnded; }
  bool GetFirstPoint(FXInputPoint* p, double* time) {
    if (steps.empty()) return false;
    *p = steps[0].point;
    *time = 1.0;
    next = 1;
    return true;
  }
  // A false answer may still carry data: with hasRelease set, point, flag and time are filled in,
  // otherwise they are left untouched. next stays at steps.size() then, so the release after 3
  // steps gets the time 1.06.
  bool GetNextPoint(FXInputPoint* p, bool* moved, double* time) {
    if (next >= steps.size()) {
      if (hasRelease) {
        *p = release.point;
        *moved = release.moved;
        *time = 1.0 + 0.02 * double(next);
      }
      return false;
    }
    *p = steps[next].point;
    *moved = steps[next].moved;
    *time = 1.0 + 0.02 * double(next);
    ++next;
    return true;
  }
};

struct CountingHooks {
  int32_t records = 0, updates = 0, finishes = 0, tilesAtFinish = 0;
  FXRect finished;
  FXInputPoint lastRecord{};
  // Whether the canvas holds paint at (probeX, probeY) when the stroke finishes.
  int32_t probeX = -1, probeY = -1;
  bool probePainted = false;
  void Record(const FXInputPoint& p, double) {
    ++records;
    lastRecord = p;
  }
  void Update() {
    ++updates;
    FXEngineResetUpdateRect();
  }
  // Tiles and probe have to be read here, because the drive clears the canvas before it returns. A
  // null cell counts as unpainted.
  void Finish(const FXRect& r) {
    ++finishes;
    finished = r;
    tilesAtFinish = FXEngine().canvas.TileCount();
    const FXCell* c = FXEngine().canvas.CellForReading(probeX, probeY);
    probePainted = c != nullptr && c->count > 0;
  }
};

// Points lie 4 pixels apart on row 20 from x 8, so 12 of them end at x 52, inside the canvas.
// stillAtEnd repeats the last point as one that did not move, and needs at least one point before
// it.
ScriptedInput Line(bool timed, int32_t points, bool stillAtEnd = false) {
  ScriptedInput in;
  in.timed = timed;
  for (int32_t i = 0; i < points; ++i)
    in.steps.push_back({FXInputPoint{8.0f + 4.0f * i, 20, 1, 0, 0, 0}, true});
  if (stillAtEnd) in.steps.push_back({in.steps.back().point, false});
  return in;
}

TEST_F(FXStrokeDriveTest, AStrokeFinishesWithItsRectangleAndLeavesTheCanvasClear) {
  for (bool timed : {false, true}) {
    ScriptedInput in = Line(timed, 12, true);
    CountingHooks hooks;
    DriveFXEngineStroke(in, hooks);
    EXPECT_EQ(hooks.records, 12) << timed;  // the point that did not move is not recorded
    // The 13 updates match the 13 scripted steps: the still point counts for an update although it
    // is not recorded. An untimed stroke reports no updates at all.
    EXPECT_EQ(hooks.updates, timed ? 13 : 0) << timed;
    EXPECT_EQ(hooks.finishes, 1) << timed;
    EXPECT_FALSE(hooks.finished.IsEmpty()) << timed;
    EXPECT_GT(hooks.tilesAtFinish, 0) << timed;
    EXPECT_EQ(FXEngine().canvas.TileCount(), 0) << timed;
  }
}

// A release far past the last point read while the button was down (a fast movement let go): the
// stroke goes on to it; a release where the pointer already was adds nothing.
TEST_F(FXStrokeDriveTest, ALiveStrokeEndsAtTheReleasePoint) {
  struct Case {
    bool timed;
    bool releaseMoved;
  };
  for (const Case& k : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "timed " << k.timed << " moved " << k.releaseMoved);
    ASSERT_EQ(FXEngineSetCanvasSize(kW, kH), 0);
    ScriptedInput in = Line(k.timed, 3);  // x 8, 12, 16 on row 20
    in.hasRelease = true;
    in.release = {FXInputPoint{k.releaseMoved ? 56.0f : 16.0f, 20, 1, 0, 0, 0}, k.releaseMoved};
    CountingHooks hooks;
    hooks.probeX = 56;
    hooks.probeY = 20;
    DriveFXEngineStroke(in, hooks);
    EXPECT_EQ(hooks.records, k.releaseMoved ? 4 : 3);
    EXPECT_EQ(hooks.lastRecord.x, k.releaseMoved ? 56.0f : 16.0f);
    EXPECT_EQ(hooks.updates, k.timed ? (k.releaseMoved ? 4 : 3) : 0);
    ASSERT_EQ(hooks.finishes, 1);
    EXPECT_EQ(hooks.probePainted, k.releaseMoved) << "paint at the release point";
    EXPECT_EQ(hooks.finished.right > 56, k.releaseMoved) << hooks.finished.right;
  }
}

TEST_F(FXStrokeDriveTest, AStrokeThatPaintsNothingFinishesNothing) {
  // Opacity has no dynamics here, so this one value holds for the whole stroke. Hooks cannot count
  // on one Finish per stroke: work that must follow every stroke belongs after the drive.
  FXEngineSetOpacity(0, 0);
  ScriptedInput in = Line(false, 6);
  CountingHooks hooks;
  DriveFXEngineStroke(in, hooks);
  EXPECT_EQ(hooks.finishes, 0);
}

// The canvas's cells on the stroke's row, the bytes a composite reads.
std::vector<uint8_t> RowCells(int32_t y) {
  std::vector<uint8_t> bytes;
  for (int32_t x = 0; x < kW; ++x) {
    const FXCell* c = FXEngine().canvas.CellForReading(x, y);
    // A cell the canvas does not hold is written as a default FXCell, which keeps each row at kW
    // cells and lets two rows be compared byte for byte.
    const FXCell cell = c != nullptr ? *c : FXCell{};
    const auto* b = reinterpret_cast<const uint8_t*>(&cell);
    bytes.insert(bytes.end(), b, b + sizeof(FXCell));
  }
  return bytes;
}

// Pushed the points one by one, a stroke paints the cells the drive paints; a timed stroke answers
// its paint as it goes, an untimed one only at its end.
TEST_F(FXStrokeDriveTest, PushedPointsPaintWhatTheDrivePaints) {
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "timed" : "untimed");
    ASSERT_EQ(FXEngineSetCanvasSize(kW, kH), 0);
    ScriptedInput in = Line(timed, 8, true);
    // Finish is not virtual; this version runs because the drive works on the hooks' own type. It
    // copies the row before the drive clears the canvas.
    struct RowHooks : CountingHooks {
      std::vector<uint8_t> row;
      void Finish(const FXRect& r) {
        CountingHooks::Finish(r);
        row = RowCells(20);
      }
    } driven;
    DriveFXEngineStroke(in, driven);
    ASSERT_EQ(driven.finishes, 1);

    ASSERT_EQ(FXEngineSetCanvasSize(kW, kH), 0);
    FXEngineStroke stroke(in.steps[0].point, 1.0, timed, false);
    // What the pushes answered, joined; the caller composites each and resets the engine's.
    FXRect answered;
    bool answeredAny = false;
    const auto take = [&](const FXRect& r) {
      if (!timed) {
        EXPECT_TRUE(r.IsEmpty()) << "an untimed stroke's paint is ready at its end";
      }
      if (r.IsEmpty()) return;
      // The first rectangle replaces the default one instead of being joined to it, so the
      // default's edges cannot widen the union.
      if (!answeredAny) answered = r;
      answered.left = std::min(answered.left, r.left);
      answered.top = std::min(answered.top, r.top);
      answered.right = std::max(answered.right, r.right);
      answered.bottom = std::max(answered.bottom, r.bottom);
      answeredAny = true;
      FXEngineResetUpdateRect();
    };
    for (size_t i = 1; i < in.steps.size(); ++i) {
      const FXInputPoint& p = in.steps[i].point;
      // The times repeat ScriptedInput's formula; other times would mean other speeds, and the
      // strokes would no longer be comparable. The still last step goes to Hold, which takes no
      // time.
      take(in.steps[i].moved ? stroke.Add(p, 1.0 + 0.02 * double(i)) : stroke.Hold(p));
    }
    take(stroke.End());
    EXPECT_EQ(answeredAny, timed);
    // Remaining answers the whole stroke even after the resets in take, so for a timed stroke it
    // equals the union of the answers.
    const FXRect rest = stroke.Remaining();
    EXPECT_EQ(rest.left, driven.finished.left);
    EXPECT_EQ(rest.top, driven.finished.top);
    EXPECT_EQ(rest.right, driven.finished.right);
    EXPECT_EQ(rest.bottom, driven.finished.bottom);
    if (timed) {
      EXPECT_EQ(answered.left, rest.left);
      EXPECT_EQ(answered.right, rest.right);
      EXPECT_EQ(answered.top, rest.top);
      EXPECT_EQ(answered.bottom, rest.bottom);
    }
    EXPECT_EQ(RowCells(20), driven.row);
    // The pushed stroke leaves its cells in place after End, which is why RowCells can still read
    // them above.
    stroke.ClearCanvas();
    EXPECT_EQ(FXEngine().canvas.TileCount(), 0);
  }
}

TEST_F(FXStrokeDriveTest, NoFirstPointIsAFailureThatSaysSo) {
  ScriptedInput in;
  CountingHooks hooks;
  try {
    DriveFXEngineStroke(in, hooks);
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kGenericError);
    EXPECT_NE(std::string(e.what()).find("no first point"), std::string::npos) << e.what();
  }
  EXPECT_EQ(hooks.records, 0);
}

struct ChannelCase {
  int32_t channel;
  bool alphaFlag;
  FXChannelSettings expected;
};

TEST_F(FXStrokeDriveTest, PaintChannelsNameTheirBytes) {
  // Channel bits 1, 2 and 4 are the single colours and add up to 7, and 8 is alpha. The alpha flag
  // gives channel 0 the settings of channel 1, while channel 4 stays without alpha despite it.
  const ChannelCase cases[] = {
      {0, false, {true, false, false, 7}}, {0, true, {true, true, true, 7}},
      {1, false, {true, true, true, 7}},   {2, false, {false, true, true, 8}},
      {3, false, {true, false, false, 1}}, {4, true, {true, false, false, 2}},
      {5, false, {true, false, false, 4}}, {6, false, {false, true, true, 8}},
  };
  for (const ChannelCase& k : cases) {
    const FXChannelSettings s = FXChannelSettings::ForPaintChannel(k.channel, k.alphaFlag);
    EXPECT_EQ(s.writeColour, k.expected.writeColour) << k.channel;
    EXPECT_EQ(s.writeAlpha, k.expected.writeAlpha) << k.channel;
    EXPECT_EQ(s.alphaAsGrey, k.expected.alphaAsGrey) << k.channel;
    EXPECT_EQ(s.channelBits, k.expected.channelBits) << k.channel;
  }
  for (int32_t bad : {-1, 7}) {
    try {
      FXChannelSettings::ForPaintChannel(bad, false);
      FAIL() << bad;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(e.what()).find("paint channel " + std::to_string(bad) + ", 0 to 6"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(FXStrokeDriveTest, BrushModesAndPaintTargetsMapToEngineArguments) {
  // The index is the brush mode: mode 2 gives 9 and mode 20 gives 11. Modes 0, 1, 8 and 13 share 0
  // with the out-of-range values tried below, so a result of 0 does not tell an unknown mode from
  // a known one.
  const int32_t expected[] = {0,  0,  9, 8, 5, 6,  3,  4, 0,  14, 15,
                              17, 16, 0, 6, 7, 12, 13, 5, 10, 11};
  for (int32_t m = 0; m < 21; ++m) EXPECT_EQ(FXBlendModeForBrushMode(m), expected[m]) << m;
  EXPECT_EQ(FXBlendModeForBrushMode(4), FXBlendModeForBrushMode(18));  // Add is Overlay
  EXPECT_EQ(FXBlendModeForBrushMode(21), 0);
  EXPECT_EQ(FXBlendModeForBrushMode(-3), 0);
  EXPECT_EQ(FXFieldsForPaintTarget(0), 0);
  EXPECT_EQ(FXFieldsForPaintTarget(1), 2);
  EXPECT_EQ(FXFieldsForPaintTarget(2), 1);
  try {
    FXFieldsForPaintTarget(3);
    FAIL();
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("paint target kind 3, 0 to 2"), std::string::npos);
  }
}

TEST_F(FXStrokeDriveTest, SpacingConvertsBetweenPercentAndEngine) {
  // The engine's scale runs backwards over 0 to 999: 999 * (1 - 25 / 100) = 749.25, and 100
  // percent becomes 0.
  EXPECT_DOUBLE_EQ(SpacingPercentToEngine(25), 749.25);
  EXPECT_DOUBLE_EQ(SpacingPercentToEngine(100), 0);
  EXPECT_DOUBLE_EQ(SpacingPercentToEngine(0), 999);
  EXPECT_NEAR(SpacingEngineToPercent(749.25f), 25, 1e-9);
  EXPECT_DOUBLE_EQ(SpacingEngineToPercent(0), 100);
}

// A 4 x 4 picture whose canvas cell (1, 1) is fully painted opaque white.
class FXCanvasRectTest : public FXStrokeDriveTest {
 protected:
  static constexpr uint32_t kBase = 0x80402010;  // alpha 0x80, red 0x40, green 0x20, blue 0x10
  std::vector<uint8_t> base = Fill(kBase), dest = Fill(kBase);
  // The maps point into base and dest, so those vectors must be declared before them.
  FXPixelMap baseMap{4 * 4, base.data(), 0}, destMap{4 * 4, dest.data(), 0};

  static std::vector<uint8_t> Fill(uint32_t argb) {
    // Bytes go lowest first, as blue, green, red, alpha: kBase becomes 10 20 40 80 in memory, and
    // At joins them again accordingly.
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
      for (int c = 0; c < 4; ++c) px[i + c] = uint8_t(argb >> (8 * c));
    return px;
  }
  void SetUp() override {
    FXStrokeDriveTest::SetUp();
    // The whole of column 1 is painted, rows 0 to 3, because the row test below needs both even
    // and odd rows. Colours are scaled by the count, 255 * 64 = 16,320, while alpha is a plain
    // 255.
    for (int32_t y = 0; y < 4; ++y) {
      FXCell* c = FXEngine().canvas.CellForWriting(1, y);
      c->count = 64;
      c->alpha = 255;
      c->red = c->green = c->blue = 255 * 64;
    }
  }
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t* p = &dest[size_t(y * 4 + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  void Composite(int32_t channel, bool alphaFlag, int32_t fields = 0) {
    const FXRect area{0, 0, 4, 4};
    FXChannelSettings::ForPaintChannel(channel, alphaFlag)
        .CompositeFXCanvasRect(&area, &destMap, 0, 0, &baseMap, nullptr, 1, 256, fields, 0,
                               alphaFlag, false);
  }
};

TEST_F(FXCanvasRectTest, EachPaintChannelWritesItsBytesOnly) {
  struct Case {
    int32_t channel;
    bool alphaFlag;
    uint32_t painted;
  } cases[] = {
      {3, false, 0x80FF2010},  // red only
      {0, false, 0x80FFFFFF},  // colour, alpha kept
      {0, true, 0xFFFFFFFF},   // RGB on a clip with alpha paints as RGBA: one pass of four bytes
      {2, false, 0xFF402010},  // alpha as grey: the luminance of white
  };
  for (const Case& k : cases) {
    dest = Fill(kBase);
    // Assigning to dest may swap in a new buffer, so the map has to be pointed at it again or it
    // would write to freed memory.
    destMap.pixels = dest.data();
    Composite(k.channel, k.alphaFlag);
    EXPECT_EQ(At(1, 2), k.painted) << std::hex << k.channel << " got " << At(1, 2);
    EXPECT_EQ(At(2, 2), kBase) << k.channel;  // unpainted pixels keep the base
    EXPECT_EQ(destMap.alphaMode, 0);          // put back
    EXPECT_EQ(baseMap.alphaMode, 0);
  }
}

TEST_F(FXCanvasRectTest, PaintTargetKind1LeavesEvenRowsAlone) {
  Composite(0, false, FXFieldsForPaintTarget(1));
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(At(1, y), y % 2 == 0 ? kBase : 0x80FFFFFFu) << y;
}

TEST_F(FXCanvasRectTest, ANullBaseIsRefused) {
  const FXRect area{0, 0, 4, 4};
  try {
    // Composite also passes the second null pointer, so the missing base is what sets this call
    // apart from one that works.
    FXChannelSettings::ForPaintChannel(0, false).CompositeFXCanvasRect(
        &area, &destMap, 0, 0, nullptr, nullptr, 1, 256, 0, 0, false, false);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("no base pixel map"), std::string::npos);
  }
}

}  // namespace
