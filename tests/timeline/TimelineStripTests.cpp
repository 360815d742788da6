// The timeline window's strip and span slider: the slider's pixels, bar and drags, the render
// switches' buttons with their enable rules and undo, Delete Layer, and the table's shown span.
#include <gtest/gtest.h>

#include "base/undo/UndoStack.h"
#include "comp/CompActions.h"
#include "comp/CompLayer.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "timeline/TimeSpanSlider.h"
#include "timeline/TimelineStrip.h"
#include "timeline/TimelineTable.h"

using namespace comptest;

namespace {

// Frames 1 to 301 over the pixels 100 to 400: one pixel a frame, frame f at 99 + f.
CTimeSpanSlider Slider(SInt32 start = 1, SInt32 end = 301) {
  CTimeSpanSlider slider;
  slider.SetFrame(100, 0, 401, 14);
  slider.SetRange(1, 301, start, end);
  return slider;
}

TEST(TimeSpanSlider, TheWholeRangeSpansTheFrameAndTheBarIsNeverNarrowerThanEleven) {
  CTimeSpanSlider slider = Slider();
  EXPECT_EQ(slider.ValueToPixel(1), 100);
  EXPECT_EQ(slider.ValueToPixel(301), 400);
  EXPECT_EQ(slider.ValueToPixel(151), 250);
  EXPECT_EQ(slider.PixelToValue(250), 151);
  EXPECT_EQ(slider.PixelToValue(100), 1);
  EXPECT_EQ(slider.PixelToValue(400), 301);
  // Half a pixel and more goes up, less goes down: frames 1..5 over 100..102 put frame 2 at
  // 100.5 (101), frame 3 at 101 and frame 4 at 101.5 (102); pixel 101 is frame 3.
  CTimeSpanSlider coarse;
  coarse.SetFrame(100, 0, 103, 14);
  coarse.SetRange(1, 5, 1, 5);
  EXPECT_EQ(coarse.ValueToPixel(2), 101);
  EXPECT_EQ(coarse.ValueToPixel(3), 101);
  EXPECT_EQ(coarse.ValueToPixel(4), 102);
  EXPECT_EQ(coarse.PixelToValue(101), 3);

  const struct {
    SInt32 start, end;
    SInt16 left, right;
  } bars[] = {
      {1, 301, 100, 401},    // the whole span
      {51, 151, 150, 251},   // a part
      {150, 152, 245, 256},  // four pixels widened to eleven around their middle
      {1, 3, 100, 111},      // pushed right to start at the first pixel
      {299, 301, 390, 401},  // pushed left to end after the last
  };
  for (const auto& b : bars) {
    CTimeSpanSlider s = Slider(b.start, b.end);
    SInt16 left = 0, right = 0;
    s.GetBarRect(left, right);
    EXPECT_EQ(left, b.left) << b.start << ".." << b.end;
    EXPECT_EQ(right, b.right) << b.start << ".." << b.end;
  }
}

TEST(TimeSpanSlider, HotSpotsAreTheGripsThenTheBody) {
  CTimeSpanSlider slider = Slider(51, 151);  // bar 150..251
  const struct {
    SInt16 h, v;
    CTimeSpanSlider::HotSpot spot;
  } cases[] = {
      {150, 5, CTimeSpanSlider::kLeftEnd},  {153, 5, CTimeSpanSlider::kLeftEnd},
      {154, 5, CTimeSpanSlider::kBody},     {200, 5, CTimeSpanSlider::kBody},
      {247, 5, CTimeSpanSlider::kRightEnd}, {250, 5, CTimeSpanSlider::kRightEnd},
      {251, 5, CTimeSpanSlider::kNoSpot},   {149, 5, CTimeSpanSlider::kNoSpot},
      {200, 14, CTimeSpanSlider::kNoSpot},  {200, -1, CTimeSpanSlider::kNoSpot},
  };
  for (const auto& c : cases) EXPECT_EQ(slider.FindHotSpot(c.h, c.v), c.spot) << c.h << "," << c.v;
}

TEST(TimeSpanSlider, TheBodyMovesTheWindowByWholeFramesSmallMovesAddingUp) {
  CTimeSpanSlider slider;
  slider.SetFrame(100, 0, 400, 14);
  slider.SetRange(1, 151, 51, 101);  // about half a frame a pixel
  slider.BeginDrag(CTimeSpanSlider::kBody, 200);
  EXPECT_FALSE(slider.DragTo(201));  // half a frame: nothing yet
  EXPECT_EQ(slider.GetStart(), 51);
  EXPECT_TRUE(slider.DragTo(202));  // the two moves make a frame
  EXPECT_EQ(slider.GetStart(), 52);
  EXPECT_EQ(slider.GetEnd(), 102);
  EXPECT_TRUE(slider.DragTo(1000));  // past the right end: clamped, stops at the maximum
  EXPECT_EQ(slider.GetEnd(), 151);
  EXPECT_EQ(slider.GetEnd() - slider.GetStart(), 50);
  EXPECT_FALSE(slider.DragTo(1200));  // already at that end
  EXPECT_TRUE(slider.DragTo(-50));
  EXPECT_EQ(slider.GetStart(), 1);
  EXPECT_EQ(slider.GetEnd(), 51);
  EXPECT_TRUE(slider.EndDrag());
  EXPECT_GT(slider.GetWindowChanges(), 0);

  // A press without a move changes nothing and says so.
  slider.BeginDrag(CTimeSpanSlider::kBody, 110);
  EXPECT_FALSE(slider.EndDrag());
}

TEST(TimeSpanSlider, AnEndStopsElevenPixelsBeforeTheOther) {
  CTimeSpanSlider slider = Slider(51, 151);  // bar 150..251: its right end's column 250
  slider.BeginDrag(CTimeSpanSlider::kLeftEnd, 151);
  EXPECT_TRUE(slider.DragTo(131));  // 20 pixels left: 20 frames
  EXPECT_EQ(slider.GetStart(), 31);
  EXPECT_TRUE(slider.DragTo(400));  // towards the right end: 11 pixels before it
  EXPECT_EQ(slider.GetStart(), 141);
  EXPECT_FALSE(slider.DragTo(420));
  EXPECT_EQ(slider.GetEnd(), 151);
  EXPECT_TRUE(slider.EndDrag());

  slider = Slider(51, 151);
  slider.BeginDrag(CTimeSpanSlider::kRightEnd, 249);
  EXPECT_TRUE(slider.DragTo(2000));  // the maximum
  EXPECT_EQ(slider.GetEnd(), 301);
  EXPECT_TRUE(slider.DragTo(0));  // towards the left end: 11 pixels from it
  EXPECT_EQ(slider.GetEnd(), 61);
  EXPECT_EQ(slider.GetStart(), 51);
}

TEST(TimeSpanSlider, ARangeThatDoesNotHoldTheWindowShowsAllOfIt) {
  CTimeSpanSlider slider = Slider(500, 600);
  EXPECT_EQ(slider.GetStart(), 1);
  EXPECT_EQ(slider.GetEnd(), 301);
  slider = Slider(200, 900);  // clamped into the range
  EXPECT_EQ(slider.GetStart(), 200);
  EXPECT_EQ(slider.GetEnd(), 301);
}

class Strip : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    graph.SetObjectID(ObjectID{5, 5});
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    graph.SetCompRect({0, 0, 12, 16});
    for (PatternClip* clip : {&a, &b, &c}) graph.AddLayer(std::make_unique<CompLayer>(clip));
    table = new CLayerTimelineTable(Info(0, 0, 684, 160));
    table->SetCompGraph(&graph);
    table->BuildLayerRows();
  }
  void TearDown() override { ControlsFixture::TearDown(); }
  void Post(std::unique_ptr<UndoAction> action) {
    ASSERT_TRUE(action);
    undo.PushAction(action.release());
    table->SyncLayerRows();
  }

  CountingIDs ids;
  IdGraph graph{ids};
  struct OneGraph : NodeGraphFinder {
    NodeGraph* FindGraph(const ObjectID& id) override {
      return graph && graph->GetGraphID() == id ? graph : nullptr;
    }
    NodeGraph* graph = nullptr;
  } finder;
  PatternClip a{{1, 1}, 16, 12, Solid, 48}, b{{1, 2}, 16, 12, Solid, 300},
      c{{1, 3}, 16, 12, Solid, 20};
  CLayerTimelineTable* table = nullptr;  // the window owns it
  UndoStack undo;
};

