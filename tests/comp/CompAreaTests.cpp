/*
 * Checks that painting part of a clip frame redraws just that part of a composition, with the same
 * bytes as a full render. A test draws a frame, paints clip pixels and has the area marked; the
 * next request returns the frame and, through its out argument, the rectangle redrawn. The first
 * draw must come before the paint, because the redraw goes into the stored frame. ChangedArea
 * lists left, top, right, bottom, but CompRect lists top, left, bottom, right; in both, right and
 * bottom are exclusive. The fixtures mark the input node directly, while AnnouncingClip broadcasts
 * and the film input node does the marking.
 */
#include <gtest/gtest.h>

#include "comp/RotoMatteNode.h"
#include "roto/SplineGeometry.h"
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
  // Merging takes the smaller left and top and the larger right and bottom, so a and b give {2, 1,
  // 9, 7}. The inverted area covers no pixel; folding in its corners would pull a merge with b to
  // left 0 and top 0, so b must come out unaltered.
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
    // With an unknown area the whole frame counts as changed, so what the area field holds is left
    // unchecked.
    if (c.known) {
      EXPECT_EQ(merged.area, c.area);
    }
  }
}

// The largest value in a 16 x 12 frame is 10 * 15 + 11 = 161, so no byte wraps and white painted
// over a pixel really changes it.
void Grey(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = p[1] = p[2] = UInt8(10 * x + y);
  p[3] = 255;
}

// A painted clip frame: its pixels change in place (its key stays), and the painter says where.
struct AreaTest : ::testing::Test {
  // keep is set before a frame is fetched, since Paint edits the clip's kept copy of frame 0.
  // Opacity 40000 of 65536 is about 61 percent, so both layers contribute to the result.
  AreaTest() {
    painted.keep = true;
    graph.SetCompRect({0, 0, 12, 16});
    below = &graph.AddLayer(std::make_unique<CompLayer>(&plain));
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&painted));
    layer->GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(40000), Frames(0));
  }
  // The painter's stroke: white over left..right-1, top..bottom-1 of frame 0.
  void Paint(const ChangedArea& a) {
    // The frame must already have been served, so a test requests one before it paints. Editing
    // the pixels tells the graph nothing; the mark does, and it comes last so that the new pixels
    // are in place by then.
    CompFramePtr f = painted.kept.at(0);
    for (SInt32 y = a.top; y < a.bottom; ++y)
      for (SInt32 x = a.left; x < a.right; ++x) std::fill(f->Pixel(x, y), f->Pixel(x, y) + 3, 255);
    layer->GetInputNode().MarkAreaChangedAt(Frames(0), a);
  }
  CompFramePtr Frame(CompRect* out) { return graph.GetFrame(Frames(0), out); }
  // The rectangle holding every pixel that differs between two frames of one size.
  static CompRect Differing(const CompFrame& a, const CompFrame& b) {
    // Starts inverted, so the first differing pixel sets all four sides. Right and bottom end one
    // past the last such pixel. Two equal frames return the inverted start, which matches no
    // rectangle expected here.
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
  IdGraph graph{ids, &services};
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
  // A copy of the pixels and not another pointer: the redraw may write into the stored frame, and
  // a comparison through first would then find no difference.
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
  // The stroke's columns 2 to 5 land on 4 to 7, so left and right become 4 and 8 while the rows
  // stay.
  EXPECT_EQ(out, (CompRect{3, 4, 7, 8}));
  EXPECT_EQ(Differing(before, *moved), out);
  layer->GetGeometryNode().GetRotationParameter().SetValue(FixedParameterValue(10 << 16),
                                                           Frames(0));
  // Draws the rotated frame before painting, so that the full rectangle seen next is due to the
  // stroke and not to the parameter change. Under a rotation the area cannot be carried over as a
  // plain shift.
  before = *Frame(&out);
  Paint({2, 3, 6, 7});
  Frame(&out);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
}

TEST_F(AreaTest, AnAnnouncedChangeAsksForTheWholeFrameOnce) {
  CompRect out;
  Frame(&out);
  Paint({2, 3, 6, 7});
  // The announcement overrides the smaller area still waiting from Paint. Drawing uses both up, as
  // the one-pixel stroke below shows by being reported alone.
  graph.NotifyChanged();
  Frame(&out);
  EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
  Paint({1, 1, 2, 2});
  Frame(&out);
  EXPECT_EQ(out, (CompRect{1, 1, 2, 2}));
}

