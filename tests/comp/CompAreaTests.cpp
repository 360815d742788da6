#include <gtest/gtest.h>

#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

TEST(FrameInfoTest, MergeFoldsAnInputsChangesIn) {
  const auto info = [](bool changed, bool known, ChangedArea area = {}) {
    FrameInfo i;
    i.changed = changed;
    i.areaKnown = known;
    i.area = area;
    return i;
  };
  const ChangedArea a{2, 3, 6, 7}, b{5, 1, 9, 4}, inverted{0, 0, -1, -1};
  const struct {
    const char* what;
    FrameInfo self, other;
    bool changed, known;
    ChangedArea area;
  } cases[] = {
      {"unchanged input", info(false, false), info(false, true, a), false, false, {}},
      {"into unchanged", info(false, false), info(true, true, a), true, true, a},
      {"two areas", info(true, true, a), info(true, true, b), true, true, {2, 1, 9, 7}},
      {"an area and a whole", info(true, true, a), info(true, false, b), true, false, a},
      {"a whole and an area", info(true, false), info(true, true, b), true, false, {}},
      {"an inverted area takes the other", info(true, true, inverted), info(true, true, b), true,
       true, b},
      {"an inverted other adds nothing", info(true, true, a), info(true, true, inverted), true,
       true, a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FrameInfo merged = c.self;
    merged.Merge(c.other);
    EXPECT_EQ(merged.changed, c.changed);
    EXPECT_EQ(merged.areaKnown, c.known);
    if (c.known) {
      EXPECT_EQ(merged.area, c.area);
    }
  }
}

void Grey(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = p[1] = p[2] = UInt8(10 * x + y);
  p[3] = 255;
}

// A painted clip frame: its pixels change in place (its key stays), and the painter says where.
struct AreaTest : ::testing::Test {
  AreaTest() {
    painted.keep = true;
    graph.SetCompRect({0, 0, 12, 16});
    below = &graph.AddLayer(std::make_unique<CompLayer>(&plain));
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&painted));
    layer->GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(40000), Frames(0));
  }
  // The painter's stroke: white over left..right-1, top..bottom-1 of frame 0.
  void Paint(const ChangedArea& a) {
    CompFramePtr f = painted.kept.at(0);
    for (SInt32 y = a.top; y < a.bottom; ++y)
      for (SInt32 x = a.left; x < a.right; ++x) std::fill(f->Pixel(x, y), f->Pixel(x, y) + 3, 255);
    layer->GetInputNode().MarkAreaChangedAt(Frames(0), a);
  }
  CompFramePtr Frame(CompRect* out) { return graph.GetFrame(Frames(0), out); }
  // The rectangle holding every pixel that differs between two frames of one size.
  static CompRect Differing(const CompFrame& a, const CompFrame& b) {
    CompRect r{1 << 20, 1 << 20, -1, -1};
    for (SInt32 y = 0; y < a.Height(); ++y)
      for (SInt32 x = 0; x < a.Width(); ++x)
        if (!std::equal(a.Pixel(x, y), a.Pixel(x, y) + 4, b.Pixel(x, y))) {
          r.top = std::min(r.top, y);
          r.left = std::min(r.left, x);
          r.bottom = std::max(r.bottom, y + 1);
          r.right = std::max(r.right, x + 1);
        }
    return r;
  }

  CountingIDs ids;
  ScriptedServices services;
  NodeGraph graph{&services};
  PatternClip plain{{5, 1}, 16, 12, Solid}, painted{{5, 2}, 16, 12, Grey};
  CompLayer* below = nullptr;
  CompLayer* layer = nullptr;
};

TEST_F(AreaTest, OnlyThePaintedAreaIsReportedAndItShowsTheStroke) {
  CompRect out;
  const CompFramePtr first = Frame(&out);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
  // Nothing changed: the stored frame, its whole rectangle.
  EXPECT_EQ(Frame(&out), first);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
  const CompFrame before = *first;
  Paint({2, 3, 6, 7});
  const CompFramePtr painted = Frame(&out);
  EXPECT_EQ(out, (CompRect{3, 2, 7, 6}));
  EXPECT_EQ(Differing(before, *painted), (CompRect{3, 2, 7, 6}));
  // Drawn, the change is gone: the next request is the stored frame again.
  EXPECT_EQ(Frame(&out), painted);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
}

TEST_F(AreaTest, AnAreaFollowsAWholePixelMoveAndAnyOtherPlacementRedrawsAll) {
  // Two composition pixels to the right: the anchor's 8 goes to 10.
  layer->GetGeometryNode().GetPositionParameter().SetValue(Point2DFloatParameterValue(62.5, 50),
                                                           Frames(0));
  CompRect out;
  CompFrame before = *Frame(&out);
  Paint({2, 3, 6, 7});
  CompFramePtr moved = Frame(&out);
  EXPECT_EQ(out, (CompRect{3, 4, 7, 8}));
  EXPECT_EQ(Differing(before, *moved), out);
  layer->GetGeometryNode().GetRotationParameter().SetValue(FixedParameterValue(10 << 16),
                                                           Frames(0));
  before = *Frame(&out);
  Paint({2, 3, 6, 7});
  Frame(&out);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
}

TEST_F(AreaTest, AnAnnouncedChangeAsksForTheWholeFrameOnce) {
  CompRect out;
  Frame(&out);
  Paint({2, 3, 6, 7});
  graph.NotifyChanged();
  Frame(&out);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
  Paint({1, 1, 2, 2});
  Frame(&out);
  EXPECT_EQ(out, (CompRect{1, 1, 2, 2}));
}

TEST_F(AreaTest, AWholeChangeRendersAnewUnderTheSameKey) {
  CompRect out;
  const CompFramePtr first = Frame(&out);
  const int served = painted.served;
  layer->GetInputNode().InvalidateAt(Frames(0));
  const CompFramePtr again = Frame(&out);
  EXPECT_NE(again, first);
  EXPECT_EQ(painted.served, served + 1);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
  // A range reaches every time asked for within it; an unset time reaches nothing.
  layer->GetInputNode().InvalidateRange(Range<Time>(Frames(0), Frames(3)));
  EXPECT_NE(Frame(&out), again);
  layer->GetInputNode().InvalidateAt(Time());
  EXPECT_EQ(Frame(&out), Frame(&out));
}

}  // namespace