TEST_F(Strip, TheCompositionsSwitchesTakeClicksOnlyWhileTheirOverrideIsOn) {
  const struct {
    StripButton big, override;
    NodeGraph::RenderSwitch value;
  } pairs[] = {
      {StripButton::kQuality, StripButton::kQualityOverride, NodeGraph::kCompQuality},
      {StripButton::kMotionBlur, StripButton::kMotionBlurOverride, NodeGraph::kCompMotionBlur},
      {StripButton::kFrameBlend, StripButton::kFrameBlendOverride, NodeGraph::kCompFrameBlend},
  };
  for (const auto& p : pairs) {
    const bool before = graph.GetRenderSwitch(p.value);
    EXPECT_FALSE(IsStripButtonEnabled(graph, p.big));
    EXPECT_EQ(StripToggleAction(graph, p.big), nullptr);
    EXPECT_TRUE(IsStripButtonEnabled(graph, p.override));
    Post(StripToggleAction(graph, p.override));
    EXPECT_TRUE(IsStripButtonOn(graph, p.override));
    EXPECT_TRUE(IsStripButtonEnabled(graph, p.big));
    Post(StripToggleAction(graph, p.big));
    EXPECT_EQ(graph.GetRenderSwitch(p.value), !before);
    undo.Undo();
    EXPECT_EQ(graph.GetRenderSwitch(p.value), before);
    undo.Undo();
    EXPECT_FALSE(IsStripButtonOn(graph, p.override));
    EXPECT_FALSE(IsStripButtonEnabled(graph, p.big));
  }
  // The layer button is no toggle.
  EXPECT_EQ(StripToggleAction(graph, StripButton::kDeleteLayer), nullptr);
  EXPECT_TRUE(IsStripButtonEnabled(graph, StripButton::kDeleteLayer));
}