TEST_F(AreaTest, AWholeChangeRendersAnewUnderTheSameKey) {
  CompRect out;
  // Holding the old frame keeps its address in use, so an unequal pointer later proves that a new
  // frame was made.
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

namespace {

// Values depend on column and row, so a redraw that reads misplaced pixels gives different bytes.
// At x 15, y 11 and frame 80 the first channel is 105 + 33 + 80 = 218, so nothing wraps. Columns 0
// to 2 have alpha 90 and need real blending.
void Ramp(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(7 * x + 3 * y + frame);
  p[1] = UInt8(11 * y + 40);
  p[2] = UInt8(200 - 5 * x);
  p[3] = UInt8(x < 3 ? 90 : 255);
}

// Three layers, the middle one painted: only the painted area is drawn again, into the frames
// made before, and every byte equals a whole render of the same composition.
struct PartialRedrawTest : ::testing::Test {
  struct Setup {
    const char* what;
    SInt32 opacity;  // of the painted layer, 16.16
    CompositeOp mode;
    bool transparent;
    float x;  // the painted layer's position, percent of the frame width
    ChangedArea stroke;
    // 1: the painted layer is cut by the top layer's luminance; 2: the top layer by the painted
    // layer's alpha.
    int matte = 0;
  };
  // Adds to the graph without clearing it, so the layers of an earlier build must be removed
  // first. Layers go in from bottom to top. The top one is partly transparent and in screen mode,
  // which lets changes in the painted layer reach the output.
  void Build(const Setup& s) {
    painted.keep = true;
    graph.SetCompRect({0, 0, 12, 16});
    graph.SetBackgroundColor({0x2000, 0x4000, 0x8000});
    graph.SetBackgroundFlag(s.transparent);
    graph.AddLayer(std::make_unique<CompLayer>(&plain));
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&painted));
    top = &graph.AddLayer(std::make_unique<CompLayer>(&ramp));
    layer->GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(s.opacity),
                                                           Frames(0));
    layer->GetCombineNode().SetTransferMode(s.mode);
    layer->GetGeometryNode().GetPositionParameter().SetValue(Point2DFloatParameterValue(s.x, 50),
                                                             Frames(0));
    top->GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(30000), Frames(0));
    top->GetCombineNode().SetTransferMode(kCompositeOpScreen);
    if (s.matte == 1) {
      layer->SetMatteSource(top);
      layer->GetMatteNode()->SetChannel(ChannelMatteNode::kLuminance);
    } else if (s.matte == 2) {
      top->SetMatteSource(layer);
      top->GetMatteNode()->SetInvert(true);
    }
  }
  void Paint(const ChangedArea& a) {
    CompFramePtr f = painted.kept.at(0);
    // The loops are cut to the 16 x 12 frame but the mark gets the area uncut, so the graph has to
    // cope with a stroke such as {-4, -3, 3, 2}.
    for (SInt32 y = std::max(a.top, 0); y < std::min<SInt32>(a.bottom, 12); ++y)
      for (SInt32 x = std::max(a.left, 0); x < std::min<SInt32>(a.right, 16); ++x) {
        UInt8* p = f->Pixel(x, y);
        p[0] = 255;
        p[1] = UInt8(x * 20);
        p[2] = 9;
        // Alpha runs from 0 in row 0 to 220 in row 11. Where it is low the layers below must come
        // through again, so a redraw that blended over the old output without resetting it would
        // give other bytes.
        p[3] = UInt8(y * 20);
      }
    layer->GetInputNode().MarkAreaChangedAt(Frames(0), a);
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip plain{{5, 1}, 16, 12, Solid}, painted{{5, 2}, 16, 12, Grey},
      ramp{{5, 3}, 16, 12, Ramp};
  CompLayer* layer = nullptr;
  CompLayer* top = nullptr;
};

