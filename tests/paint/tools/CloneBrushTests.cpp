#include "paint/tools/CloneBrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "paint/brush/BrushRecord.h"
#include "paint/tools/SpecialMouseTool.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

bool Same(Point a, Point b) { return a.h == b.h && a.v == b.v; }

class CloneSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { CloneBrush::Reset(); }
  void TearDown() override { CloneBrush::Reset(); }
};

TEST_F(CloneSourceTest, AltClickSetsTheSourceAndTheFirstStrokeAfterItCapturesTheOffset) {
  using R = CloneBrush::ClickResult;
  EXPECT_FALSE(CloneBrush::HasSource());
  EXPECT_EQ(CloneBrush::Click(Point{10, 20}, false), R::kNoSource);
  // Alt-click: the source, the offset forgotten and pending.
  EXPECT_EQ(CloneBrush::Click(Point{30, 100}, true), R::kSourceSet);
  EXPECT_TRUE(Same(CloneBrush::GetSourcePoint(), Point{30, 100}));
  EXPECT_TRUE(Same(CloneBrush::GetCloneOffset(), Point{kNoClonePoint, kNoClonePoint}));
  EXPECT_TRUE(CloneBrush::IsOffsetPending());
  EXPECT_FALSE(CloneBrush::IsOffsetCaptured());
  // The first stroke: source minus click (v 30 - 40, h 100 - 60).
  EXPECT_EQ(CloneBrush::Click(Point{40, 60}, false), R::kStroke);
  EXPECT_TRUE(Same(CloneBrush::GetCloneOffset(), Point{-10, 40}));
  EXPECT_FALSE(CloneBrush::IsOffsetPending());
  EXPECT_TRUE(CloneBrush::IsOffsetCaptured());
  // Later strokes keep it.
  EXPECT_EQ(CloneBrush::Click(Point{0, 0}, false), R::kStroke);
  EXPECT_TRUE(Same(CloneBrush::GetCloneOffset(), Point{-10, 40}));
  // Two Alt-clicks: the second's point is the one the next stroke captures from.
  CloneBrush::Click(Point{1, 1}, true);
  CloneBrush::Click(Point{5, 7}, true);
  EXPECT_EQ(CloneBrush::Click(Point{2, 3}, false), R::kStroke);
  EXPECT_TRUE(Same(CloneBrush::GetCloneOffset(), Point{3, 4}));
}

TEST_F(CloneSourceTest, OnlyTheHorizontalMarkMeansNoSource) {
  CloneBrush::SetSourcePoint(Point{12, kNoClonePoint});
  EXPECT_FALSE(CloneBrush::HasSource());
  EXPECT_EQ(CloneBrush::Click(Point{1, 1}, false), CloneBrush::ClickResult::kNoSource);
  CloneBrush::SetSourcePoint(Point{kNoClonePoint, 12});
  EXPECT_TRUE(CloneBrush::HasSource());
}

TEST_F(CloneSourceTest, AbsoluteStrokesStartAtTheSourceRelativeOnesKeepTheOffset) {
  CloneBrush::Click(Point{50, 50}, true);
  CloneBrush::Click(Point{60, 80}, false);  // offset (-10, -30)
  EXPECT_TRUE(Same(CloneBrush::StrokeOffset(Point{0, 0}, false), Point{-10, -30}));
  EXPECT_TRUE(Same(CloneBrush::StrokeOffset(Point{0, 0}, true), Point{50, 50}));
  EXPECT_TRUE(Same(CloneBrush::StrokeOffset(Point{55, 45}, true), Point{-5, 5}));
}

// The stroke host that remembers where the cross went.
class CrossHost : public StrokeHost {
 public:
  explicit CrossHost(std::vector<Point> script) : mScript(std::move(script)) {}
  bool ButtonDown() override { return mAt < mScript.size(); }
  bool StillDown() override { return ButtonDown(); }
  Point Mouse() override { return mScript[std::min(mAt++, mScript.size() - 1)]; }
  UInt32 Ticks() override { return UInt32(mAt); }
  void ViewToImage(Point view, float& x, float& y) override {
    x = view.h;
    y = view.v;
  }
  float Zoom() override { return 2.0f; }  // no quarter-pixel step
  void ShowCloneSource(Point pixel) override { crosses.push_back(pixel); }
  void HideCloneSource() override { ++hides; }

  std::vector<Point> crosses;
  int hides = 0;

 private:
  std::vector<Point> mScript;
  size_t mAt = 0;
};

class CloneStrokeTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    frame = NewPort(48, 32);
    buffer = NewPort(48, 32);
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 48; ++x) {
        UInt8* p = base + y * frame->GetRowBytes() + x * 4;
        p[0] = UInt8(x * 5), p[1] = UInt8(y * 7), p[2] = UInt8((x * 3) ^ (y * 11)), p[3] = 255;
      }
    // A 5 x 5 tip covering fully (the tip's bytes hold 255 - coverage).
    GraphicPort::NewOffscreen(tip, Rect{0, 0, 5, 5}, kTipPixelFormat, 0, 1);
    FillGrPort(tip, RGBColor{0, 0, 0});
  }
  StrokeParams Params(Point offset) {
    StrokeParams p;
    p.frame = frame;
    p.buffer = buffer;
    p.spacingPercent = 1;
    p.cloneOffset = offset;
    p.protectMask = 0x000000FF;  // RGB
    return p;
  }
  GrPortPtr frame, buffer, tip;
};

TEST_F(CloneStrokeTest, ADabWritesTheFramePixelsAtTheOffsetAndNothingBesideIt) {
  const port_test::PortBytes before = port_test::Snapshot(frame);
  const Point offset{5, 15};  // v, h
  CrossHost host({});
  SpecialMouseTool clone(kToolClone, tip);
  // One dab centred on (12.5, 10.5): the tip covers pixels 10..14 by 8..12 exactly.
  clone.TrackStroke(host, {{12.5, 10.5, 1, 0}}, Params(offset));
  const port_test::PortBytes after = port_test::Snapshot(frame);
  const SInt32 row = frame->GetRowBytes();
  int wrong = 0;
  for (SInt32 y = 0; y < 32; ++y)
    for (SInt32 x = 0; x < 48; ++x) {
      const bool under = x >= 10 && x <= 14 && y >= 8 && y <= 12;
      const SInt32 from = under ? (y + offset.v) * row + (x + offset.h) * 4 : y * row + x * 4;
      for (int k = 0; k < 4; ++k)
        if (after.bytes[size_t(y * row + x * 4 + k)] != before.bytes[size_t(from + k)] &&
            wrong++ == 0)
          ADD_FAILURE() << "(" << x << ", " << y << ") byte " << k << (under ? " under" : "");
    }
  EXPECT_EQ(wrong, 0);
  // A replay draws no cross.
  EXPECT_TRUE(host.crosses.empty());
}

TEST_F(CloneStrokeTest, TheCrossFollowsTheSourceOfEachPointAndGoesAtTheEnd) {
  CrossHost host({{10, 20}, {10, 24}, {12, 30}});
  SpecialMouseTool clone(kToolClone, tip);
  clone.BeginStroke(host, Point{10, 20}, Params(Point{-3, 4}));
  ASSERT_EQ(host.crosses.size(), 3u);  // the start and the two moves
  EXPECT_TRUE(Same(host.crosses[0], Point{7, 24}));
  EXPECT_TRUE(Same(host.crosses[1], Point{7, 28}));
  EXPECT_TRUE(Same(host.crosses[2], Point{9, 34}));
  EXPECT_EQ(host.hides, 1);
  // Other kinds show none.
  CrossHost brushHost({{10, 20}});
  SpecialMouseTool brush(kToolBrush, tip);
  brush.BeginStroke(brushHost, Point{10, 20}, Params(Point{-3, 4}));
  EXPECT_TRUE(brushHost.crosses.empty());
  EXPECT_EQ(brushHost.hides, 0);
}

}  // namespace