TEST_F(Strip, AnOverrideStandsForEveryLayersOwnSwitchInTheRender) {
  GeometryNode& geometry = graph.GetLayer(0).GetGeometryNode();
  geometry.SetHighQuality(true);
  geometry.SetMotionBlur(false);
  graph.SetRenderSwitch(NodeGraph::kCompQuality, false);
  graph.SetRenderSwitch(NodeGraph::kCompMotionBlur, true);
  EXPECT_TRUE(geometry.HighQualityNow());
  EXPECT_FALSE(geometry.BlursNow());
  graph.SetRenderSwitch(NodeGraph::kQualityOverride, true);
  graph.SetRenderSwitch(NodeGraph::kMotionBlurOverride, true);
  EXPECT_FALSE(geometry.HighQualityNow());
  EXPECT_TRUE(geometry.BlursNow());
  // The render's own switch (a render without motion blur) still wins.
  graph.SetMotionBlurSwitch(false);
  EXPECT_FALSE(geometry.BlursNow());
}

TEST_F(Strip, TheButtonsSitWhereTheWindowPutsThem) {
  const SInt16 timeLeft = 379, height = 300;
  const struct {
    SInt16 h, v;
    bool hit;
    StripButton button;
  } cases[] = {
      {205, 8, true, StripButton::kFrameBlend},
      {219, 22, true, StripButton::kFrameBlend},
      {207, 2, true, StripButton::kFrameBlendOverride},
      {230, 4, true, StripButton::kMotionBlurOverride},
      {250, 15, true, StripButton::kQuality},
      {348, 290, false, StripButton::kQuality},
      {349, 290, true, StripButton::kNewLayer},
      {362, 299, true, StripButton::kNewLayer},
      {363, 290, false, StripButton::kQuality},  // the gap between the layer buttons
      {365, 299, true, StripButton::kDeleteLayer},
      {329, 4, true, StripButton::kExpandView},
      {344, 19, true, StripButton::kExpandView},
      {345, 4, false, StripButton::kQuality},
      {204, 8, false, StripButton::kQuality},
      {379, 290, false, StripButton::kQuality},
      {4, 4, true, StripButton::kViewOptions},
      {18, 18, true, StripButton::kViewOptions},
      {19, 18, false, StripButton::kQuality},
  };
  for (const auto& c : cases) {
    StripButton at = StripButton::kQuality;
    EXPECT_EQ(StripButtonAt(timeLeft, height, c.h, c.v, &at), c.hit) << c.h << "," << c.v;
    if (c.hit) {
      EXPECT_EQ(at, c.button) << c.h << "," << c.v;
    }
  }
}

TEST_F(Strip, EveryButtonWithAHintNamesItsMessageString) {
  std::vector<std::pair<OSType, SInt32>> hints;
  for (const StripButtonPlace& p : StripButtonPlaces(379, 300))
    if (p.hint != 0) hints.emplace_back(OSType(p.button), p.hint);
  const std::vector<std::pair<OSType, SInt32>> expected{
      {'ZWin', 1024}, {'GloQ', 855}, {'GQOv', 855}, {'GloM', 975},
      {'GMOv', 975},  {'GloF', 974}, {'GFOv', 974},
  };
  EXPECT_EQ(hints, expected);
}