TEST_F(PartialRedrawTest, EveryByteIsTheWholeRendersAndOnlyTheAreaIsDrawn) {
  // Position is a percentage of the 16-pixel width: 50 leaves the layer in place, 62.5 shifts it
  // by 2 and 75 by 4. In the edge case columns 9 to 15 land on 13 to 19, of which 13 to 15 are
  // inside the composition.
  const Setup setups[] = {
      {"normal, opaque", 65536, kCompositeOpNormal, false, 50, {2, 3, 6, 7}},
      {"half opacity, multiply", 32768, kCompositeOpMultiply, false, 50, {0, 0, 5, 4}},
      {"screen over a transparent background",
       40000,
       kCompositeOpScreen,
       true,
       50,
       {10, 8, 16, 12}},
      {"moved two pixels right", 50000, kCompositeOpNormal, false, 62.5f, {1, 2, 9, 5}},
      {"moved off the frame's edge", 65536, kCompositeOpAdd, true, 75, {9, 0, 16, 12}},
      {"a stroke partly outside", 20000, kCompositeOpNormal, false, 50, {-4, -3, 3, 2}},
      {"cut by the top layer", 50000, kCompositeOpNormal, false, 50, {3, 3, 11, 8}, 1},
      {"cutting the top layer", 65536, kCompositeOpNormal, true, 62.5f, {0, 4, 7, 12}, 2},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.what);
    Build(s);
    CompRect out;
    const CompFramePtr first = graph.GetFrame(Frames(0), &out);
    ASSERT_TRUE(first);
    const CompFrame before = *first;
    Paint(s.stroke);
    const CompFramePtr partial = graph.GetFrame(Frames(0), &out);
    ASSERT_TRUE(partial);
    // Drawn into the frame of before.
    EXPECT_EQ(partial, first);
    // The bytes are copied for the comparison with the whole render. They must also differ from
    // before, since with a stroke that has no visible effect a redraw doing nothing would pass.
    const std::vector<UInt8> drawn = partial->mPixels;
    EXPECT_NE(drawn, before.mPixels);
    // The whole render of the same composition.
    layer->GetInputNode().InvalidateAt(Frames(0));
    const CompFramePtr whole = graph.GetFrame(Frames(0), &out);
    ASSERT_TRUE(whole);
    EXPECT_NE(whole, first);
    EXPECT_EQ(drawn, whole->mPixels);
    EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
    // Layer 0 is removed each time because the remaining layers move down by one place.
    for (SInt32 i = graph.GetLayerCount(); i > 0; --i)
      graph.RemoveLayer(graph.GetLayer(0).GetObjectID());
    // The kept frame still carries this case's stroke; clearing it lets the next case start from a
    // fresh Grey frame.
    painted.kept.clear();
  }
}

TEST_F(PartialRedrawTest, AnInterruptedRedrawIsNeverShownAgain) {
  Build({"", 40000, kCompositeOpNormal, false, 50, {}});
  const CompFramePtr first = graph.GetFrame(Frames(0));
  ASSERT_TRUE(first);
  Paint({0, 0, 16, 12});
  // Set once the first frame is stored, so the stop falls on the redraw. A redraw into the stored
  // frame that stops midway can leave old and new pixels mixed, so the next request must give
  // another frame, with the bytes of a render from scratch.
  services.escape = true;
  EXPECT_EQ(graph.GetFrame(Frames(0)), nullptr);
  services.escape = false;
  const CompFramePtr after = graph.GetFrame(Frames(0));
  ASSERT_TRUE(after);
  EXPECT_NE(after, first);
  const std::vector<UInt8> shown = after->mPixels;
  layer->GetInputNode().InvalidateAt(Frames(0));
  EXPECT_EQ(graph.GetFrame(Frames(0))->mPixels, shown);
}

}  // namespace

