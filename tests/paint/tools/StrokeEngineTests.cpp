/*
 * Drives SpecialMouseTool without a window and checks the pixels, back-ups and announced areas a
 * stroke leaves behind. Strokes run in two ways: BeginStroke polls a ScriptedHost for pointer
 * positions, while TrackStroke is handed its points directly and uses the host for the rest. The
 * fixture gives each test a patterned frame, a buffer and a soft tip, and Params bundles them with
 * the paint colours. Tests that run several strokes first put the frame back to a known state,
 * because each stroke paints into the same port.
 */
#include "paint/tools/SpecialMouseTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/PixelFormat.h"
#include "paint/brush/BrushRecord.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

// The pointer follows a script, one position per poll; the button is up once the script ends.
// View and canvas coordinates are the same at the given zoom's offset rule.
class ScriptedHost : public StrokeHost {
 public:
  explicit ScriptedHost(std::vector<Point> script, float zoom = 2.0f)
      : mScript(std::move(script)), mZoom(zoom) {}
  // The position index serves as the button state, so it is the calls to Mouse that bring the
  // stroke to its end.
  bool ButtonDown() override { return mAt < mScript.size(); }
  bool StillDown() override { return ButtonDown(); }
  // Each poll moves the script and the clock on by one. Past the end the last position is
  // repeated. An empty script has no position to give, so hosts built with {} go with TrackStroke
  // only.
  Point Mouse() override {
    ++mTicks;
    const Point p = mScript[std::min(mAt, mScript.size() - 1)];
    ++mAt;
    return p;
  }
  UInt32 Ticks() override { return mTicks; }
  // A view point is v, h and an image point x, y, so h becomes x; no scaling is applied, whatever
  // Zoom returns.
  void ViewToImage(Point view, float& x, float& y) override {
    x = view.h;
    y = view.v;
  }
  float Zoom() override { return mZoom; }
  void AreaChanged(const Rect& r) override { announced.push_back(r); }
  void ShowWaitCursor() override { ++waitCursors; }

  std::vector<Rect> announced;
  int waitCursors = 0;

 private:
  std::vector<Point> mScript;
  size_t mAt = 0;
  float mZoom;
  UInt32 mTicks = 0;
};

// Only counts the calls and keeps no pixels, so nothing can be restored from it.
class CountingUndo : public StrokeUndo {
 public:
  void BackupDabRect(const Rect&) override { ++dabBackups; }
  void BackupWholeFrame() override { ++wholeFrames; }
  int dabBackups = 0, wholeFrames = 0;
};

class StrokeEngineTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    frame = NewPort(64, 32);
    buffer = NewPort(64, 32);
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 64; ++x) {
        UInt8* p = base + y * frame->GetRowBytes() + x * 4;
        // Red is 40 everywhere, so a red value of 255 or 0 shows where paint went, while blue and
        // green vary to give the blurring and smudging tools something to move.
        p[0] = UInt8((x * 37) ^ (y * 11)), p[1] = UInt8(y * 8), p[2] = 40, p[3] = 255;
      }
    BrushRecord brush;
    brush.size = 7;
    brush.hardness = 50;
    MakeTipFromRecord(brush);
    // Read after MakeTipFromRecord, which makes the tip from the size and hardness set above.
    tip = brush.tip;
  }
  // Builds a fresh set on each call, so a test can change fields such as undo, recording or
  // fieldMode without affecting another stroke.
  StrokeParams Params() {
    StrokeParams p;
    p.frame = frame;
    p.buffer = buffer;
    p.paintColor = RGBColor{65535, 0, 0};
    p.secondColor = RGBColor{0, 0, 65535};
    p.spacingPercent = 25;
    return p;
  }
  UInt8 Red(SInt32 x, SInt32 y) {
    StLockPxls lock(frame, kLockRead, kLockWait);
    return reinterpret_cast<UInt8*>(lock.GetBaseAddr())[y * frame->GetRowBytes() + x * 4 + 2];
  }

  GrPortPtr frame, buffer, tip;
};