// The table as the window holds it: 684 wide, names 350, switches 29, the time column the rest.
TEST_F(Strip, ContractingFoldsTheTimeColumnAwayAndExpandingGivesItBack) {
  ASSERT_EQ(table->GetColWidth(3), 305);
  EXPECT_EQ(MinimumViewWidth(*table, true), 475);
  EXPECT_EQ(ContractTimeColumn(*table), -305);
  EXPECT_EQ(table->GetFrameRect().right - table->GetFrameRect().left, 379);
  EXPECT_EQ(table->GetColWidth(1), 350);
  EXPECT_EQ(table->GetColWidth(3), 305);  // kept beyond the right edge
  EXPECT_EQ(MinimumViewWidth(*table, false), 379);
  EXPECT_EQ(StripTopShift(*table), 0);

  // Contracted, the names column takes the window's width: the top buttons and the layer buttons
  // keep their distance from the right edge.
  table->ResizeFrameBy(40, 0);
  EXPECT_EQ(table->GetColWidth(1), 390);
  EXPECT_EQ(table->GetColWidth(3), 305);
  EXPECT_EQ(StripTopShift(*table), 40);
  StripButton at = StripButton::kQuality;
  ASSERT_TRUE(StripButtonAt(table->GetTimeColumnLeft(), 300, 369, 4, &at, StripTopShift(*table)));
  EXPECT_EQ(at, StripButton::kExpandView);
  ASSERT_TRUE(StripButtonAt(table->GetTimeColumnLeft(), 300, 405, 290, &at));
  EXPECT_EQ(at, StripButton::kDeleteLayer);

  // Expanded, the time column comes back at its width and takes the window's width from then on;
  // the buttons stay where they are.
  EXPECT_EQ(ExpandTimeColumn(*table), 305);
  EXPECT_EQ(table->GetColWidth(1), 390);
  EXPECT_EQ(table->GetColWidth(3), 305);
  EXPECT_EQ(MinimumViewWidth(*table, true), 515);
  table->ResizeFrameBy(-60, 0);
  EXPECT_EQ(table->GetColWidth(1), 390);
  EXPECT_EQ(table->GetColWidth(3), 245);
  EXPECT_EQ(StripTopShift(*table), 40);

  // Again and again: the same widths each time round.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ContractTimeColumn(*table), -245);
    EXPECT_EQ(table->GetColWidth(1), 390);
    EXPECT_EQ(ExpandTimeColumn(*table), 245);
    EXPECT_EQ(table->GetColWidth(3), 245);
    EXPECT_EQ(table->GetFrameRect().right - table->GetFrameRect().left, 664);
  }
}

// Expanding near the frame's edge: the names column gives back what it took while contracted
// and the time column keeps its width; with no room left the time column keeps its least width.
TEST_F(Strip, ExpandingWhereTheWindowCannotGrowKeepsTheTimeColumnInside) {
  ContractTimeColumn(*table);
  table->ResizeFrameBy(400, 0);  // contracted and widened: the names column 750
  ASSERT_EQ(table->GetColWidth(1), 750);
  EXPECT_EQ(ExpandTimeColumn(*table, 100), 100);
  EXPECT_EQ(table->GetColWidth(1), 545);
  EXPECT_EQ(table->GetColWidth(3), 305);
  EXPECT_EQ(table->GetFrameRect().right - table->GetFrameRect().left, 879);

  ContractTimeColumn(*table);
  table->ResizeFrameBy(-195, 0);  // back to the names' first width
  ASSERT_EQ(table->GetColWidth(1), 350);
  EXPECT_EQ(ExpandTimeColumn(*table, 0), 0);
  EXPECT_EQ(table->GetColWidth(1), 379 - 29 - kLeastTimeWidth);
  EXPECT_EQ(table->GetColWidth(3), kLeastTimeWidth);
}

// The divider gives the names what it takes from the time column, as far as both keep room; the
// view options' button keeps to the window's left edge, the other top buttons follow the names.
TEST_F(Strip, TheDividerMovesWidthBetweenTheNamesAndTheTimeColumn) {
  const struct {
    SInt16 wanted, names;
  } cases[] = {{400, 400}, {100, kLeastNamesWidth}, {1000, 684 - 29 - kLeastTimeWidth}, {350, 350}};
  for (const auto& c : cases) {
    EXPECT_EQ(MoveTimeDivider(*table, c.wanted), c.names) << c.wanted;
    EXPECT_EQ(table->GetColWidth(1), c.names) << c.wanted;
    EXPECT_EQ(table->GetColWidth(3), 684 - 29 - c.names) << c.wanted;
  }
  MoveTimeDivider(*table, kLeastNamesWidth);
  StripButton at = StripButton::kQuality;
  const SInt16 shift = StripTopShift(*table);
  ASSERT_TRUE(StripButtonAt(table->GetTimeColumnLeft(), 300, 6, 6, &at, shift));
  EXPECT_EQ(at, StripButton::kViewOptions);
  ASSERT_TRUE(StripButtonAt(table->GetTimeColumnLeft(), 300, 329 + shift, 4, &at, shift));
  EXPECT_EQ(at, StripButton::kExpandView);
}