namespace {

// A clip in memory as the program's clips are seen: every fetch a new copy of its frame, an area
// read alone when asked, and its painted pixels announced as the clip announces them.
struct AnnouncingClip : ClipFrameSource {
  AnnouncingClip(SInt32 count, SInt32 dominance) : mDominance(dominance) {
    // Frames are 40 apart in their first channel, so a blend of two differs from either one.
    for (SInt32 f = 0; f < count; ++f) {
      auto frame = std::make_shared<CompFrame>(Rect{0, 0, 12, 16});
      for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 16; ++x) Ramp(f * 40, x, y, frame->Pixel(x, y));
      mFrames.push_back(frame);
    }
  }
  SInt32 GetFrameCount() const override { return SInt32(mFrames.size()); }
  void GetFrameSize(SInt32* w, SInt32* h) const override { *w = 16, *h = 12; }
  ObjectID GetClipID() const override { return {5, 9}; }
  SInt32 GetFieldDominance() const override { return mDominance; }
  LBroadcaster* GetFrameBroadcaster() override { return &mBroadcaster; }
  bool GivesOwnFrames() const override { return true; }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    if (frame < 0 || frame >= GetFrameCount()) return nullptr;
    ++wholeFetches;
    // A copy, so painting the stored frame later does not alter frames already handed out; new
    // pixels reach the graph by a further read.
    return std::make_shared<CompFrame>(*mFrames[size_t(frame)]);
  }
  // Writes to the same coordinates in the target and leaves its other pixels alone. The area is
  // not cut here, so the caller must keep it inside both frames. A frame number out of range
  // returns false with nothing copied.
  bool CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area) override {
    if (frame < 0 || frame >= GetFrameCount()) return false;
    for (SInt32 y = area.top; y < area.bottom; ++y)
      for (SInt32 x = area.left; x < area.right; ++x, ++areaPixels)
        std::copy(mFrames[size_t(frame)]->Pixel(x, y), mFrames[size_t(frame)]->Pixel(x, y) + 4,
                  into.Pixel(x, y));
    return true;
  }
  // Paints frame `frame` within the area (cut to the frame) and announces the area as given.
  void Paint(SInt32 frame, const ChangedArea& a) {
    CompFrame& f = *mFrames[size_t(frame)];
    for (SInt32 y = std::max(a.top, 0); y < std::min<SInt32>(a.bottom, 12); ++y)
      for (SInt32 x = std::max(a.left, 0); x < std::min<SInt32>(a.right, 16); ++x) {
        UInt8* p = f.Pixel(x, y);
        p[0] = 250, p[1] = UInt8(x * 13), p[2] = 7, p[3] = UInt8(100 + y * 10);
      }
    // Sent after the pixels are written, so a listener that reads the clip at once finds them. The
    // record is a local, so a listener must copy what it wants to keep. Both frame fields hold the
    // one painted frame.
    SourceFramesChanged change{a.left, a.top, a.right, a.bottom, frame, frame};
    mBroadcaster.BroadcastMessage(msg_SourceFramesChanged, &change);
  }
  int wholeFetches = 0;
  long areaPixels = 0;

 private:
  SInt32 mDominance;
  std::vector<CompFramePtr> mFrames;
  LBroadcaster mBroadcaster;
};