TEST_F(StrokeEngineTest, ALiveStrokePaintsWhatTheReplayOfItsPointsPaints) {
  const port_test::PortBytes before = port_test::Snapshot(frame);
  // A drag with rests and a turn; the sampler keeps only the moves.
  ScriptedHost host({{10, 8}, {10, 8}, {14, 9}, {20, 12}, {20, 12}, {30, 20}, {44, 20}});
  BrushPointArray recorded(sizeof(StrokePoint), 16);
  StrokeParams params = Params();
  params.recording = &recorded;
  SpecialMouseTool live(kToolBrush, tip);
  // The start point is v 8, h 10, while the script's first entry is v 10, h 8, so the first poll
  // already counts as a move.
  live.BeginStroke(host, Point{8, 10}, params);
  const port_test::PortBytes painted = port_test::Snapshot(frame);
  EXPECT_NE(painted.bytes, before.bytes);
  EXPECT_EQ(host.waitCursors, 1);

  std::vector<StrokePoint> points;
  for (SInt32 i = 0; i < recorded.Count(); ++i) {
    StrokePoint p;
    recorded.Get(i, &p);
    points.push_back(p);
  }
  // The script's seven entries contain two repeats, which are dropped as rests; five moves and the
  // start point remain.
  ASSERT_EQ(points.size(), 6u);  // the start and five moves
  EXPECT_EQ(points[0].x, 10);
  EXPECT_EQ(points[0].y, 8);

  // The same points on the frame as it was.
  {
    // Copies the snapshot back in one run, so it relies on the snapshot having the port's row
    // stride. The block ends the lock before the replay paints.
    StLockPxls lock(frame, kLockWrite, kLockWait);
    std::copy(before.bytes.begin(), before.bytes.end(),
              reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  ScriptedHost replayHost({});
  SpecialMouseTool replay(kToolBrush, tip);
  // Uses a new tool and new parameters without a recording, so the points are the only thing
  // carried over from the live stroke.
  replay.TrackStroke(replayHost, points, Params());
  EXPECT_EQ(port_test::Snapshot(frame).bytes, painted.bytes);
  EXPECT_EQ(replay.DabCount(), live.DabCount());
}

TEST_F(StrokeEngineTest, AStraightRunPaintsTheSameHoweverThePointerWasSampled) {
  // What a real drag along a row gives: any subset of the row's pixels, in order.
  const port_test::PortBytes before = port_test::Snapshot(frame);
  // Starts from the same pixels each time, so that two runs differ only through their points.
  auto paint = [&](std::vector<StrokePoint> points) {
    StLockPxls lock(frame, kLockWrite, kLockWait);
    std::copy(before.bytes.begin(), before.bytes.end(),
              reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    // The lock object lives until the lambda returns, so it is released by hand before the tool
    // paints the frame.
    lock.Unlock();
    ScriptedHost host({});
    SpecialMouseTool tool(kToolBrush, tip);
    tool.TrackStroke(host, points, Params());
    return port_test::Snapshot(frame).bytes;
  };
  // Both runs go from x 5.25 to 50.25 on one row. The spacing between dabs has to carry over from
  // one point to the next; if it started afresh at each point, the stops at 9.25, 10.25 and 31.25
  // would shift the dabs.
  const auto coarse = paint({{5.25, 9.25, 1, 0}, {50.25, 9.25, 1, 0}});
  const auto fine = paint({{5.25, 9.25, 1, 0},
                           {9.25, 9.25, 1, 0},
                           {10.25, 9.25, 1, 0},
                           {31.25, 9.25, 1, 0},
                           {50.25, 9.25, 1, 0}});
  EXPECT_EQ(coarse, fine);
}

TEST_F(StrokeEngineTest, AClickWithoutMovementLaysOneDabThere) {
  ScriptedHost host({{16, 20}, {16, 20}, {16, 20}});
  SpecialMouseTool tool(kToolBrush, tip);
  tool.BeginStroke(host, Point{16, 20}, Params());
  // Three polls at the start position must not add dabs to the one laid at the press.
  EXPECT_EQ(tool.DabCount(), 1);
  EXPECT_EQ(Red(20, 16), 255);
  // Ten pixels from the centre is well beyond a tip of size 7, so the original red remains.
  EXPECT_EQ(Red(30, 16), 40);
  ASSERT_EQ(host.announced.size(), 1u);
  // A tip of size 7 centred on x 20 covers columns 17 to 23, and the right edge is exclusive,
  // hence 24.
  EXPECT_LE(host.announced[0].left, 17);
  EXPECT_GE(host.announced[0].right, 24);
}

TEST_F(StrokeEngineTest, AtLowZoomLivePointsMoveAQuarterPixelButNeverThePencils) {
  for (ToolId kind : {kToolBrush, kToolPencil}) {
    ScriptedHost host({{16, 20}}, 1.0f);  // v, h
    BrushPointArray recorded(sizeof(StrokePoint), 4);
    StrokeParams params = Params();
    params.recording = &recorded;
    SpecialMouseTool tool(kind, tip);
    tool.BeginStroke(host, Point{16, 20}, params);
    StrokePoint first;
    ASSERT_TRUE(recorded.Get(0, &first));
    // The shift of 0.25 can be held exactly in binary, so the coordinates are compared for
    // equality without a tolerance.
    const double offset = kind == kToolPencil ? 0.0 : 0.25;
    EXPECT_EQ(first.x, 20 + offset) << kind;
    EXPECT_EQ(first.y, 16 + offset) << kind;
  }
}

TEST_F(StrokeEngineTest, DabsOutsideTheFrameAnnounceNothing) {
  ScriptedHost host({});
  SpecialMouseTool tool(kToolBrush, tip);
  // Both points lie 30 rows above the frame, out of the tip's reach. The dabs are still counted,
  // but no area is reported.
  tool.TrackStroke(host, {{-30, -30, 1, 0}, {-20, -30, 1, 0}}, Params());
  EXPECT_GT(tool.DabCount(), 0);
  EXPECT_TRUE(host.announced.empty());
}

TEST_F(StrokeEngineTest, EachKindGoesToItsDispatcherWithItsBackUp) {
  struct Case {
    ToolId kind;
    SInt32 toolMode;
    int wholeFrames;  // whole-frame back-ups per dab
    bool changes;     // the frame's pixels change
    UInt8 red;        // red at the dab's centre when they do
  } cases[] = {
      {kToolBrush, 0, 0, true, 255},     {kToolAirbrush, 0, 0, true, 255},
      {kToolPencil, 0, 0, true, 255},    {kToolErase, 0, 1, true, 0},  // the second colour, blue
      {kToolDodgeBurn, 0, 1, false, 40}, {kToolBlurSharpen, 0, 1, true, 40},
      {kToolGradient, 0, 0, false, 40},  {kToolFXBrush, 0, 0, false, 40},
  };
  const port_test::PortBytes before = port_test::Snapshot(frame);
  for (const Case& c : cases) {
    {
      // Each kind starts from the same pixels; otherwise the paint of an earlier case would be
      // taken for its own change.
      StLockPxls lock(frame, kLockWrite, kLockWait);
      std::copy(before.bytes.begin(), before.bytes.end(),
                reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    }
    ScriptedHost host({});
    CountingUndo undo;
    StrokeParams params = Params();
    params.undo = &undo;
    params.toolMode = c.toolMode;
    SpecialMouseTool tool(c.kind, tip);
    // A single point lays a single dab, so the number of whole-frame back-ups counted is the
    // number per dab.
    tool.TrackStroke(host, {{20, 16, 1, 0}}, params);
    EXPECT_EQ(undo.wholeFrames, c.wholeFrames) << c.kind;
    EXPECT_EQ(port_test::Snapshot(frame).bytes != before.bytes, c.changes) << c.kind;
    if (c.kind != kToolBlurSharpen) {
      EXPECT_EQ(Red(20, 16), c.red) << c.kind;
    }
    // An area is announced exactly when pixels change, so the kinds that leave the frame alone
    // must stay silent as well.
    EXPECT_EQ(host.announced.empty(), !c.changes) << c.kind;
  }
}

TEST_F(StrokeEngineTest, ASmudgeOnOneFieldChangesOnlyThatFieldsRows) {
  const port_test::PortBytes before = port_test::Snapshot(frame);
  const SInt32 rowBytes = frame->GetRowBytes();
  // Mode 0 works on all rows, 1 on the odd rows and 2 on the even ones, as the two checks on the
  // changed counts spell out.
  for (SInt32 fieldMode : {0, 1, 2}) {
    {
      StLockPxls lock(frame, kLockWrite, kLockWait);
      std::copy(before.bytes.begin(), before.bytes.end(),
                reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    }
    ScriptedHost host({});
    CountingUndo undo;
    StrokeParams params = Params();
    params.undo = &undo;
    params.fieldMode = fieldMode;
    SpecialMouseTool tool(kToolSmudge, tip);
    // The path wanders over rows 15 to 17, so the dabs touch both fields and a leak into the wrong
    // one would be counted.
    tool.TrackStroke(host, {{10, 16, 1, 0}, {20, 17, 1, 0}, {30, 15, 1, 0}, {40, 16, 1, 0}},
                     params);
    const port_test::PortBytes after = port_test::Snapshot(frame);
    int changed[2] = {0, 0};  // changed pixels on even and on odd rows
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 64; ++x)
        if (std::memcmp(&after.bytes[size_t(y * rowBytes + x * 4)],
                        &before.bytes[size_t(y * rowBytes + x * 4)], 4) != 0)
          ++changed[y & 1];
    EXPECT_EQ(changed[0] > 0, fieldMode != 1) << "even rows, field mode " << fieldMode;
    EXPECT_EQ(changed[1] > 0, fieldMode != 2) << "odd rows, field mode " << fieldMode;
    // The smudge backs up the area of its dabs, and has to do so in each field mode.
    EXPECT_GT(undo.dabBackups, 0) << fieldMode;
    EXPECT_FALSE(host.announced.empty()) << fieldMode;
  }
}

TEST_F(StrokeEngineTest, ASmudgeOnOneFieldMixesOnlyThatFieldsColours) {
  // Even rows green 0, odd rows green 200, blue varying along x for the smudge to carry.
  for (SInt32 fieldMode : {1, 2}) {
    {
      StLockPxls lock(frame, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (SInt32 y = 0; y < 32; ++y)
        for (SInt32 x = 0; x < 64; ++x) {
          UInt8* p = base + y * frame->GetRowBytes() + x * 4;
          // Green depends only on whether the row is odd or even, so any mixing between fields
          // gives a value other than 0 or 200. Blue is x * 4, at most 252, and changes when colour
          // is carried sideways.
          p[0] = UInt8(x * 4), p[1] = (y & 1) ? 200 : 0, p[2] = 40, p[3] = 255;
        }
    }
    ScriptedHost host({});
    StrokeParams params = Params();
    params.fieldMode = fieldMode;
    SpecialMouseTool tool(kToolSmudge, tip);
    // Down and across: a smudge of the whole frame would drag the other field's rows along.
    tool.TrackStroke(host, {{10, 10, 1, 0}, {20, 14, 1, 0}, {30, 18, 1, 0}, {40, 22, 1, 0}},
                     params);
    StLockPxls lock(frame, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    int blueMoved = 0;
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 64; ++x) {
        const UInt8* p = base + y * frame->GetRowBytes() + x * 4;
        ASSERT_EQ(p[1], (y & 1) ? 200 : 0) << "field mode " << fieldMode << " at " << x << "," << y;
        // Counts only rows of the field being smudged, odd for mode 1 and even for mode 2, to
        // prove the stroke did something there.
        if ((y & 1) == (fieldMode == 1 ? 1 : 0) && p[0] != UInt8(x * 4)) ++blueMoved;
      }
    EXPECT_GT(blueMoved, 0) << "the field's own colours were smudged, mode " << fieldMode;
  }
}

// A clone on one field takes its source rows from that field, as the field view shows it: an
// offset of an odd number of rows would otherwise copy the other field's rows in. The super
// clone samples its own source port the same way.
TEST_F(StrokeEngineTest, ACloneOnOneFieldSamplesOnlyThatField) {
  // Even rows green 0, odd rows green 200, blue varying along x for the clone to carry.
  auto fill = [](const GrPortPtr& port) {
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 64; ++x) {
        UInt8* p = base + y * port->GetRowBytes() + x * 4;
        p[0] = UInt8(x * 4), p[1] = (y & 1) ? 200 : 0, p[2] = 40, p[3] = 255;
      }
  };
  const struct {
    ToolId kind;
    SInt32 fieldMode;
    // The row offsets are all odd, so a plain copy would read from the other field. With v 1,
    // painting row 15 would take its pixels from row 14 or 16, both with green 0 instead of 200.
    Point offset;  // v, h
  } cases[] = {
      {kToolClone, 1, {1, 8}},
      {kToolClone, 2, {-3, 8}},
      {kToolSuperClone, 1, {3, 8}},
      {kToolSuperClone, 2, {1, -8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.kind << " field mode " << c.fieldMode);
    fill(frame);
    // Filled like the frame, so the same green and blue checks hold whether a kind samples the
    // frame or this port.
    GrPortPtr source = NewPort(64, 32);
    fill(source);
    ScriptedHost host({});
    StrokeParams params = Params();
    params.fieldMode = c.fieldMode;
    params.cloneOffset = c.offset;
    params.sample = source;
    SpecialMouseTool tool(c.kind, tip);
    tool.TrackStroke(host, {{16, 10, 1, 0}, {26, 14, 1, 0}, {36, 18, 1, 0}}, params);
    StLockPxls lock(frame, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    int blueMoved = 0;
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 64; ++x) {
        const UInt8* p = base + y * frame->GetRowBytes() + x * 4;
        ASSERT_EQ(p[1], (y & 1) ? 200 : 0) << "at " << x << "," << y;
        // Guards against an empty pass: the green check alone would also succeed if nothing had
        // been painted. A full copy from 8 columns away changes blue by 32.
        if (p[0] != UInt8(x * 4)) ++blueMoved;
      }
    EXPECT_GT(blueMoved, 0) << "nothing was cloned";
  }
}

TEST_F(StrokeEngineTest, AStrokeWithoutAFrameOrTipFailsBeforeAnyDab) {
  ScriptedHost host({});
  StrokeParams params = Params();
  params.frame = GrPortPtr();
  SpecialMouseTool tool(kToolBrush, tip);
  EXPECT_EQ(ThrownCode([&] { tool.TrackStroke(host, {{1, 1, 1, 0}}, params); }), 'nilP');
  // Here the frame is valid and only the tip is null, so each of the two conditions is tested by
  // itself.
  SpecialMouseTool noTip(kToolBrush, GrPortPtr());
  EXPECT_EQ(ThrownCode([&] { noTip.TrackStroke(host, {{1, 1, 1, 0}}, Params()); }), 'nilP');
}

}  // namespace