TEST_F(Strip, DeleteLayerDeletesTheSelectedLayersAsOneStep) {
  EXPECT_EQ(DeleteSelectedLayersAction(*table), nullptr);  // none selected: nothing
  table->FindLayerRow(graph.GetLayer(0).GetObjectID())->Select();
  table->FindLayerRow(graph.GetLayer(2).GetObjectID())->Select();
  const ObjectID kept = graph.GetLayer(1).GetObjectID();
  Post(DeleteSelectedLayersAction(*table));
  ASSERT_EQ(graph.GetLayerCount(), 1);
  EXPECT_EQ(graph.GetLayer(0).GetObjectID(), kept);
  EXPECT_EQ(table->CountRows(), 1);
  undo.Undo();
  table->SyncLayerRows();
  EXPECT_EQ(graph.GetLayerCount(), 3);
  EXPECT_EQ(table->CountRows(), 3);
}

TEST_F(Strip, ANarrowedSpanStaysThroughEditsAWholeOneFollowsTheSpan) {
  EXPECT_EQ(table->GetStart(), 1);
  EXPECT_EQ(table->GetEnd(), 300);
  table->SetVisibleSpan(40, 90);
  table->SyncLayerRows();
  EXPECT_EQ(table->GetStart(), 40);
  EXPECT_EQ(table->GetEnd(), 90);
  // Out of the span or inverted: kept inside it and two frames apart at least.
  table->SetVisibleSpan(250, 900);
  EXPECT_EQ(table->GetStart(), 250);
  EXPECT_EQ(table->GetEnd(), 300);
  table->SetVisibleSpan(300, 10);
  EXPECT_EQ(table->GetStart(), 299);
  EXPECT_EQ(table->GetEnd(), 300);
  // A whole window grows with a longer layer.
  table->SetVisibleSpan(1, 300);
  PatternClip longer{{1, 4}, 16, 12, Solid, 500};
  graph.AddLayer(std::make_unique<CompLayer>(&longer));
  table->SyncLayerRows();
  EXPECT_EQ(table->GetEnd(), 500);
  graph.RemoveLayer(graph.GetLayer(3).GetObjectID());
  table->SyncLayerRows();
}

TEST_F(Strip, TheViewOptionsOpenAndCloseTheRowsByKind) {
  ASSERT_EQ(ViewOptionItems().size(), 6u);
  EXPECT_EQ(ViewOptionItems()[2], "");  // the separator
  auto layerRow = [&](SInt32 i) { return table->FindLayerRow(graph.GetLayer(i).GetObjectID()); };
  // Which groups of a layer are open, as "mep" letters; "-" for a closed layer row.
  auto open = [&](SInt32 i) {
    CLayerItem* row = layerRow(i);
    if (!row->IsExpanded()) return std::string("-");
    std::string out;
    const struct {
      OSType kind;
      char letter;
    } groups[] = {{CMattesGroupItem::kKind, 'm'},
                  {CEffectGroupItem::kKind, 'e'},
                  {CPropertiesGroupItem::kKind, 'p'}};
    for (const auto& g : groups)
      if (CLayerTimelineItem* group = row->FindGroup(g.kind); group && group->IsExpanded())
        out += g.letter;
    return out;
  };
  auto all = [&] { return open(0) + " " + open(1) + " " + open(2); };
  EXPECT_EQ(all(), "- - -");
  DoViewOption(*table, 1, false);
  EXPECT_EQ(all(), "mep mep mep");  // groups never opened or closed show open
  DoViewOption(*table, 2, false);
  EXPECT_EQ(all(), "- - -");
  DoViewOption(*table, 6, false);  // only open layers take it
  EXPECT_EQ(all(), "- - -");
  layerRow(1)->Expand();
  DoViewOption(*table, 5, false);
  EXPECT_EQ(all(), "- e -");
  DoViewOption(*table, 4, true);  // Shift: every layer
  EXPECT_EQ(all(), "m m m");
  const SInt32 rows = table->CountRows();
  for (SInt32 nothing : {0, 3, 7}) {
    DoViewOption(*table, nothing, true);
    EXPECT_EQ(all(), "m m m") << nothing;
    EXPECT_EQ(table->CountRows(), rows) << nothing;
  }
  DoViewOption(*table, 6, false);
  EXPECT_EQ(all(), "p p p");
}

}  // namespace