// The clip announces painted frames; the film input marks the times that show them, and only the
// area goes down the graph into the frames made before: every byte is the whole render's.
TEST(FilmInputAreaTest, AnAnnouncedPaintRedrawsOnlyItsAreaAndMatchesAWholeRender) {
  // The blend is tested with each of its two source frames painted, since either one must pass its
  // area on. For fields and blur the whole rectangle is expected, as a stroke there can affect
  // pixels outside its own area.
  const struct {
    const char* what;
    // 0 plain, 1 stretched and blended, 2 line-doubled fields, 3 blurred, 4 cut by a rotospline
    int kind;
    SInt32 painted;
    ChangedArea stroke;
    bool areaOnly;  // only the area reaches the screen
  } cases[] = {
      {"plain frame", 0, 0, {2, 3, 6, 7}, true},
      {"a stroke partly outside", 0, 0, {-3, 9, 4, 15}, true},
      {"the later frame of a blend", 1, 1, {5, 1, 11, 6}, true},
      {"the earlier frame of a blend", 1, 0, {0, 0, 3, 12}, true},
      {"one field's rows", 2, 0, {4, 5, 9, 6}, false},
      {"a blurred layer", 3, 0, {2, 3, 6, 7}, false},
      {"across a rotospline's soft edges", 4, 0, {5, 1, 14, 8}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingIDs ids;
    ScriptedServices services;
    IdGraph graph{ids, &services};
    graph.SetObjectID({7, 100});
    PatternClip plain{{5, 1}, 16, 12, Solid};
    AnnouncingClip clip(3, c.kind == 2 ? 2 : 1);
    graph.SetCompRect({0, 0, 12, 16});
    graph.AddLayer(std::make_unique<CompLayer>(&plain));
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
    layer.GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(40000), Frames(0));
    Time t = Frames(0);
    if (c.kind == 1) {
      // Twice as long: time 1 shows halfway between frames 0 and 1.
      layer.SetFrameBlend(true);
      layer.GetInputNode().SetSpan(Range<Time>(Frames(0), Frames(6)));
      t = Frames(1);
    } else if (c.kind == 2) {
      graph.SetFieldMode(2);
    } else if (c.kind == 3) {
      layer.GetGeometryNode().SetMotionBlur(true);
      graph.SetMotionBlurSwitch(true);
    } else if (c.kind == 4) {
      // Slanted edges, so the matte has partly covered pixels inside the stroke.
      auto* curve = new CurveClass();
      curve->SetSplineType(kSplineBezier);
      // The edge from (3, 2.3) to (13.6, 4.1) crosses the stroke, which spans columns 5 to 13 and
      // rows 1 to 7.
      for (const auto& [x, y] :
           {std::pair{3.0f, 2.3f}, {13.6f, 4.1f}, {12.2f, 10.7f}, {1.5f, 9.2f}})
        curve->AddPoint(0, x, y);
      curve->SetClosed(true);
      layer.GetRotoMatteNode().GetMultiCurves().AddCurve(curve);
    }
    CompRect out;
    const CompFramePtr first = graph.GetFrame(t, &out);
    ASSERT_TRUE(first);
    const std::vector<UInt8> before = first->mPixels;
    const int fetches = clip.wholeFetches;
    // The matte node's own frame, to see it drawn into rather than made anew.
    RotoMatteNode& roto = layer.GetRotoMatteNode();
    // The lookup is repeated after the redraw with a newly computed ID; finding the same pointer
    // shows that the key held and the frame was reused.
    const CompFramePtr cutFrame = graph.GetStore().Find(roto.GetCacheID(roto.GetOutput(0), t));
    clip.areaPixels = 0;
    clip.Paint(c.painted, c.stroke);
    const CompFramePtr drawn = graph.GetFrame(t, &out);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn->mPixels, before);
    const std::vector<UInt8> pixels = drawn->mPixels;
    if (c.areaOnly) {
      const CompRect cut{std::max(c.stroke.top, 0), std::max(c.stroke.left, 0),
                         std::min<SInt32>(c.stroke.bottom, 12),
                         std::min<SInt32>(c.stroke.right, 16)};
      EXPECT_EQ(drawn, first);
      EXPECT_EQ(out, cut);
      // The painted frame is read again over the area alone.
      EXPECT_EQ(clip.wholeFetches - fetches, c.kind == 1 ? 1 : 0);
      // A blend also needs its unpainted frame, which is the one whole fetch allowed above. The
      // cut stroke is read exactly once: {-3, 9, 4, 15} becomes columns 0 to 3 and rows 9 to 11,
      // 12 pixels.
      EXPECT_EQ(clip.areaPixels, long(cut.right - cut.left) * (cut.bottom - cut.top));
      if (c.kind == 4) {
        ASSERT_TRUE(cutFrame);
        EXPECT_EQ(graph.GetStore().Find(roto.GetCacheID(roto.GetOutput(0), t)), cutFrame);
      }
    } else {
      EXPECT_EQ(out, (CompRect{0, 0, 12, 16}));
    }
    layer.GetInputNode().InvalidateRange(Range<Time>());
    const CompFramePtr whole = graph.GetFrame(t, &out);
    ASSERT_TRUE(whole);
    EXPECT_EQ(pixels, whole->mPixels);
  }
}

TEST(FilmInputAreaTest, AChangeWithoutItsRecordIsAnInternalError) {
  AnnouncingClip clip(2, 1);
  // Building the node on the clip is enough for it to hear the clip's broadcaster. Declared after
  // the clip, it is destroyed first, while the broadcaster still exists.
  FilmInputNode input(&clip);
  try {
    // The node's exception passes out through this call to the catch below; if none comes, the
    // next line fails the test.
    clip.GetFrameBroadcaster()->BroadcastMessage(msg_SourceFramesChanged, nullptr);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kAssertFailedError);
    EXPECT_NE(std::string(e.what()).find("frames changed without a record"), std::string::npos);
  }
}

}  // namespace