namespace {

// A dodge stroke whose dabs overlap: against the frame as the stroke found it (the copy the tool
// gives as the stroke's target) each covered pixel takes the table's value once; against the
// frame itself the table compounds dab over dab.
TEST_F(CloneStrokeTest, ADodgeOverItsOwnDabsAppliesTheTableOnceAgainstTheFrameAsItWas) {
  UInt8 table[256];
  for (int i = 0; i < 256; ++i) table[i] = UInt8(std::min(255, i + 10));
  const port_test::PortBytes before = port_test::Snapshot(frame);
  const SInt32 row = frame->GetRowBytes();
  for (const bool copy : {true, false}) {
    {
      StLockPxls lock(frame, kLockWrite, kLockWait);
      std::copy(before.bytes.begin(), before.bytes.end(),
                reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    }
    StrokeParams params = Params(Point{0, 0});
    params.toolMode = 1;
    params.dodgeTable = table;
    if (copy) {
      params.target = NewGrPortLike(frame);
      CopyGrPort(frame, params.target);
    }
    CrossHost host({});
    SpecialMouseTool dodge(kToolDodgeBurn, tip);
    // Dabs a pixel apart along row 10: the middle pixels lie under five of them.
    dodge.TrackStroke(host, {{10.5, 10.5, 1, 0}, {30.5, 10.5, 1, 0}}, params);
    const port_test::PortBytes after = port_test::Snapshot(frame);
    const size_t at = size_t(10 * row + 20 * 4);
    for (int k = 0; k < 3; ++k) {
      const int u = before.bytes[at + size_t(k)];
      EXPECT_EQ(after.bytes[at + size_t(k)], copy ? table[u] : std::min(255, u + 50))
          << (copy ? "against the copy" : "against the frame") << ", byte " << k;
    }
  }
}

}  // namespace

namespace {

// Blur and sharpen strokes whose dabs overlap: against the frame as the stroke found it each
// covered pixel is the filter of the original once (the single-pass result); against the frame
// itself the sharpen compounds dab over dab, which is the checkerboard noise a stroke left.
TEST_F(CloneStrokeTest, BlurAndSharpenOverTheirOwnDabsFilterTheFrameAsItWasOnce) {
  const port_test::PortBytes before = port_test::Snapshot(frame);
  const SInt32 row = frame->GetRowBytes();
  const auto at = [&](int x, int y, int k) {
    return int(before.bytes[size_t(y * row + x * 4 + k)]);
  };
  for (const bool sharpen : {false, true}) {
    for (const bool copy : {true, false}) {
      {
        StLockPxls lock(frame, kLockWrite, kLockWait);
        std::copy(before.bytes.begin(), before.bytes.end(),
                  reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
      }
      StrokeParams params = Params(Point{0, 0});
      params.toolMode = sharpen ? 1 : 0;
      if (copy) {
        params.target = NewGrPortLike(frame);
        CopyGrPort(frame, params.target);
      }
      CrossHost host({});
      SpecialMouseTool filter(kToolBlurSharpen, tip);
      // Dabs a pixel apart along row 10: the pixels of rows 9 to 11 from 16 to 24 lie fully
      // under five of them.
      filter.TrackStroke(host, {{10.5, 10.5, 1, 0}, {30.5, 10.5, 1, 0}}, params);
      const port_test::PortBytes after = port_test::Snapshot(frame);
      int wrong = 0;
      for (int y = 9; y <= 11; ++y)
        for (int x = 16; x <= 24; ++x)
          for (int k = 0; k < 3; ++k) {
            int want;
            if (sharpen) {
              want = 5 * at(x, y, k) - at(x, y - 1, k) - at(x - 1, y, k) - at(x + 1, y, k) -
                     at(x, y + 1, k);
              want = std::clamp(want, 0, 255);
            } else {
              int sum = 0;
              for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy, k);
              want = sum / 9;
            }
            if (after.bytes[size_t(y * row + x * 4 + k)] != want) ++wrong;
          }
      if (copy)
        EXPECT_EQ(wrong, 0) << (sharpen ? "sharpen" : "blur") << " against the copy";
      else
        EXPECT_GT(wrong, 0) << (sharpen ? "sharpen" : "blur")
                            << " against the frame: the dabs did not compound";
    }
  }
}

}  // namespace

namespace {

// The wire removal's Restore stroke: each dab paints the other frame's pixels at the same
// positions, nothing beside them.
TEST_F(CloneStrokeTest, ARestoreDabPaintsTheOtherFramesPixelsInPlace) {
  const port_test::PortBytes before = port_test::Snapshot(frame);
  GrPortPtr other = NewPort(48, 32);
  {
    StLockPxls lock(other, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < 32; ++y)
      for (SInt32 x = 0; x < 48; ++x) {
        UInt8* p = base + y * other->GetRowBytes() + x * 4;
        p[0] = UInt8(200 - x), p[1] = UInt8(100 + y), p[2] = UInt8(x + y), p[3] = 255;
      }
  }
  const port_test::PortBytes source = port_test::Snapshot(other);
  StrokeParams params = Params(Point{0, 0});
  params.sample = other;
  CrossHost host({});
  SpecialMouseTool restore(kToolWireRemoval, tip);
  restore.TrackStroke(host, {{12.5, 10.5, 1, 0}}, params);
  const port_test::PortBytes after = port_test::Snapshot(frame);
  const SInt32 row = frame->GetRowBytes();
  int wrong = 0;
  for (SInt32 y = 0; y < 32; ++y)
    for (SInt32 x = 0; x < 48; ++x) {
      const bool under = x >= 10 && x <= 14 && y >= 8 && y <= 12;
      const size_t at = size_t(y * row + x * 4);
      for (int k = 0; k < 3; ++k)
        if (after.bytes[at + size_t(k)] != (under ? source : before).bytes[at + size_t(k)] &&
            wrong++ == 0)
          ADD_FAILURE() << "(" << x << ", " << y << ") byte " << k << (under ? " under" : "");
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
