// The timeline's worked values: the ruler's steps, the rows' value texts, the rows after layers
// come and go, the time bar's drag, the keyframe navigator, keyframe copy and paste, and the layer
// commands of the Layer menu and of a layer's context menu, and the timeline's context menu by the
// place clicked with its key and parameter commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "anim/EffectParameterFactory.h"
#include "anim/PointConversions.h"
#include "anim/actions/ParameterActions.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/undo/UndoStack.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/EffectActions.h"
#include "comp/LayerEffect.h"
#include "comp/LayerStream.h"
#include "comp/LayerSwitchActions.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/TextClipboard.h"
#include "roto/CurveClass.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "timeline/CurveCaption.h"
#include "timeline/KeyframeTextExport.h"
#include "timeline/LayerCommands.h"
#include "timeline/NodeKeyframes.h"
#include "timeline/ParameterText.h"
#include "timeline/TicksPane.h"
#include "timeline/TimeRuler.h"
#include "timeline/TimelineContextMenu.h"
#include "timeline/TimelineTable.h"
#include "timeline/TransferModeMenu.h"

using namespace comptest;

namespace {

// The ticks along each edge: counted, the long ones every tenth, the ends where they fall.
TEST(TicksPane, TicksAlongEachEdge) {
  using L = TicksPane::Line;
  const Rect pane{20, 46, 37, 356};  // top, left, bottom, right: 310 x 17
  const struct {
    SInt32 edge;
    size_t lines, longOnes;
    L base, first, last;
  } cases[] = {
      // Bottom (and any other edge): 101 ticks over the width less 2, upwards.
      {TicksPane::kBottomEdge, 102, 11, {46, 37, 354, 37}, {46, 37, 46, 27}, {354, 37, 354, 27}},
      {7, 102, 11, {46, 37, 354, 37}, {46, 37, 46, 27}, {354, 37, 354, 27}},
      // Top: 3.1 pixels apart, rounded, downwards.
      {TicksPane::kTopEdge, 102, 11, {46, 20, 356, 20}, {46, 20, 46, 30}, {356, 20, 356, 30}},
      // Left and right: 100 ticks down the height, the last short of the bottom.
      {TicksPane::kLeftEdge, 101, 10, {46, 20, 46, 37}, {46, 20, 56, 20}, {46, 36, 50, 36}},
      {TicksPane::kRightEdge, 101, 10, {356, 20, 356, 37}, {356, 20, 346, 20}, {356, 36, 352, 36}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    const std::vector<L> lines = TicksPane::Lines(pane, c.edge);
    ASSERT_EQ(lines.size(), c.lines);
    size_t longOnes = 0;
    for (size_t i = 1; i < lines.size(); ++i)
      longOnes += std::abs(lines[i].h1 - lines[i].h0) + std::abs(lines[i].v1 - lines[i].v0) ==
                  TicksPane::kLongTick;
    EXPECT_EQ(longOnes, c.longOnes);
    EXPECT_TRUE(lines[0] == c.base);
    EXPECT_TRUE(lines[1] == c.first);
    EXPECT_TRUE(lines.back() == c.last);
  }
  // Along a top edge narrower than two pixels a tick, only every s-th: 100 over 50 pixels is
  // every 4th, at its own place.
  const std::vector<L> thin = TicksPane::Lines(Rect{0, 0, 10, 50}, TicksPane::kTopEdge);
  ASSERT_EQ(thin.size(), 1u + 26u);
  EXPECT_EQ(thin[2].h0, 2);  // tick 4 at 4 x 0.5
  EXPECT_TRUE(TicksPane::Lines(pane, TicksPane::kTopEdge, 0).empty());
}

TEST(TimeRuler, StepsFollowTheWindowsLength) {
  const struct {
    SInt32 start, end, tick, label;
  } cases[] = {
      {0, 400, 50, 100},    {0, 3000, 500, 1000}, {0, 30000, 1000, 1000}, {0, 10, 1, 2},
      {0, 100, 10, 25},     {0, 3, 1, 1},         {0, 11000, 1000, 1000}, {1, 401, 50, 100},
      {-200, 200, 50, 100}, {7, 7, 1, 1},  // no frames: guarded, not divided by
      {9, 3, 1, 1},                        // inverted
  };
  for (const auto& c : cases) {
    const RulerSteps steps = ChooseRulerSteps(c.start, c.end);
    EXPECT_EQ(steps.tick, c.tick) << c.start << ".." << c.end;
    EXPECT_EQ(steps.label, c.label) << c.start << ".." << c.end;
  }
}

TEST(TimeRuler, TicksReachTheEndLabelsStopBeforeIt) {
  std::vector<SInt32> ticks, labels;
  CollectRulerMarks(0, 10, ticks, labels);
  EXPECT_EQ(ticks, (std::vector<SInt32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(labels, (std::vector<SInt32>{0, 2, 4, 6, 8}));
  ticks.clear();
  labels.clear();
  CollectRulerMarks(1, 400, ticks, labels);  // a composition's frames from 1
  EXPECT_EQ(ticks, (std::vector<SInt32>{50, 100, 150, 200, 250, 300, 350, 400}));
  EXPECT_EQ(labels, (std::vector<SInt32>{100, 200, 300}));
  ticks.clear();
  labels.clear();
  CollectRulerMarks(-3, 3, ticks, labels);
  EXPECT_EQ(labels, (std::vector<SInt32>{-2, 0, 2}));
  EXPECT_EQ(RulerLabelText(7), "0007");
  EXPECT_EQ(RulerLabelText(12345), "12345");
  EXPECT_EQ(ThumbLabelText(12345), "1234");
}

TEST(ParameterText, ValuesAsTheRowsShowThem) {
  const struct {
    Fixed word;
    SInt32 decimals;
    bool percent;
    const char* text;
  } fixed[] = {
      {32768, 0, true, "50"},      {65536, 0, true, "100"},    {65536, 1, false, "1.0"},
      {98304, 2, false, "1.50"},   {-32768, 1, false, "-0.5"}, {1, 3, true, "0.002"},
      {65536 * 3, -1, false, "3"},
  };
  for (const auto& c : fixed)
    EXPECT_EQ(FixedValueText(c.word, c.decimals, c.percent), c.text) << c.word;

  const struct {
    double degrees;
    SInt32 revolutions;
    float rest;
    const char* text;
  } angles[] = {
      {0, 0, 0.0f, "0x 0.0"},          {30, 0, 30.0f, "0x 30.0"}, {450, 1, 90.0f, "1x 90.0"},
      {-390, -1, -30.0f, "-1x -30.0"}, {720, 2, 0.0f, "2x 0.0"},  {12.25, 0, 12.25f, "0x 12.2"},
  };
  for (const auto& c : angles) {
    const Fixed raw = Fixed(c.degrees * 65536.0);
    SInt32 revolutions = 99;
    float rest = 99;
    SplitAngle(raw, &revolutions, &rest);
    EXPECT_EQ(revolutions, c.revolutions) << c.degrees;
    EXPECT_FLOAT_EQ(rest, c.rest) << c.degrees;
    EXPECT_EQ(AngleValueText(raw), c.text) << c.degrees;
  }
  EXPECT_EQ(PointValueText(50, 25.5f), "50.0, 25.5");
  EXPECT_EQ(PointValueText(-0.25f, 1e3f), "-0.2, 1000.0");
}

// Half-transparent blue, so the top layer's opacity shows over the solid layers below.
void Blue(SInt32, SInt32, SInt32, UInt8* p) {
  p[0] = 255;
  p[1] = p[2] = 0;
  p[3] = 128;
}

TEST(TransferModeMenu, EachItemStandsAtItsModesCodeSeparatorsBetweenTheGroups) {
  const struct {
    SInt32 position;
    const char* name;  // null: a separator, or no item
  } cases[] = {
      {kCompositeOpNormal, "Normal"},
      {kCompositeOpBehind, "Behind"},
      {4, nullptr},
      {kCompositeOpMultiply, "Multiply"},
      {kCompositeOpHardLight, "Hard Light"},
      {11, nullptr},
      {kCompositeOpColorDodge, "Color Dodge"},
      {14, nullptr},
      {kCompositeOpExclusion, "Exclusion"},
      {19, nullptr},
      {kCompositeOpLuminance, "Luminance"},
      {24, nullptr},
      {kCompositeOpStencilAlpha, "Stencil Alpha"},
      {kCompositeOpSilhouetteLuma, "Silhouette Luma"},
      {29, nullptr},
      {kCompositeOpAlphaAdd, "Alpha Add"},
      {kCompositeOpLuminescentPremult, "Luminescent Premult"},
      {0, nullptr},
      {32, nullptr},
  };
  for (const auto& c : cases) {
    const char* name = TransferModeItemName(c.position);
    if (c.name == nullptr)
      EXPECT_EQ(name, nullptr) << c.position;
    else
      EXPECT_STREQ(name, c.name) << c.position;
  }
  EXPECT_EQ(TransferModeLabel(kCompositeOpColorBurn), "Color Burn");
  EXPECT_EQ(TransferModeLabel(200), "200");  // a mode no item stands for still shows
}

TEST(TransferModeMenu, ValuesOutsideTheModesGiveNormal) {
  const struct {
    SInt32 value;
    CompositeOp mode;
  } cases[] = {{0, 1}, {-6, 1}, {1, 1}, {6, 6}, {31, 31}, {224, 224}, {225, 1}, {100000, 1}};
  for (const auto& c : cases) EXPECT_EQ(TransferModeFromPopup(c.value), c.mode) << c.value;
}

// The menu's and the context menu's items name the same modes, in the popup's order.
TEST(LayerCommands, TransferModeItemsGiveTheirPositionsModes) {
  const struct {
    CommandT command;
    CompositeOp mode;
  } cases[] = {
      {8400, kCompositeOpNormal},
      {8402, kCompositeOpBehind},
      {8403, kCompositeOpAdd},
      {8408, kCompositeOpHardLight},
      {8409, kCompositeOpColorDodge},
      {8410, kCompositeOpColorBurn},
      {8411, 15},
      {8415, 20},
      {8418, kCompositeOpLuminance},
      {8419, kCompositeOpStencilAlpha},
      {8422, kCompositeOpSilhouetteLuma},
      {8423, kCompositeOpAlphaAdd},
      {8424, kCompositeOpLuminescentPremult},
      {8399, 0},
      {8425, 0},
      {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransferModeForCommand(c.command), c.mode) << c.command;
    // The context message of the same item: 27345 on, one for one.
    if (c.command != 0) {
      EXPECT_EQ(TransferModeForLayerMessage(c.command - 8400 + 27345), c.mode) << c.command;
    }
  }
  EXPECT_EQ(TransferModeForLayerMessage(27344), 0);  // "Opacity...", not a mode
  for (CommandT command = 8400; command <= 8424; ++command)
    EXPECT_NE(TransferModeItemName(TransferModeForCommand(command)), nullptr) << command;
}

// A composition of three layers in a timeline table, with undo through the composition finder.
class Timeline : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    RegisterKeyframedParameterClasses();
    graph.SetObjectID(ObjectID{5, 5});
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    graph.SetParameterFinder(&parameters);
    graph.SetCompRect({0, 0, 12, 16});
    for (PatternClip* clip : {&a, &b, &c}) {
      CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(clip));
      layer.SetName(std::string(1, char('A' + graph.GetLayerCount() - 1)));
    }
    table = new CLayerTimelineTable(Info(0, 0, kWidth, 160));
    // The table's window lends the program's dialogs, as the application does.
    lent.Lend(&dialogs);
    window->LendServices(&lent);
    table->SetCompGraph(&graph);
    table->BuildLayerRows();
  }
  void TearDown() override {
    ClearStreamClassRegistry();
    ControlsFixture::TearDown();
  }

  // The rows' names, children indented by a dot.
  std::string Rows() const {
    std::string out;
    for (SInt32 row = 1; row <= table->CountRows(); ++row) {
      auto* item = static_cast<CLayerTimelineItem*>(table->GetItemAt(row));
      out +=
          (row > 1 ? " " : "") + std::string(size_t(item->GetLevel() - 1), '.') + item->GetName();
    }
    return out;
  }
  // The v of a point `offset` below the top of a row, through the rows' own heights.
  SInt16 RowV(SInt32 row, SInt16 offset = 0) const {
    return SInt16(table->GetRowTop(row) + offset);
  }
  CLayerItem& Row(const char* name) {
    for (CRowItem* row : table->GetTopLevelItems()) {
      auto* item = static_cast<CLayerItem*>(row);
      if (item->GetName() == name) return *item;
    }
    throw std::runtime_error(name);
  }
  CParameterItem& ParameterRow(const char* layer, const char* parameter) {
    CLayerItem& row = Row(layer);
    if (!row.IsExpanded()) row.Expand();
    CLayerTimelineItem* properties = row.FindGroup(CPropertiesGroupItem::kKind);
    if (!properties->IsExpanded()) properties->Expand();
    for (CRowItem* child : properties->GetChildren()) {
      auto* item = static_cast<CLayerTimelineItem*>(child);
      if (item->GetKind() == CParameterItem::kKind && item->GetName() == parameter)
        return *static_cast<CParameterItem*>(item);
    }
    throw std::runtime_error(parameter);
  }
  void Post(std::unique_ptr<UndoAction> action) {
    ASSERT_TRUE(action);
    undo.PushAction(action.release());
    table->SyncLayerRows();
  }
  void Undo() {
    undo.Undo();
    table->SyncLayerRows();
  }
  static std::vector<SInt64> KeyFrames(const KeyframedParameter& p) {
    std::vector<SInt64> frames;
    for (const Keyframe* key : p.GetKeyframes()) frames.push_back(key->GetTime().GetValue() / 1000);
    return frames;
  }
  KeyframedParameter& Opacity(const char* layer) {
    return Row(layer).GetLayer().GetCombineNode().GetOpacityParameter();
  }
  KeyframedParameter& Position(const char* layer) {
    return Row(layer).GetLayer().GetGeometryNode().GetPositionParameter();
  }
  void Key(KeyframedParameter& p, SInt64 frame, bool selected) {
    p.SetKeyframingEnabled(true);
    std::unique_ptr<ParameterValue> value = p.GetValueAt(Frames(frame)).Clone();
    p.AddKeyframe(*value, Frames(frame));
    KeyPosition at = 0;
    ASSERT_TRUE(p.FindKeyframeAtTime(Frames(frame), &at));
    if (selected) p.SelectKeyframe(p.KeyAt(at));
  }

  static constexpr SInt16 kWidth = 350 + 29 + 5 + 300;  // a time strip of 300 pixels
  CountingIDs ids;
  IdGraph graph{ids};
  struct OneGraph : NodeGraphFinder {
    NodeGraph* FindGraph(const ObjectID& id) override {
      return graph && graph->GetGraphID() == id ? graph : nullptr;
    }
    NodeGraph* graph = nullptr;
  } finder;
  CompParameterFinder parameters{finder};
  PatternClip a{{1, 1}, 16, 12, Solid, 48}, b{{1, 2}, 16, 12, Solid, 300},
      c{{1, 3}, 16, 12, Blue, 20};
  CLayerTimelineTable* table = nullptr;  // the window owns it
  // The program's dialogs, lent up the table's window; each test sets those it runs.
  LayerDialogs dialogs;
  ServiceSet lent;
  UndoStack undo;
};

TEST_F(Timeline, RowsFollowLayersInsertedDeletedAndMoved) {
  EXPECT_EQ(Rows(), "C B A");
  ParameterRow("B", "Opacity");
  EXPECT_EQ(
      Rows(),
      "C B .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity A");

  PatternClip d{{1, 4}, 16, 12, Solid};
  auto add = std::make_unique<AddLayerAction>(&graph, &d, 1);
  AddLayerAction& added = *add;
  Post(std::move(add));
  graph.FindLayerByID(added.GetLayerID())->SetName("D");
  EXPECT_EQ(Rows(),
            "C B .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity D A");

  Post(std::make_unique<DeleteLayerAction>(&graph, Row("B").GetLayerID()));
  EXPECT_EQ(Rows(), "C D A");
  Undo();  // back at its place, as the same layer object with its keys, open as it was
  EXPECT_EQ(Rows(),
            "C B .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity D A");
  EXPECT_EQ(&Row("B").GetLayer(), graph.FindLayerByID(Row("B").GetLayerID()));
  Row("B").CollapseByUser();

  Row("C").Expand();
  Post(std::make_unique<MoveLayerAction>(&graph, Row("C").GetLayerID(), 0));
  EXPECT_EQ(Rows(),
            "B D A C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity");  // expanded where it went
  Undo();
  Undo();  // the added layer goes (the move replaced the deletion's redo)
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
}

TEST_F(Timeline, ParameterRowsShowTheValueAtTheCurrentTime) {
  KeyframedParameter& opacity = Opacity("A");
  opacity.SetKeyframingEnabled(true);
  opacity.AddKeyframe(FixedParameterValue(0), Frames(0));
  opacity.AddKeyframe(FixedParameterValue(65536), Frames(10));
  const struct {
    SInt32 frame;  // 1-based
    const char* opacity;
  } cases[] = {{1, "0"}, {6, "50"}, {11, "100"}, {50, "100"}};
  for (const auto& k : cases) {
    table->SetCurrentFrame(k.frame);
    EXPECT_EQ(ParameterRow("A", "Opacity").GetValueText(), k.opacity) << k.frame;
  }
  EXPECT_EQ(ParameterRow("A", "Position").GetValueText(), "8.0, 6.0");  // the 16 x 12 frame's
  EXPECT_EQ(ParameterRow("A", "Rotation").GetValueText(), "0x 0.0");
  EXPECT_EQ(ParameterRow("A", "Scale").GetValueText(), "100.0, 100.0");  // shown in percent
  EXPECT_EQ(Row("A").GetValueText(), "");
}

TEST_F(Timeline, TheSpanReachesTheLongestLayerAndTheCurrentFrameStaysInIt) {
  EXPECT_EQ(table->GetMinimum(), 1);
  EXPECT_EQ(table->GetMaximum(), 300);  // clip b
  SInt16 left = 0, right = 0;
  table->GetPixelRange(left, right);
  EXPECT_EQ(left, 350 + 29 + 5);
  EXPECT_EQ(right, kWidth - 1);
  EXPECT_EQ(table->ValueToPixel(1), left);
  EXPECT_EQ(table->ValueToPixel(300), right);
  table->SetCurrentFrame(1000);
  EXPECT_EQ(table->GetCurrentFrame(), 300);
  EXPECT_EQ(graph.TimeToFrame(graph.GetCurrentTime()), 300);

  // Short layers still get the least span, never one of no frames.
  IdGraph small{ids};
  CLayerTimelineTable* other = new CLayerTimelineTable(Info(0, 0, kWidth, 160));
  other->SetCompGraph(&small);
  EXPECT_EQ(other->GetMaximum() - other->GetMinimum() + 1, CLayerTimelineTable::kMinimumSpan);
  EXPECT_THROW(other->SetCompGraph(nullptr), LException);

  // A composition's span is its duration: the ruler's thumb dragged past its end stops at its
  // last frame, and a new duration is followed.
  struct Composition : CompGraph {
    OSType GetStreamTag() const override { return 'tsCG'; }
    void Write(LStream&, StreamWriter&) const override {}
    void WriteData(LStream&, StreamWriter&) const override {}
    void ReadData(LStream&, UInt32, StreamReader&) override {}
  } composition;
  composition.SetDuration(40);
  CLayerTimelineTable* timed = new CLayerTimelineTable(Info(0, 0, kWidth, 160));
  timed->SetCompGraph(&composition.GetNodeGraph());
  EXPECT_EQ(timed->GetMinimum(), 1);
  EXPECT_EQ(timed->GetMaximum(), 40);
  for (int pass = 0; pass < 20; ++pass) timed->DragRulerTo(32000);
  EXPECT_EQ(timed->GetCurrentFrame(), 40);
  EXPECT_EQ(timed->GetEnd(), 40);
  composition.SetDuration(60);
  timed->SyncLayerRows();
  EXPECT_EQ(timed->GetMaximum(), 60);
}

TEST_F(Timeline, DraggingTheTimeBarMovesTheLayerWithItsKeysUndoably) {
  CLayerItem& row = Row("A");  // frames 1 to 48 of 300
  Key(Opacity("A"), 10, false);
  SInt16 start = 0, end = 0;
  row.GetSourcePixels(&start, &end);
  EXPECT_FALSE(row.BeginTimeBarDrag(SInt16(end + 5)));  // beside the bar
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(start + 10)));
  row.DragTimeBarTo(SInt16(start + 10 + 20));
  EXPECT_EQ(row.GetDragShift(), 20);
  const SInt32 frames = table->PixelToValue(SInt16(start + 20)) - table->PixelToValue(start);
  ASSERT_GT(frames, 0);
  Post(row.EndTimeBarDrag(false));
  SInt32 first = 0, last = 0;
  row.GetSourceFrames(&first, &last);
  EXPECT_EQ(first, 1 + frames);
  EXPECT_EQ(last, 48 + frames);
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{10 + frames}));
  Undo();
  row.GetSourceFrames(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{10}));

  // Alt keeps the keys where they are; a drag back to where it began posts nothing. (Presses
  // away from the span's handles, which trim instead.)
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(start + 10)));
  row.DragTimeBarTo(SInt16(start + 40));
  Post(row.EndTimeBarDrag(true));
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{10}));
  row.GetSourcePixels(&start, &end);
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(start + 10)));
  row.DragTimeBarTo(SInt16(start + 50));
  row.DragTimeBarTo(SInt16(start + 10));
  EXPECT_EQ(row.EndTimeBarDrag(false), nullptr);

  // Far right, the clip's first frame stops at the composition's last.
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(start + 10)));
  row.DragTimeBarTo(30000);
  Post(row.EndTimeBarDrag(false));
  row.GetSourceFrames(&first, &last);
  EXPECT_EQ(first, 300);
  // Far left, its last frame stops at the composition's first.
  row.GetSourcePixels(&start, &end);
  // Only the in handle's pixel is left in the window: a press below the bar's line moves.
  ASSERT_TRUE(
      row.BeginTimeBarDrag(SInt16(std::min<SInt16>(start, table->ValueToPixel(300))), false));
  row.DragTimeBarTo(-30000);
  Post(row.EndTimeBarDrag(false));
  row.GetSourceFrames(&first, &last);
  EXPECT_EQ(last, 1);
}

// A pixel per frame: A's clip covers frames 1 to 48 from the window's left edge.
TEST_F(Timeline, AHandleOfTheTimeBarTrimsTheLayerUndoably) {
  CLayerItem& row = Row("A");
  SInt16 in = 0, out = 0, start = 0, end = 0;
  row.GetSpanPixels(&in, &out);
  row.GetSourcePixels(&start, &end);
  EXPECT_EQ(in, start);
  EXPECT_EQ(out, end);
  EXPECT_EQ(table->PixelToValue(out), 48);

  // The out handle dragged 18 pixels left, a pixel off it: the bar shows the handle there while
  // dragged, the layer unchanged until the release.
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(out - 1)));
  EXPECT_EQ(row.GetDragMode(), CLayerItem::kOutHandleDrag);
  row.DragTimeBarTo(SInt16(out - 19));
  SInt16 shownIn = 0, shownOut = 0, shownStart = 0, shownEnd = 0;
  row.GetShownPixels(&shownIn, &shownOut, &shownStart, &shownEnd);
  EXPECT_EQ(shownOut, out - 18);
  EXPECT_EQ(shownIn, in);
  EXPECT_EQ(shownEnd, end);
  EXPECT_FALSE(row.GetLayer().GetInputNode().IsTrimmed());
  EXPECT_EQ(row.GetDragShift(), 0);  // a trim is no move
  Post(row.EndTimeBarDrag(false));
  SInt32 first = 0, last = 0;
  row.GetSpanFrames(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 30);
  row.GetSourceFrames(&first, &last);
  EXPECT_EQ(last, 48);  // the clip's extent stays

  // The in handle stops at the out handle; the out handle at the clip's last frame.
  row.GetSpanPixels(&in, &out);
  ASSERT_TRUE(row.BeginTimeBarDrag(SInt16(in + 2)));
  EXPECT_EQ(row.GetDragMode(), CLayerItem::kInHandleDrag);
  row.DragTimeBarTo(SInt16(in + 200));
  Post(row.EndTimeBarDrag(false));
  row.GetSpanFrames(&first, &last);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(last, 30);
  Undo();
  ASSERT_TRUE(row.BeginTimeBarDrag(out));
  row.DragTimeBarTo(SInt16(out + 200));
  Post(row.EndTimeBarDrag(false));
  row.GetSpanFrames(&first, &last);
  EXPECT_EQ(last, 48);
  EXPECT_FALSE(row.GetLayer().GetInputNode().IsTrimmed());
  Undo();
  Undo();
  row.GetSpanFrames(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 48);

  // Released where it was grabbed, nothing is posted and no handle stays grabbed.
  ASSERT_TRUE(row.BeginTimeBarDrag(out));
  row.DragTimeBarTo(SInt16(out - 10));
  row.DragTimeBarTo(out);
  EXPECT_EQ(row.EndTimeBarDrag(false), nullptr);
  EXPECT_EQ(row.GetDragMode(), CLayerItem::kNoDrag);
  // Off the bar's middle line a press by a handle moves the layer.
  ASSERT_TRUE(row.BeginTimeBarDrag(out, false));
  EXPECT_EQ(row.GetDragMode(), CLayerItem::kMoveDrag);
  EXPECT_EQ(row.EndTimeBarDrag(false), nullptr);
}

TEST_F(Timeline, HandlesOnOnePixelOpenTowardsTheWindowAndHiddenSpansAreNotTaken) {
  SInt16 left = 0, right = 0;
  table->GetPixelRange(left, right);
  // A's span one frame at the window's left edge: the out handle, so it opens rightwards.
  CLayerItem& a = Row("A");
  a.GetLayer().GetInputNode().SetTrim(0, 0);
  ASSERT_TRUE(a.BeginTimeBarDrag(SInt16(left + 1)));
  EXPECT_EQ(a.GetDragMode(), CLayerItem::kOutHandleDrag);
  a.DragTimeBarTo(SInt16(left + 11));
  Post(a.EndTimeBarDrag(false));
  SInt32 first = 0, last = 0;
  a.GetSpanFrames(&first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 11);
  // B's span its last frame, at the right edge: the in handle, opening leftwards.
  CLayerItem& b = Row("B");
  b.GetLayer().GetInputNode().SetTrim(299, 299);
  ASSERT_TRUE(b.BeginTimeBarDrag(SInt16(right - 1)));
  EXPECT_EQ(b.GetDragMode(), CLayerItem::kInHandleDrag);
  b.DragTimeBarTo(SInt16(right - 21));
  Post(b.EndTimeBarDrag(false));
  b.GetSpanFrames(&first, &last);
  EXPECT_EQ(first, 280);
  EXPECT_EQ(last, 300);

  // With frames 100 to 250 shown, A's span lies left of the window: neither trimmed nor moved.
  table->SetVisibleSpan(100, 250);
  SInt16 in = 0, out = 0;
  a.GetSpanPixels(&in, &out);
  EXPECT_FALSE(a.BeginTimeBarDrag(in));
  EXPECT_FALSE(a.BeginTimeBarDrag(out));
  EXPECT_FALSE(a.IsDragging());
}

// A pass of the ruler's drag with the pointer this many frames (at the window's scale) from the
// shown frames: inside it the thumb follows; past an end the frames scroll, one within 50 of the
// edge, else a fiftieth of the distance (toward zero), never past the span of 1 to 300, and the
// thumb stays at the edge.
TEST_F(Timeline, TheRulersThumbPastAnEndScrollsTheFrames) {
  const struct {
    SInt32 first, last;  // shown before the pass
    SInt32 pointer;      // the frame under the pointer, at the window's scale
    SInt32 start, end, current;
    bool scrolled;
  } cases[] = {
      {100, 200, 150, 100, 200, 150, false}, {100, 200, 320, 102, 202, 202, true},
      {100, 200, 249, 101, 201, 201, true},  // 49 past: one frame
      {100, 200, 300, 102, 202, 202, true},  {100, 200, 30, 99, 199, 99, true},
      {100, 200, -20, 98, 198, 98, true},    {250, 300, 400, 250, 300, 300, false},
      {1, 100, -200, 1, 100, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " at " +
                 std::to_string(c.pointer));
    table->SetVisibleSpan(c.first, c.last);
    EXPECT_EQ(table->DragRulerTo(table->ValueToPixel(c.pointer)), c.scrolled);
    EXPECT_EQ(table->GetStart(), c.start);
    EXPECT_EQ(table->GetEnd(), c.end);
    EXPECT_EQ(table->GetCurrentFrame(), c.current);
  }
  // Held there, every pass scrolls again by the same steps.
  table->SetVisibleSpan(100, 200);
  const SInt16 past = table->ValueToPixel(320);
  for (SInt32 pass = 1; pass <= 3; ++pass) {
    EXPECT_TRUE(table->DragRulerTo(past));
    EXPECT_EQ(table->GetEnd(), 200 + 2 * pass);
  }
}

TEST_F(Timeline, TheNavigatorAddsAndRemovesTheKeyAtTheCurrentTime) {
  CParameterItem& row = ParameterRow("B", "Opacity");
  KeyframedParameter& opacity = row.GetParameter();
  opacity.SetValue(FixedParameterValue(40000), Frames(0));
  table->SetCurrentFrame(21);  // time of frame 21: 20 frames in
  Post(row.ToggleKeyframeAtCurrentTime());
  EXPECT_TRUE(opacity.IsKeyframingEnabled());
  ASSERT_EQ(KeyFrames(opacity), (std::vector<SInt64>{20}));
  EXPECT_EQ(static_cast<const LongParameterValue&>(opacity.GetValueAt(Frames(20))).GetValue(),
            40000);
  std::vector<std::pair<SInt16, Keyframe*>> marks;
  row.GetKeyframePixels(marks);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].first, table->ValueToPixel(21));
  EXPECT_EQ(row.KeyframeAtPixel(SInt16(marks[0].first + 3)), marks[0].second);
  EXPECT_EQ(row.KeyframeAtPixel(SInt16(marks[0].first + 4)), nullptr);
  EXPECT_TRUE(row.ClickKeyframeStrip(marks[0].first, false));
  EXPECT_TRUE(marks[0].second->IsSelected());
  EXPECT_TRUE(row.ClickKeyframeStrip(SInt16(marks[0].first + 50), false));
  EXPECT_FALSE(marks[0].second->IsSelected());

  Post(row.ToggleKeyframeAtCurrentTime());
  EXPECT_TRUE(opacity.GetKeyframes().empty());
  Undo();
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{20}));
  Undo();
  EXPECT_TRUE(opacity.GetKeyframes().empty());
  EXPECT_FALSE(opacity.IsKeyframingEnabled());
}

TEST_F(Timeline, TheStopwatchTurnsAnimationOverAsOneUndoStep) {
  CParameterItem& row = ParameterRow("B", "Opacity");
  KeyframedParameter& opacity = row.GetParameter();
  opacity.SetValue(FixedParameterValue(40000), Frames(0));
  table->SetCurrentFrame(21);  // 20 frames in
  auto value = [&](SInt64 frame) {
    return static_cast<const LongParameterValue&>(opacity.GetValueAt(Frames(frame))).GetValue();
  };

  // A plain click on a parameter without keys: animated, with the key of the current value at
  // the current time, so that a value set at another frame animates from it.
  Post(row.ToggleStopwatch(false, false));
  EXPECT_TRUE(row.IsAnimated());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{20}));
  opacity.SetValue(FixedParameterValue(20000), Frames(30));
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{20, 30}));
  EXPECT_EQ(value(20), 40000);
  EXPECT_EQ(value(30), 20000);
  EXPECT_LT(value(25), 40000) << "between the keys";
  EXPECT_GT(value(25), 20000) << "between the keys";
  opacity.DeleteKeyframe(1);
  Undo();
  EXPECT_FALSE(row.IsAnimated());
  EXPECT_TRUE(opacity.GetKeyframes().empty());
  EXPECT_EQ(value(30), 40000);
  undo.Redo();
  EXPECT_TRUE(row.IsAnimated());
  Undo();

  // Ctrl: the key of the current value at the current time comes with it, in the same step.
  Post(row.ToggleStopwatch(true, false));
  EXPECT_TRUE(row.IsAnimated());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{20}));
  EXPECT_EQ(value(20), 40000);
  Undo();
  EXPECT_FALSE(row.IsAnimated());
  EXPECT_TRUE(opacity.GetKeyframes().empty());

  // Off: keyframing is switched off and nothing more. The keys stay and the static value shows
  // everywhere; turned on again, the keys are back in force.
  Key(opacity, 10, false);
  opacity.SetValue(FixedParameterValue(20000), Frames(30));
  table->SetCurrentFrame(31);
  Post(row.ToggleStopwatch(true, false));  // Ctrl adds nothing when turning off
  EXPECT_FALSE(row.IsAnimated());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{10, 30}));
  EXPECT_EQ(value(10), 40000);
  EXPECT_EQ(value(30), 40000);
  Undo();
  EXPECT_TRUE(row.IsAnimated());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{10, 30}));
  EXPECT_EQ(value(10), 40000);
  EXPECT_EQ(value(30), 20000);
  undo.Redo();
  EXPECT_FALSE(row.IsAnimated());
  EXPECT_EQ(value(30), 40000);
  Post(row.ToggleStopwatch(false, false));
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{10, 30}));
  EXPECT_EQ(value(30), 20000);
}

TEST_F(Timeline, AltOnTheStopwatchTurnsEveryPropertyOfTheLayerToTheOppositeOfItsOwn) {
  CParameterItem& row = ParameterRow("B", "Opacity");
  CompLayer& layer = row.GetLayerRow().GetLayer();
  KeyframedParameter& scale = layer.GetGeometryNode().GetScaleParameter();
  Key(Position("B"), 5, false);  // already animated: stays so
  Post(row.ToggleStopwatch(false, true));
  for (CompNode* node :
       std::initializer_list<CompNode*>{&layer.GetGeometryNode(), &layer.GetCombineNode()})
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
      if (auto* p = dynamic_cast<KeyframedParameter*>(&node->GetParameter(i))) {
        EXPECT_TRUE(p->IsKeyframingEnabled()) << i;
      }
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{5}));
  EXPECT_FALSE(Opacity("A").IsKeyframingEnabled());  // another layer's
  Undo();
  EXPECT_FALSE(scale.IsKeyframingEnabled());
  EXPECT_FALSE(Opacity("B").IsKeyframingEnabled());
  EXPECT_TRUE(Position("B").IsKeyframingEnabled());

  // Off from an animated row: all of them off, their keys kept; one undo turns them back on.
  Post(ParameterRow("B", "Position").ToggleStopwatch(false, true));
  EXPECT_FALSE(Position("B").IsKeyframingEnabled());
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{5}));
  Undo();
  EXPECT_TRUE(Position("B").IsKeyframingEnabled());
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{5}));
}

TEST_F(Timeline, ADragOverStopwatchesTurnsEachOverOnce) {
  CParameterItem& opacity = ParameterRow("B", "Opacity");
  CParameterItem& position = ParameterRow("B", "Position");
  Key(Position("B"), 5, false);
  CStopwatchDrag drag(false, false);
  Post(drag.Reach(&opacity));
  EXPECT_TRUE(Opacity("B").IsKeyframingEnabled());
  Post(drag.Reach(&position));
  EXPECT_FALSE(Position("B").IsKeyframingEnabled());
  // Back over both: nothing more.
  EXPECT_EQ(drag.Reach(&ParameterRow("B", "Position")), nullptr);
  EXPECT_EQ(drag.Reach(&ParameterRow("B", "Opacity")), nullptr);
  EXPECT_EQ(drag.Reach(nullptr), nullptr);
  // Each row its own step.
  Undo();
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{5}));
  EXPECT_TRUE(Opacity("B").IsKeyframingEnabled());
  Undo();
  EXPECT_FALSE(Opacity("B").IsKeyframingEnabled());
}

TEST_F(Timeline, DraggedKeysMoveTogetherWithinTheSpanUndoably) {
  CParameterItem& row = ParameterRow("B", "Opacity");
  KeyframedParameter& opacity = row.GetParameter();
  for (SInt64 frame : {10, 20, 40}) Key(opacity, frame, false);
  const SInt16 at10 = table->ValueToPixel(11), at20 = table->ValueToPixel(21);  // frames from 1
  EXPECT_FALSE(row.BeginKeyframeDrag(SInt16(at10 + 20), false));                // beside every key
  ASSERT_TRUE(row.BeginKeyframeDrag(at10, false));
  EXPECT_EQ(row.EndKeyframeDrag(), nullptr);       // a click: selected, not moved
  ASSERT_TRUE(row.BeginKeyframeDrag(at20, true));  // Shift adds the second
  const SInt16 five = SInt16(table->ValueToPixel(26) - at20);
  row.DragKeyframesTo(SInt16(at20 + five));
  std::vector<std::pair<SInt16, Keyframe*>> marks;
  row.GetKeyframePixels(marks);  // shown where the drag puts them, the unselected one stays
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].first, table->ValueToPixel(16));
  EXPECT_EQ(marks[2].first, table->ValueToPixel(41));
  Post(row.EndKeyframeDrag());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{15, 25, 40}));

  // Far left the first selected key stops at the composition's first frame.
  row.ClickKeyframeStrip(table->ValueToPixel(26), false);
  row.ClickKeyframeStrip(table->ValueToPixel(16), true);
  ASSERT_TRUE(row.BeginKeyframeDrag(table->ValueToPixel(16), false));  // keeps both selected
  row.DragKeyframesTo(-30000);
  Post(row.EndKeyframeDrag());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{0, 10, 40}));
  Undo();
  Undo();
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{10, 20, 40}));
}

// A, B and C show 48, 300 and 20 frames from frame 0: each layer's span holds its keys unless
// the composition's (frames 0 to 299) is asked for.
TEST_F(Timeline, KeyShiftLimitsKeepEverySelectedKeyInItsSpan) {
  Key(Opacity("A"), 2, true);
  Key(Opacity("A"), 5, true);
  Key(Opacity("B"), 9, true);
  Key(Position("C"), 15, true);
  Key(Position("C"), 30, false);  // past C's span, not selected: no part in it
  const struct {
    std::vector<KeyframedParameter*> parameters;
    bool compositionSpan;
    SInt32 min, max;
  } cases[] = {
      {{&Opacity("A")}, false, -2, 42},
      {{&Opacity("A")}, true, -2, 294},
      {{&Opacity("A"), &Opacity("B")}, false, -2, 42},
      {{&Opacity("B"), &Position("C")}, false, -9, 4},
      {{&Opacity("A"), &Opacity("B"), &Position("C")}, true, -2, 284},
  };
  for (const auto& c : cases) {
    SInt32 min = 99, max = 99;
    ASSERT_TRUE(table->GetKeyframeShiftLimits(c.parameters, c.compositionSpan, &min, &max));
    EXPECT_EQ(min, c.min) << c.parameters.size() << c.compositionSpan;
    EXPECT_EQ(max, c.max) << c.parameters.size() << c.compositionSpan;
  }
  // Keys already outside their span may stay where they are.
  Opacity("B").DeselectAllKeyframes();
  Position("C").DeselectAllKeyframes();
  Position("C").SelectKeyframe(Position("C").KeyAt(1));  // at 30, C ends at 19
  SInt32 min = 0, max = 0;
  ASSERT_TRUE(table->GetKeyframeShiftLimits({&Position("C")}, false, &min, &max));
  EXPECT_EQ(min, -30);
  EXPECT_EQ(max, 0);
  EXPECT_FALSE(table->GetKeyframeShiftLimits({&Opacity("B")}, false, &min, &max));
}

// A key dragged on one row takes every selected key of the composition along: the other rows
// show them moved, the shortest layer's span stops them (with Alt the composition's), far above
// or below the row they show unmoved and a release there moves nothing; one undo step.
TEST_F(Timeline, ADraggedKeyMovesTheCompositionsSelectedKeysWithinTheirLimits) {
  Key(Opacity("A"), 40, true);
  Key(Position("B"), 10, false);
  Key(Position("B"), 20, false);
  Key(Opacity("B"), 30, true);  // B's, not the dragged row's: the press leaves only its own
  CParameterItem& row = ParameterRow("B", "Position");
  CParameterItem& other = ParameterRow("A", "Opacity");
  auto px = [&](SInt32 frame) { return table->ValueToPixel(frame + 1); };  // frames from 1
  auto shown = [&](const CParameterItem& r) {
    std::vector<std::pair<SInt16, Keyframe*>> marks;
    r.GetKeyframePixels(marks);
    std::vector<SInt16> pixels;
    for (const auto& m : marks) pixels.push_back(m.first);
    return pixels;
  };
  ASSERT_TRUE(row.BeginKeyframeDrag(px(10), false));
  EXPECT_FALSE(Opacity("B").HasSelectedKeyframes());
  EXPECT_TRUE(Opacity("A").HasSelectedKeyframes());
  row.DragKeyframesTo(px(30));  // 20 frames asked, A's key stops 7 on at its layer's end
  EXPECT_EQ(table->GetKeyframeDragFrames(), 7);
  EXPECT_EQ(shown(other), (std::vector<SInt16>{px(47)}));
  EXPECT_EQ(shown(row), (std::vector<SInt16>{px(17), px(20)}));
  row.DragKeyframesTo(px(30), true);
  EXPECT_EQ(shown(other), (std::vector<SInt16>{px(40)}));
  row.DragKeyframesTo(px(30));
  std::unique_ptr<UndoAction> move = row.EndKeyframeDrag();
  ASSERT_TRUE(move);
  std::string name;
  move->GetDescription(name);
  EXPECT_EQ(name, "Move Keyframe");
  Post(std::move(move));
  EXPECT_FALSE(table->IsDraggingKeyframes());
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{47}));
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{17, 20}));

  // With Alt the composition's frames hold them: A's key goes past its layer's end.
  ASSERT_TRUE(row.BeginKeyframeDrag(px(17), false, true));
  row.DragKeyframesTo(px(117));
  Post(row.EndKeyframeDrag());
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{147}));
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{20, 117}));

  // Released outside the reach: nothing moves, no step.
  ASSERT_TRUE(row.BeginKeyframeDrag(px(117), false));
  row.DragKeyframesTo(px(100), true);
  EXPECT_EQ(row.EndKeyframeDrag(), nullptr);
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{20, 117}));

  Undo();
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{47}));
  Undo();
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{40}));
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{10, 20}));

  // A press choosing a layer row leaves no key selected anywhere.
  EXPECT_TRUE(table->DeselectAllKeyframes());
  EXPECT_FALSE(table->HasSelectedKeyframes());
  EXPECT_FALSE(table->DeselectAllKeyframes());
}

// A double click on a key opens the row's dialog at the key's time: the value there is what it
// shows, the one confirmed goes into that key alone as one undo step; Cancel changes nothing.
TEST_F(Timeline, TheValueDialogAtAKeySetsThatKeysValue) {
  bool confirm = true;
  std::string shown;
  const Fixed fixedAnswer = 21845, angleAnswer = 90 << 16;
  const Point2D<float> pointAnswer{0.25f, 0.75f};
  dialogs.fixedValue = ([&](const std::string& name, Fixed, Fixed, Fixed& value, bool percent) {
    shown = name + (percent ? " %" : "") + " " + std::to_string(value);
    value = fixedAnswer;
    return confirm;
  });
  dialogs.angleValue = ([&](const std::string& name, Fixed& value) {
    shown = name + " " + std::to_string(value);
    value = angleAnswer;
    return confirm;
  });
  auto point = [&](const Parameter& p, Point2D<float>& value) {
    shown = p.GetUIAttributes()->GetName() + " " + std::to_string(value.x);
    value = pointAnswer;
    return confirm;
  };
  dialogs.pointValue = ([&](const Parameter& p, const DialogFrames&, Point2D<float>& value) {
    return point(p, value);
  });
  dialogs.scaleValue = ([&](Parameter& p, const DialogFrames&, Point2D<float>, Point2D<float>,
                            Point2D<float>& value) { return point(p, value); });
  const struct {
    const char* row;
    std::unique_ptr<ParameterValue> atKey, answer;
    const char* shown;
  } cases[] = {
      {"Opacity", std::make_unique<FixedParameterValue>(16384),
       std::make_unique<FixedParameterValue>(fixedAnswer), "Opacity % 16384"},
      {"Rotation", std::make_unique<FixedParameterValue>(45 << 16),
       std::make_unique<FixedParameterValue>(angleAnswer), "Rotation 2949120"},
      {"Position", std::make_unique<Point2DFloatParameterValue>(0.5f, 0.5f),
       std::make_unique<Point2DFloatParameterValue>(pointAnswer), "Position 0.500000"},
      {"Scale", std::make_unique<Point2DFloatParameterValue>(2.0f, 2.0f),
       std::make_unique<Point2DFloatParameterValue>(pointAnswer), "Scale 2.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    CParameterItem& row = ParameterRow("A", c.row);
    KeyframedParameter& p = row.GetParameter();
    Key(p, 10, false);
    Key(p, 30, false);
    p.SetValue(*c.atKey, Frames(30));
    const std::unique_ptr<ParameterValue> before = p.GetValueAt(Frames(10)).Clone();
    confirm = false;
    EXPECT_EQ(row.RunValueDialog(Frames(30)), nullptr);
    EXPECT_TRUE(p.GetValueAt(Frames(30)).IsEqual(*c.atKey));
    confirm = true;
    Post(row.RunValueDialog(Frames(30)));
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(p.GetValueAt(Frames(30)).IsEqual(*c.answer));
    EXPECT_TRUE(p.GetValueAt(Frames(10)).IsEqual(*before));
    EXPECT_EQ(KeyFrames(p), (std::vector<SInt64>{10, 30}));
    EXPECT_EQ(row.RunValueDialog(Frames(30)), nullptr);  // the same value again: no step
    Undo();
    EXPECT_TRUE(p.GetValueAt(Frames(30)).IsEqual(*c.atKey));
  }
  dialogs.fixedValue = nullptr;
  dialogs.angleValue = nullptr;
  dialogs.pointValue = nullptr;
  dialogs.scaleValue = nullptr;
  EXPECT_EQ(ParameterRow("A", "Opacity").RunValueDialog(Frames(30)), nullptr);
}

TEST_F(Timeline, TypedValuesCommitAsTheFieldReadsThem) {
  CParameterItem& row = ParameterRow("A", "Opacity");  // a percentage from 0 to 1
  const struct {
    const char* text;
    Fixed word;
  } cases[] = {
      {"50", 32768},  {"12.5", 8192}, {"33.3333", 21845}, {"150", 65536}, {"-5", 0},
      {"abc", 0},     {"", 0},        {"7 apples", 4587}, {"nan", 0},     {"1e400", 65536},
      {" 25", 16384},
  };
  for (const auto& c : cases) {
    row.GetParameter().SetValue(FixedParameterValue(1234), Frames(0));
    Post(row.CommitValueText(c.text));
    EXPECT_EQ(
        static_cast<const LongParameterValue&>(row.GetParameter().GetValueAt(Frames(0))).GetValue(),
        c.word)
        << '"' << c.text << '"';
    EXPECT_EQ(row.GetValueText(), FixedValueText(c.word, 0, true)) << c.text;
  }
  EXPECT_EQ(row.CommitValueText(" 25.0"), nullptr);  // held already: no undo step
  EXPECT_EQ(ParameterRow("A", "Position").CommitValueText("5"), nullptr);
}

// A point row's fields are pixels of the composition's frame (16 x 12); the parameter keeps
// percent of it, within -1000 to 1000.
TEST_F(Timeline, TypedPointCoordinatesCommitInPixels) {
  CParameterItem& row = ParameterRow("A", "Position");
  KeyframedParameter& position = row.GetParameter();
  const struct {
    SInt32 axis;
    const char* text;
    float x, y;  // stored, percent
    const char* shown;
  } cases[] = {
      {0, "4", 25, 50, "4.0, 6.0"},
      {1, "3", 50, 25, "8.0, 3.0"},
      {0, "12.345", 77.15625f, 50, "12.3, 6.0"},
      {1, "abc", 50, 0, "8.0, 0.0"},
      {0, "", 0, 50, "0.0, 6.0"},
      {0, "-8", -50, 50, "-8.0, 6.0"},
      {0, "1000", 1000, 50, "160.0, 6.0"},
      {1, "-1e300", 50, -1000, "8.0, -120.0"},
  };
  for (const auto& c : cases) {
    position.SetValue(Point2DFloatParameterValue(50, 50), Frames(0));
    Post(row.CommitPointText(c.axis, c.text));
    const auto& now =
        static_cast<const Point2DFloatParameterValue&>(position.GetValueAt(Frames(0)));
    EXPECT_FLOAT_EQ(now.x, c.x) << c.text;
    EXPECT_FLOAT_EQ(now.y, c.y) << c.text;
    EXPECT_EQ(row.GetValueText(), c.shown) << c.text;
  }
  position.SetValue(Point2DFloatParameterValue(50, 50), Frames(0));
  EXPECT_EQ(row.GetPointFieldText(0), "8.0");
  EXPECT_EQ(row.GetPointFieldText(1), "6.0");
  EXPECT_EQ(row.CommitPointText(0, "8.0"), nullptr);  // held already: no undo step
  EXPECT_EQ(row.CommitPointText(2, "1"), nullptr);
  EXPECT_EQ(ParameterRow("A", "Opacity").CommitPointText(0, "1"), nullptr);

  // Keyed at the first and the 30th frame, the layer moves between them; undo takes the key back.
  table->SetCurrentFrame(1);
  Post(row.ToggleKeyframeAtCurrentTime());
  table->SetCurrentFrame(30);
  Post(row.CommitPointText(0, "12"));
  EXPECT_EQ(KeyFrames(position), (std::vector<SInt64>{0, 29}));
  table->SetCurrentFrame(15);  // halfway, 14 of 29 frames on
  EXPECT_NEAR(position.GetValueAt(graph.GetCurrentTime()).GetDimension(0), 50 + 25 * 14.0 / 29,
              0.5);
  Undo();
  EXPECT_EQ(KeyFrames(position), (std::vector<SInt64>{0}));
}

// The fields every typed row shows: each one's text is the value at the current time, and while
// the value is scrubbed the scrub's; the kinds without fields, and axes a row lacks, show none.
TEST_F(Timeline, ValueFieldsShowTheValueAtTheCurrentTimeAndTheScrubs) {
  KeyframedParameter& opacity = Opacity("A");
  opacity.SetKeyframingEnabled(true);
  opacity.AddKeyframe(FixedParameterValue(0), Frames(0));
  opacity.AddKeyframe(FixedParameterValue(65536), Frames(10));
  Row("A").GetLayer().GetGeometryNode().GetRotationParameter().SetValue(
      FixedParameterValue(-390 * 65536), Frames(0));
  const struct {
    SInt32 frame;
    const char* parameter;
    SInt32 axis;
    const char* shown;
  } cases[] = {
      {1, "Opacity", -1, "0"},  {6, "Opacity", -1, "50"},    {11, "Opacity", -1, "100"},
      {1, "Opacity", 0, ""},    {1, "Position", 0, "8.0"},   {1, "Position", 1, "6.0"},
      {1, "Position", 2, ""},   {1, "Scale", 0, "100.0"},    {1, "Scale", 1, "100.0"},
      {1, "Rotation", 0, "-1"}, {1, "Rotation", 1, "-30.0"}, {1, "Anchor Point", 0, "8.0"},
  };
  for (const auto& c : cases) {
    table->SetCurrentFrame(c.frame);
    EXPECT_EQ(ParameterRow("A", c.parameter).GetFieldText(c.axis), c.shown)
        << c.parameter << " axis " << c.axis << " at frame " << c.frame;
  }
  // Scrubbed (without Alt the parameter waits), each field shows where the scrub is.
  const struct {
    const char* parameter;
    SInt16 dh, dv;
    const char *left, *right;
  } scrubs[] = {
      {"Position", 3, -2, "11.0", "4.0"},
      {"Rotation", 250, 0, "0", "-15.0"},  // -390 + 375 degrees
      {"Scale", 10, 0, "219.0", "219.0"},
  };
  for (const auto& c : scrubs) {
    CParameterItem& row = ParameterRow("A", c.parameter);
    ASSERT_TRUE(row.BeginValueScrub(100, 50, 84)) << c.parameter;
    row.ScrubValueTo(SInt16(100 + c.dh), SInt16(50 + c.dv), false, false);
    EXPECT_EQ(row.GetFieldText(0), c.left) << c.parameter;
    EXPECT_EQ(row.GetFieldText(1), c.right) << c.parameter;
    row.EndValueScrub();
  }
}

// A drag on a row's value text scrubs it from the value at the press. Opacity's slider (0 to
// 100 %) spreads over the 84-pixel text: half of 65536 / 84 per pixel, all of it with Shift; a
// rotation moves 1.5 degrees a pixel (3 with Shift); a position a pixel a pixel in both axes (10
// with Shift); the locked scale a tenth of 200 / 168 a pixel sideways, y following x.
TEST_F(Timeline, AScrubbedValueMovesByItsStepPerPixelAndCommitsOnRelease) {
  const struct {
    const char* parameter;
    SInt16 dh, dv;
    bool shift;
    const char* shown;
  } cases[] = {
      {"Opacity", 10, 0, false, "56"},  // 32768 + 3900
      {"Opacity", -10, 0, false, "44"},
      {"Opacity", 10, 0, true, "62"},     // 32768 + 7801
      {"Opacity", 0, 30, false, "50"},    // up and down changes nothing
      {"Opacity", 500, 0, false, "100"},  // held at the slider's ends
      {"Opacity", -500, 0, true, "0"},
      {"Rotation", 2, 0, false, "0x 3.0"},
      {"Rotation", 2, 0, true, "0x 6.0"},
      {"Rotation", -2, 5, false, "0x -3.0"},
      {"Rotation", 250, 0, false, "1x 15.0"},
      {"Position", 3, -2, false, "11.0, 4.0"},  // in the 16 x 12 frame's pixels
      {"Position", 1, 1, true, "18.0, 16.0"},
      {"Scale", 10, 0, false, "219.0, 219.0"},  // locked: 1 + 78019 / 65536 both
      {"Scale", 0, 10, false, "100.0, 100.0"},
      {"Scale", -10, 0, true, "-1090.5, -1090.5"},
  };
  Opacity("A").SetValue(FixedParameterValue(32768), Frames(0));
  for (const auto& c : cases) {
    CParameterItem& row = ParameterRow("A", c.parameter);
    KeyframedParameter& p = row.GetParameter();
    const std::string before = row.GetValueText();
    const std::unique_ptr<ParameterValue> start = p.GetValueAt(Frames(0)).Clone();
    ASSERT_TRUE(row.BeginValueScrub(100, 50, 84)) << c.parameter;
    row.ScrubValueTo(SInt16(100 + c.dh), SInt16(50 + c.dv), c.shift, false);
    EXPECT_EQ(row.GetValueText(), c.shown) << c.parameter << ' ' << c.dh << ',' << c.dv;
    EXPECT_TRUE(p.GetValueAt(Frames(0)).IsEqual(*start)) << "without Alt the value waits";
    std::unique_ptr<UndoAction> step = row.EndValueScrub();
    EXPECT_FALSE(row.IsScrubbing());
    EXPECT_EQ(row.GetValueText(), c.shown) << c.parameter;  // now the parameter's
    if (c.shown == before) {
      EXPECT_EQ(step, nullptr) << "no change, no undo step";
      continue;
    }
    Post(std::move(step));
    Undo();
    EXPECT_EQ(ParameterRow("A", c.parameter).GetValueText(), before) << c.parameter;
  }
  // Pressing Shift mid-drag anchors again where the pointer is: no jump.
  CParameterItem& row = ParameterRow("A", "Opacity");
  ASSERT_TRUE(row.BeginValueScrub(100, 50, 84));
  row.ScrubValueTo(110, 50, false, false);
  row.ScrubValueTo(110, 50, true, false);
  EXPECT_EQ(row.GetValueText(), "56");
  row.ScrubValueTo(120, 50, true, false);
  EXPECT_EQ(row.GetValueText(), "68");  // 36668 + 7801 (74 from a new anchor at the press)
  row.EndValueScrub();
}

// With Alt the parameter follows the drag at once, yet the release makes one undo step back to
// the value from before the drag; on a keyed parameter the value is keyed at the current frame.
TEST_F(Timeline, AScrubWithAltAppliesAsItGoesAndUndoesInOneStep) {
  CParameterItem& row = ParameterRow("A", "Opacity");
  KeyframedParameter& opacity = row.GetParameter();
  auto word = [&] {
    return static_cast<const LongParameterValue&>(opacity.GetValueAt(graph.GetCurrentTime()))
        .GetValue();
  };
  opacity.SetValue(FixedParameterValue(32768), Frames(0));
  const Fixed start = word();
  ASSERT_TRUE(row.BeginValueScrub(100, 50, 84));
  row.ScrubValueTo(110, 50, false, true);
  EXPECT_EQ(word(), 32768 + 3900);
  row.ScrubValueTo(120, 50, false, false);  // Alt let go: only the text goes on
  EXPECT_EQ(word(), 32768 + 3900);
  Post(row.EndValueScrub());
  EXPECT_EQ(word(), 32768 + 7801);
  Undo();
  EXPECT_EQ(word(), start);

  Key(opacity, 0, false);
  table->SetCurrentFrame(11);
  ASSERT_TRUE(ParameterRow("A", "Opacity").BeginValueScrub(100, 50, 84));
  ParameterRow("A", "Opacity").ScrubValueTo(90, 50, false, true);
  Post(ParameterRow("A", "Opacity").EndValueScrub());
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{0, 10}));
  Undo();
  EXPECT_EQ(KeyFrames(opacity), (std::vector<SInt64>{0}));
}

// The scale's fields are percentages. Locked, a typed y takes x along in the proportion the
// pair had (x = y when either was 0) and x takes no typing; unlocked each coordinate is its own.
// Both are held to the valid range of x (-10000 % to 10000 %); text that is no number gives the
// valid minimum. The lock is the attributes', turned over with no undo step.
TEST_F(Timeline, ALockedPairKeepsItsProportionWhileItsSecondValueIsTyped) {
  CParameterItem& row = ParameterRow("A", "Scale");
  KeyframedParameter& scale = row.GetParameter();
  const struct {
    bool locked;
    float x, y;  // before
    SInt32 axis;
    const char* text;
    const char* shown;
  } cases[] = {
      {false, 1, 1, 1, "150", "100.0, 150.0"},      {false, 1, 1, 0, "25", "25.0, 100.0"},
      {true, 2, 1, 1, "50", "100.0, 50.0"},  // y / x = 0.5 stays
      {true, 0, 1, 1, "30", "30.0, 30.0"},          {true, 2, 0, 1, "30", "30.0, 30.0"},
      {true, 1, 1, 1, "20000", "10000.0, 10000.0"},  // held to x's range
      {false, 1, 1, 1, "abc", "100.0, -10000.0"},   {false, 1, 1, 0, "-1e300", "-10000.0, 100.0"},
  };
  for (const auto& c : cases) {
    if (row.IsLocked() != c.locked) row.ToggleLock();
    scale.SetValue(Point2DFloatParameterValue(c.x, c.y), Frames(0));
    Post(row.CommitPairText(c.axis, c.text));
    EXPECT_EQ(row.GetValueText(), c.shown) << c.locked << ' ' << c.axis << ' ' << c.text;
  }
  EXPECT_EQ(row.GetPairFieldText(0), "-10000.0");
  EXPECT_EQ(row.GetPairFieldText(1), "100.0");
  EXPECT_EQ(row.CommitPairText(1, "100"), nullptr);  // held already: no undo step
  row.ToggleLock();
  ASSERT_TRUE(row.IsLocked());
  EXPECT_FALSE(row.TakesValueField(0));
  EXPECT_TRUE(row.TakesValueField(1));
  EXPECT_EQ(row.CommitPairText(0, "50"), nullptr);  // x takes no typing while locked
  row.ToggleLock();
  EXPECT_FALSE(row.IsLocked());
  EXPECT_EQ(ParameterRow("A", "Opacity").CommitPairText(1, "50"), nullptr);
}

// The line from a key to the next takes the style of the key on its left, clipped to the shown
// frames; nothing follows the last key.
TEST_F(Timeline, KeySegmentsTakeTheStyleOfTheKeyOnTheirLeft) {
  using S = CParameterItem;
  EXPECT_EQ(S::KeyframeSegmentStyle(kHoldKeyframe), S::kHoldSegment);
  EXPECT_EQ(S::KeyframeSegmentStyle(kLinearKeyframe), S::kLinearSegment);
  EXPECT_EQ(S::KeyframeSegmentStyle(kSCurveKeyframe), S::kEasedSegment);
  EXPECT_EQ(S::KeyframeSegmentStyle(7), S::kHoldSegment);

  CParameterItem& row = ParameterRow("B", "Opacity");
  KeyframedParameter& opacity = row.GetParameter();
  const SInt32 kinds[] = {kHoldKeyframe, kLinearKeyframe, kSCurveKeyframe, kLinearKeyframe};
  const SInt64 frames[] = {10, 20, 40, 60};
  for (int i = 0; i < 4; ++i) {
    Key(opacity, frames[i], false);
    opacity.ChangeKeyframeKind(KeyPosition(i), kinds[i]);
  }
  auto px = [&](SInt32 frame) { return table->ValueToPixel(frame + 1); };  // frames from 1
  const struct {
    SInt16 left, right;
    std::vector<std::tuple<SInt16, SInt16, S::SegmentStyle>> segments;
  } cases[] = {
      {px(0),
       px(299),
       {{px(10), px(20), S::kHoldSegment},
        {px(20), px(40), S::kLinearSegment},
        {px(40), px(60), S::kEasedSegment}}},
      {px(30), px(299), {{px(30), px(40), S::kLinearSegment}, {px(40), px(60), S::kEasedSegment}}},
      {px(0),
       px(50),
       {{px(10), px(20), S::kHoldSegment},
        {px(20), px(40), S::kLinearSegment},
        {px(40), px(50), S::kEasedSegment}}},
      {px(45), px(55), {{px(45), px(55), S::kEasedSegment}}},
      {px(70), px(299), {}},  // after the last key
  };
  for (const auto& c : cases) {
    std::vector<S::KeyframeSegment> segments;
    row.GetKeyframeSegments(c.left, c.right, segments);
    std::vector<std::tuple<SInt16, SInt16, S::SegmentStyle>> got;
    for (const auto& s : segments) got.emplace_back(s.left, s.right, s.style);
    EXPECT_EQ(got, c.segments) << c.left << ".." << c.right;
  }
  // Dragged keys draw where the drag puts them: the selected first key moved past the second.
  ASSERT_TRUE(row.BeginKeyframeDrag(px(10), false));
  row.DragKeyframesTo(px(30));
  std::vector<S::KeyframeSegment> segments;
  row.GetKeyframeSegments(px(0), px(299), segments);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].left, px(20));
  EXPECT_EQ(segments[0].style, S::kLinearSegment);
  EXPECT_EQ(segments[1].left, px(30));
  EXPECT_EQ(segments[1].style, S::kHoldSegment);
  row.EndKeyframeDrag();
}

// The anchor point's row comes first under its layer and shows the anchor in pixels of the
// layer's clip (here 40 x 20 in the 16 x 12 composition), typed as the position is: one undo step
// at the current time, a key there while keyframing. The layer's picture moves the other way:
// the composition's middle shows the clip's column under the anchor.
void Columns(SInt32, SInt32 x, SInt32, UInt8* p) {
  p[0] = UInt8(x * 6);
  p[1] = p[2] = 0;
  p[3] = 255;
}

TEST_F(Timeline, TheAnchorRowCountsInTheClipsPixelsAndMovesThePictureTheOtherWay) {
  PatternClip wide{{1, 5}, 40, 20, Columns};
  graph.AddLayer(std::make_unique<CompLayer>(&wide)).SetName("W");
  table->SyncLayerRows();
  CParameterItem& row = ParameterRow("W", "Anchor Point");
  EXPECT_EQ(Rows(),
            "W .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity "
            "C B A");
  KeyframedParameter& anchor = row.GetParameter();
  EXPECT_EQ(&anchor, &Row("W").GetLayer().GetGeometryNode().GetAnchorParameter());
  EXPECT_EQ(row.GetValueText(), "20.0, 10.0");
  EXPECT_EQ(ParameterRow("W", "Position").GetValueText(), "8.0, 6.0");
  // The clip's column at the composition's middle pixel (8, 6).
  auto middleColumn = [&] {
    const CompFramePtr frame = graph.GetFrame(graph.GetCurrentTime());
    return frame ? int(frame->Pixel(8, 6)[0]) / 6 : -1;
  };
  EXPECT_EQ(middleColumn(), 20);

  Post(row.CommitPointText(0, "10"));
  EXPECT_EQ(undo.CountActions(), 1);
  const auto& typed = static_cast<const Point2DFloatParameterValue&>(anchor.GetValueAt(Frames(0)));
  EXPECT_FLOAT_EQ(typed.x, 25);  // percent of the clip's 40 columns, not the composition's 16
  EXPECT_FLOAT_EQ(typed.y, 50);
  EXPECT_EQ(row.GetValueText(), "10.0, 10.0");
  EXPECT_TRUE(anchor.GetKeyframes().empty());
  EXPECT_EQ(middleColumn(), 10);  // the picture went 10 pixels right
  Undo();
  EXPECT_EQ(row.GetValueText(), "20.0, 10.0");
  EXPECT_EQ(middleColumn(), 20);

  // Keyframing: a key at the first frame, a typed value keys the 30th.
  table->SetCurrentFrame(1);
  Post(row.ToggleKeyframeAtCurrentTime());
  table->SetCurrentFrame(30);
  Post(row.CommitPointText(1, "5"));
  EXPECT_EQ(KeyFrames(anchor), (std::vector<SInt64>{0, 29}));
  EXPECT_EQ(row.GetValueText(), "20.0, 5.0");
  std::vector<std::pair<SInt16, Keyframe*>> marks;
  row.GetKeyframePixels(marks);
  EXPECT_EQ(marks.size(), 2u);  // its strip shows both keys
  Undo();
  EXPECT_EQ(KeyFrames(anchor), (std::vector<SInt64>{0}));
}

// A layer whose clip is gone has no pixels to count its anchor in: no anchor row, and the other
// rows still show their values.
TEST_F(Timeline, ALayerWithoutAClipShowsNoAnchorRow) {
  graph.AddLayer(std::make_unique<CompLayer>(nullptr)).SetName("N");
  table->SyncLayerRows();
  ParameterRow("N", "Position");
  EXPECT_EQ(Rows(), "N .Mattes .Effects .Properties ..Position ..Scale ..Rotation ..Opacity C B A");
  for (CRowItem* child : Row("N").GetChildren())
    EXPECT_NO_THROW(static_cast<CLayerTimelineItem*>(child)->GetValueText());
}

// The navigator keys the current time, a typed value changes the key, and the composition's
// frame follows; undo brings the frame back.
TEST_F(Timeline, AKeyedValueChangesTheRenderedFrame) {
  table->SetCurrentFrame(6);
  const CompFramePtr before = graph.GetFrame(graph.GetCurrentTime());
  ASSERT_TRUE(before);
  const std::vector<UInt8> shown = before->mPixels;
  CParameterItem& row = ParameterRow("C", "Opacity");  // the top layer
  Post(row.ToggleKeyframeAtCurrentTime());
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, shown);  // the same value keyed
  Post(row.CommitValueText("0"));
  ASSERT_EQ(KeyFrames(row.GetParameter()), (std::vector<SInt64>{5}));
  const std::vector<UInt8> faded = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  EXPECT_NE(faded, shown);
  Undo();
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, shown);
}

// The popup's choice is one undo step on the top layer, and the composition's frame follows.
TEST_F(Timeline, AChosenTransferModeIsOneUndoStepAndChangesTheFrame) {
  CLayerItem& row = Row("C");
  const std::vector<UInt8> normal = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  Post(row.ChooseTransferMode(kCompositeOpMultiply));
  EXPECT_EQ(row.GetTransferMode(), kCompositeOpMultiply);
  EXPECT_EQ(undo.CountActions(), 1);
  const std::vector<UInt8> multiplied = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  EXPECT_NE(multiplied, normal);
  EXPECT_EQ(row.ChooseTransferMode(kCompositeOpMultiply), nullptr);  // held already: no step
  Post(row.ChooseTransferMode(0));                                   // no mode: Normal
  EXPECT_EQ(row.GetTransferMode(), kCompositeOpNormal);
  EXPECT_EQ(undo.CountActions(), 2);
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, normal);
  Undo();
  EXPECT_EQ(row.GetTransferMode(), kCompositeOpMultiply);
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, multiplied);
  Undo();
  EXPECT_EQ(row.GetTransferMode(), kCompositeOpNormal);
  EXPECT_EQ(Row("B").GetTransferMode(), kCompositeOpNormal);
}

TEST_F(Timeline, KeyframesCopiedFromOneLayerPasteOntoAnotherAtTheCurrentTime) {
  Key(Opacity("A"), 10, true);
  Key(Opacity("A"), 14, true);
  Key(Opacity("A"), 20, false);  // not selected: stays behind
  Key(Position("A"), 12, true);
  EXPECT_FALSE(table->CopyKeyframes());  // no layer selected
  Row("A").Select();
  ASSERT_TRUE(table->CopyKeyframes());

  table->SelectOnlyItem(&Row("B"));
  table->SetCurrentFrame(31);  // 30 frames in
  Post(table->PasteKeyframes());
  EXPECT_EQ(KeyFrames(Opacity("B")), (std::vector<SInt64>{30, 34}));
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{32}));
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Paste Keyframe");
  Undo();
  EXPECT_TRUE(Opacity("B").GetKeyframes().empty());
  EXPECT_TRUE(Position("B").GetKeyframes().empty());

  // The record stays for another paste; the topmost selected layer takes it.
  Row("C").Select();
  table->SetCurrentFrame(41);
  Post(table->PasteKeyframes());
  EXPECT_EQ(KeyFrames(Opacity("C")), (std::vector<SInt64>{40, 44}));
  EXPECT_TRUE(Opacity("B").GetKeyframes().empty());
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{10, 14, 20}));

  table->UnselectAllItems();
  try {
    table->PasteKeyframes();
    ADD_FAILURE() << "pasted onto no layer";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("no layer selected"), std::string::npos) << e.what();
  }
}

TEST_F(Timeline, OneNodesBlockPastesOneParameterAndStaysInStep) {
  GeometryNode& geometry = Row("A").GetLayer().GetGeometryNode();
  Key(geometry.GetPositionParameter(), 3, true);
  Key(geometry.GetRotationParameter(), 5, true);
  MemoryWriter writer(NewHandle(0), 2);
  Time earliest = LatestTime(graph);
  CopyNodeKeyframes(Row("B").GetLayer().GetGeometryNode(), writer, earliest);  // nothing selected
  EXPECT_EQ(earliest, LatestTime(graph));
  EXPECT_EQ(writer.GetStream()->GetMarker(), writer.GetStream()->GetLength());
  const SInt32 before = writer.GetStream()->GetMarker();
  CopyNodeKeyframes(geometry, writer, earliest);
  CopyNodeKeyframes(geometry, writer, earliest);  // a second block behind the first
  EXPECT_GT(writer.GetStream()->GetMarker(), before);
  EXPECT_EQ(earliest, Frames(3));

  MemoryReader reader(writer.DetachDataHandle(), 2);
  reader.GetStream()->SetMarker(before);
  GeometryNode& target = Row("C").GetLayer().GetGeometryNode();
  PasteNodeKeyframes(&target, reader, Frames(10), nullptr, 1);  // rotation only
  EXPECT_TRUE(target.GetPositionParameter().GetKeyframes().empty());
  EXPECT_EQ(KeyFrames(target.GetRotationParameter()), (std::vector<SInt64>{15}));
  PasteNodeKeyframes(&target, reader, Frames(0), nullptr);
  EXPECT_EQ(KeyFrames(target.GetPositionParameter()), (std::vector<SInt64>{3}));
  EXPECT_EQ(KeyFrames(target.GetRotationParameter()), (std::vector<SInt64>{5, 15}));
  EXPECT_THROW(PasteNodeKeyframes(nullptr, reader, Frames(0), nullptr), LException);
}

// The menu's items are enabled by a selected layer and checked at the mode of the highest one;
// a choice gives every selected layer the mode in one undo step, leaving alone those that have it.
TEST_F(Timeline, TheMenusModeGoesOnEverySelectedLayerInOneUndoStep) {
  CompLayer& a = Row("A").GetLayer();
  CompLayer& c = Row("C").GetLayer();
  bool enabled = true, checked = true;
  ASSERT_TRUE(FindTransferModeCommandStatus({}, 8400, enabled, checked));
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(FindTransferModeCommandStatus({&a}, 8425, enabled, checked));  // not an item

  Post(MakeLayersTransferModeAction(graph, {&c}, kCompositeOpScreen));
  const std::vector<CompLayer*> selected{&a, &c};  // composition order: C is the highest
  EXPECT_EQ(CurrentLayerOf(selected), &c);
  ASSERT_TRUE(FindTransferModeCommandStatus(selected, 8405, enabled, checked));  // Screen
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(checked);
  ASSERT_TRUE(FindTransferModeCommandStatus(selected, 8400, enabled, checked));  // Normal: A's
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(checked);

  const SInt32 steps = undo.CountActions();
  Post(MakeLayersTransferModeAction(graph, selected, kCompositeOpScreen));  // A only
  EXPECT_EQ(undo.CountActions(), steps + 1);
  EXPECT_EQ(a.GetCombineNode().GetTransferMode(), kCompositeOpScreen);
  EXPECT_EQ(MakeLayersTransferModeAction(graph, selected, kCompositeOpScreen), nullptr);
  EXPECT_EQ(MakeLayersTransferModeAction(graph, selected, 0), nullptr);
  EXPECT_EQ(MakeLayersTransferModeAction(graph, {}, kCompositeOpAdd), nullptr);

  Post(MakeLayersTransferModeAction(graph, selected, TransferModeForCommand(8409)));
  EXPECT_EQ(undo.CountActions(), steps + 2);
  EXPECT_EQ(a.GetCombineNode().GetTransferMode(), kCompositeOpColorDodge);
  EXPECT_EQ(c.GetCombineNode().GetTransferMode(), kCompositeOpColorDodge);
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Transfer Mode Change");
  Undo();  // both back, each to its own mode
  EXPECT_EQ(a.GetCombineNode().GetTransferMode(), kCompositeOpScreen);
  EXPECT_EQ(c.GetCombineNode().GetTransferMode(), kCompositeOpScreen);
  Undo();
  EXPECT_EQ(a.GetCombineNode().GetTransferMode(), kCompositeOpNormal);
  EXPECT_EQ(c.GetCombineNode().GetTransferMode(), kCompositeOpScreen);
  EXPECT_EQ(Row("B").GetLayer().GetCombineNode().GetTransferMode(), kCompositeOpNormal);
}

// The items' texts in order ("-" a separator, "[x]" checked, "(off)" disabled, a submenu's own
// items in braces).
std::string MenuText(const SContextMenu& menu) {
  std::string out;
  for (const SContextMenu::Item& item : menu.items) {
    if (!out.empty()) out += "|";
    if (item.separator) {
      out += "-";
      continue;
    }
    out += item.text;
    if (item.checked) out += "[x]";
    if (!item.enabled) out += "(off)";
    if (item.submenu) out += "{" + MenuText(*item.submenu) + "}";
  }
  return out;
}

TEST_F(Timeline, ALayersContextMenuShowsItsSettingsAndItsModeChecked) {
  CompLayer& layer = Row("B").GetLayer();
  layer.GetCombineNode().SetTransferMode(kCompositeOpAdd);
  SContextMenu menu;
  LayerContext(layer, false, dialogs).AddItems(menu);
  ASSERT_EQ(menu.items.size(), 9u);
  const std::string noTrackers =
      "Open Layer Clip Window(off)|-|Replace Layer...(off)|-|Add Track Matte|-|"
      "Layer Settings{Frame Blend|Motion Blur|High Quality[x]}|"
      "Transform{Anchor Point...(off)|Position...(off)|Scale...(off)|Rotation...(off)|"
      "Opacity...(off)}|";
  EXPECT_EQ(MenuText(menu).substr(0, noTrackers.size()), noTrackers);
  const SContextMenu& modes = *menu.items[8].submenu;
  EXPECT_EQ(menu.items[8].text, "Transfer Mode");
  ASSERT_EQ(modes.items.size(), size_t(kTransferModeMenuItems));
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position) {
    const SContextMenu::Item& item = modes.items[size_t(position - 1)];
    const char* name = TransferModeItemName(position);
    EXPECT_EQ(item.separator, name == nullptr) << position;
    if (name == nullptr) continue;
    EXPECT_EQ(item.text, name);
    EXPECT_EQ(TransferModeForLayerMessage(item.command), position) << name;
    EXPECT_EQ(item.checked, position == kCompositeOpAdd) << name;
    EXPECT_TRUE(item.enabled) << name;
  }

  // With a tracker in the project, and motion blur on.
  layer.GetGeometryNode().SetMotionBlur(true);
  layer.GetCombineNode().SetTransferMode(200);  // no item stands for it: none checked
  SContextMenu tracked;
  LayerContext(layer, true, dialogs).AddItems(tracked);
  const std::string withTrackers =
      "Open Layer Clip Window(off)|-|Replace Layer...(off)|-|Stabilize Layer...(off)|"
      "Match Move Layer...(off)|-|Add Track Matte|-|"
      "Layer Settings{Frame Blend|Motion Blur[x]|High Quality[x]}|";
  EXPECT_EQ(MenuText(tracked).substr(0, withTrackers.size()), withTrackers);
  for (const SContextMenu::Item& item : tracked.items.back().submenu->items)
    EXPECT_FALSE(item.checked) << item.text;
}

// A chosen item goes with its layer to the commander, which posts one step for a change and
// nothing for the mode the layer has; other layers keep theirs.
TEST_F(Timeline, ALayersContextMessagesChangeThatLayerOneUndoStepEach) {
  CompLayer& layer = Row("B").GetLayer();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); }, dialogs);
  LayerContext context(layer, false, dialogs);
  EXPECT_FALSE(context.HandleCommand(commander, 7010));  // the composition's, not this context's
  EXPECT_TRUE(context.HandleCommand(commander, 27354));  // Color Dodge
  EXPECT_EQ(layer.GetCombineNode().GetTransferMode(), kCompositeOpColorDodge);
  EXPECT_TRUE(context.HandleCommand(commander, 27355));  // Color Burn
  EXPECT_EQ(layer.GetCombineNode().GetTransferMode(), kCompositeOpColorBurn);
  EXPECT_TRUE(context.HandleCommand(commander, 27355));  // again: nothing to change
  EXPECT_TRUE(context.HandleCommand(commander, 27338));  // Motion Blur on
  EXPECT_TRUE(layer.GetGeometryNode().GetMotionBlur());
  EXPECT_TRUE(context.HandleCommand(commander, 27331));  // Replace Layer...: not carried out
  EXPECT_EQ(undo.CountActions(), 3);
  EXPECT_EQ(Row("A").GetLayer().GetCombineNode().GetTransferMode(), kCompositeOpNormal);
  EXPECT_EQ(Row("C").GetLayer().GetCombineNode().GetTransferMode(), kCompositeOpNormal);
  Undo();
  EXPECT_FALSE(layer.GetGeometryNode().GetMotionBlur());
  Undo();
  EXPECT_EQ(layer.GetCombineNode().GetTransferMode(), kCompositeOpColorDodge);
  EXPECT_FALSE(commander.ObeyCommand(27345, nullptr));  // no layer given
}

// "Add Track Matte" gives the layer a matte without a source, first under its row, which passes
// the layer unchanged; the row's choices then cut it, each one undo step. The item stays: a layer
// takes several mattes.
TEST_F(Timeline, AnAddedTrackMattesRowCutsTheLayerEachChoiceOneUndoStep) {
  CompLayer& layer = Row("C").GetLayer();
  Row("C").Expand();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); }, dialogs);
  const std::vector<UInt8> plain = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  LayerContext(layer, false, dialogs).HandleCommand(commander, msg_AddTrackMatte);
  ASSERT_NE(layer.GetMatteNode(), nullptr);
  EXPECT_EQ(Rows(),
            "C .Mattes ..Track Matte .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, plain);
  SContextMenu menu;
  LayerContext(layer, false, dialogs).AddItems(menu);
  EXPECT_NE(MenuText(menu).find("Add Track Matte|"), std::string::npos);
  EXPECT_EQ(MenuText(menu).find("Add Track Matte(off)"), std::string::npos);

  auto matteRow = [&] { return static_cast<CChannelMatteItem*>(table->GetItemAt(3)); };
  ASSERT_EQ(matteRow()->GetKind(), CChannelMatteItem::kKind);
  EXPECT_EQ(matteRow()->GetLayerItems(), (std::vector<std::string>{"None", "C", "B", "A"}));
  EXPECT_EQ(matteRow()->GetLayerItem(), 1);
  EXPECT_EQ(matteRow()->GetChannelItem(), ChannelMatteNode::kAlpha);
  EXPECT_EQ(matteRow()->ChooseLayerItem(1), nullptr);  // "None" already
  EXPECT_EQ(matteRow()->ChooseLayerItem(5), nullptr);  // past the layers
  // Its own layer: a file could not take the matte back.
  EXPECT_FALSE(matteRow()->IsLayerItemEnabled(2));
  EXPECT_EQ(matteRow()->ChooseLayerItem(2), nullptr);
  EXPECT_TRUE(matteRow()->IsLayerItemEnabled(1));
  EXPECT_TRUE(matteRow()->IsLayerItemEnabled(4));

  // Each step on top of the last; the frame it gives differs from the one before, and undo
  // walks back through them all.
  const struct {
    const char* name;
    std::function<std::unique_ptr<UndoAction>(CChannelMatteItem&)> choose;
    std::function<bool()> holds;
  } steps[] = {
      {"source B", [](CChannelMatteItem& r) { return r.ChooseLayerItem(3); },
       [&] { return layer.GetMatteSource() == &Row("B").GetLayer(); }},
      {"luminance", [](CChannelMatteItem& r) { return r.ChooseChannelItem(5); },
       [&] { return layer.GetMatteNode()->GetChannel() == ChannelMatteNode::kLuminance; }},
      {"invert", [](CChannelMatteItem& r) { return r.ToggleInvert(); },
       [&] { return layer.GetMatteNode()->GetInvert(); }},
      {"intersect", [](CChannelMatteItem& r) { return r.ChooseCombineItem(6); },
       [&] { return layer.GetMatteNode()->GetCombineMode() == ChannelMatteNode::kIntersect; }},
      {"off", [](CChannelMatteItem& r) { return r.ToggleEnabled(); },
       [&] { return !layer.GetMatteNode()->IsEnabled(); }},
  };
  std::vector<std::vector<UInt8>> frames{plain};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Post(step.choose(*matteRow()));
    EXPECT_TRUE(step.holds());
    frames.push_back(graph.GetFrame(graph.GetCurrentTime())->mPixels);
  }
  EXPECT_NE(frames[1], frames[0]);  // the source's alpha replaces the half-transparent blue's
  EXPECT_EQ(frames[5], plain);      // a switched-off matte passes the layer
  EXPECT_EQ(matteRow()->GetLayerItem(), 3);
  EXPECT_EQ(matteRow()->GetCombineItem(), 6);
  for (size_t i = std::size(steps); i > 0; --i) {
    Undo();
    EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, frames[i - 1]) << steps[i - 1].name;
  }
  EXPECT_EQ(layer.GetMatteSource(), nullptr);
  Undo();  // the matte goes, and its row
  EXPECT_EQ(layer.GetMatteNode(), nullptr);
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  undo.Redo();
  table->SyncLayerRows();
  EXPECT_EQ(Rows(),
            "C .Mattes ..Track Matte .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
}

// Layer rows dropped between layer blocks: the selected layers move there together as one
// step (rows top first: C B A; the composition bottom first), and undo puts the order back.
TEST_F(Timeline, DroppedLayerRowsMoveTheSelectedLayersOneUndoStep) {
  const struct {
    const char* selected;
    SInt16 v;  // from the top of the first row; layer rows are 32 high
    SInt32 dropRow;
    const char* rows;  // after the drop; empty: nothing moves
  } cases[] = {
      {"A", -5, 0, "A C B"},   // above the rows: the top
      {"A", 7, 0, "A C B"},    // the upper half of C
      {"A", 16, 0, "A C B"},   // its middle counts as above
      {"A", 17, 1, "C A B"},   // its lower half: below it
      {"C", 81, 3, "B A C"},   // A's lower half: the bottom
      {"C", 200, 3, "B A C"},  // below the rows: the bottom
      {"CA", 40, 1, "C A B"},  // two layers keep their order, the anchor steps past C
      {"B", 40, 1, ""},        // onto itself: nothing moves
      {"CB", 90, 3, "A C B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.selected) + " at " + std::to_string(c.v));
    table->UnselectAllItems();
    for (const char* name = c.selected; *name; ++name) Row(std::string(1, *name).c_str()).Select();
    EXPECT_EQ(table->GetLayerDropRow(c.v), c.dropRow);
    const ObjectID dragged = Row(std::string(1, c.selected[0]).c_str()).GetLayerID();
    std::unique_ptr<UndoAction> drop = table->DropLayers(dragged, c.dropRow);
    if (*c.rows == 0) {
      EXPECT_EQ(drop, nullptr);
      continue;
    }
    Post(std::move(drop));
    EXPECT_EQ(Rows(), c.rows);
    Undo();
    EXPECT_EQ(Rows(), "C B A");
  }
  EXPECT_EQ(table->DropLayers(ObjectID{7, 7}, 0), nullptr);  // no layer has the dragged id

  // An open layer's block is its row and its shown rows: C's block (its row of 32, then 8 rows
  // of 16: its groups and its properties) has its middle 80 pixels down.
  Row("C").Expand();
  EXPECT_EQ(table->GetLayerDropRow(80), 0);
  EXPECT_EQ(table->GetLayerDropRow(81), 9);
  EXPECT_EQ(table->GetLayerDropRow(40), 0);  // a group's row belongs to its layer's block
  EXPECT_EQ(table->GetInsertionLineY(0), 0);
  EXPECT_EQ(table->GetInsertionLineY(1), 31) << "under the layer's own row of 32";
  EXPECT_EQ(table->GetInsertionLineY(9), 159);
  table->UnselectAllItems();
  Row("A").Select();
  Post(table->DropLayers(Row("A").GetLayerID(), 9));
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity A B");
  EXPECT_EQ(graph.GetLayer(1).GetName(), "A");
}

// With Alt the dropped layers stay and copies of them go to the drop place, one step that
// undoes and redoes whole; the copies are the selected layers.
TEST_F(Timeline, LayerRowsDroppedWithAltLeaveCopiesThere) {
  const struct {
    const char* selected;
    SInt32 dropRow;
    const char* rows;  // top first, the copies named as their originals
  } cases[] = {
      {"A", 0, "A C B A"},
      {"C", 3, "C B A C"},
      {"CA", 1, "C C A B A"},  // onto a selected layer: the anchor steps past it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    table->UnselectAllItems();
    for (const char* name = c.selected; *name; ++name) Row(std::string(1, *name).c_str()).Select();
    const std::vector<CompLayer*> originals = table->GetSelectedLayers();
    Post(table->DropLayers(originals[0]->GetObjectID(), c.dropRow, true));
    EXPECT_EQ(Rows(), c.rows);
    const std::vector<CompLayer*> selected = table->GetSelectedLayers();
    ASSERT_EQ(selected.size(), originals.size());
    for (size_t i = 0; i < selected.size(); ++i) {
      EXPECT_NE(selected[i]->GetObjectID(), originals[i]->GetObjectID());
      EXPECT_EQ(selected[i]->GetName(), originals[i]->GetName());
    }
    Undo();
    EXPECT_EQ(Rows(), "C B A");
    undo.Redo();
    table->SyncLayerRows();
    EXPECT_EQ(Rows(), c.rows);
    Undo();
  }
}

// A track matte row dropped on another layer's block: the matte, its source and settings, go
// to that layer (Alt: a copy), one undo step; its source layer takes none, and says why. A layer
// with mattes of its own takes it among them.
TEST_F(Timeline, ADroppedTrackMatteMovesToTheLayerOrIsRefused) {
  CompLayer& c = Row("C").GetLayer();
  CompLayer& a = Row("A").GetLayer();
  Post(MakeAddTrackMatteAction(&graph, Row("C").GetLayerID()));
  Post(MakeMatteLayerAction(&graph, Row("C").GetLayerID(), Row("B").GetLayerID()));
  Post(MakeMatteInvertAction(&graph, Row("C").GetLayerID(), true));
  const ObjectID matte = c.GetMatteNode()->GetObjectID();
  Row("C").Expand();
  ASSERT_EQ(Rows(),
            "C .Mattes ..Track Matte .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
  const std::vector<UInt8> before = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  // Rows: C (1), Mattes (2), Track Matte (3), Effects, Properties, five properties, B (11), A.
  EXPECT_EQ(table->GetMatteDropRow(RowV(3, 2)), 2);    // the matte's row: below its group
  EXPECT_EQ(table->GetMatteDropRow(RowV(2, 2)), 2);    // the group's row
  EXPECT_EQ(table->GetMatteDropRow(2), -1);            // C's row, open
  EXPECT_EQ(table->GetMatteDropRow(RowV(8, 2)), -1);   // C's Scale row
  EXPECT_EQ(table->GetMatteDropRow(RowV(12, 2)), 12);  // A's row, closed
  EXPECT_EQ(table->GetMatteDropRow(-2), -1);
  EXPECT_EQ(table->GetMatteDropRow(20 * 16), -1);

  std::string why;
  EXPECT_EQ(table->DropMatte(matte, 2, false, &why), nullptr);  // its own layer
  EXPECT_EQ(why, "");
  EXPECT_EQ(table->DropMatte(matte, 11, false, &why), nullptr);  // B, its source
  EXPECT_EQ(why,
            "One or more track mattes could not be moved to the specified layer, because they use "
            "the layer as input.");
  EXPECT_EQ(table->DropMatte(ObjectID{9, 9}, 12, false, &why), nullptr);

  Post(table->DropMatte(matte, 12, false, &why));
  EXPECT_EQ(c.GetMatteNode(), nullptr);
  ASSERT_NE(a.GetMatteNode(), nullptr);
  EXPECT_EQ(a.GetMatteSource(), &Row("B").GetLayer());
  EXPECT_TRUE(a.GetMatteNode()->GetInvert());
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  Undo();
  ASSERT_NE(c.GetMatteNode(), nullptr);
  EXPECT_EQ(a.GetMatteNode(), nullptr);
  EXPECT_EQ(c.GetMatteSource(), &Row("B").GetLayer());
  EXPECT_TRUE(c.GetMatteNode()->GetInvert());
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, before);
  EXPECT_EQ(Rows(),
            "C .Mattes ..Track Matte .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");

  Post(table->DropMatte(c.GetMatteNode()->GetObjectID(), 12, true, &why));  // Alt: a copy
  EXPECT_NE(c.GetMatteNode(), nullptr);
  ASSERT_NE(a.GetMatteNode(), nullptr);
  EXPECT_EQ(a.GetMatteSource(), &Row("B").GetLayer());
  why.clear();
  const ObjectID copy = a.GetMatteNode()->GetObjectID();
  Post(table->DropMatte(matte, 12, false, &why));  // onto A's closed row: after A's copy
  EXPECT_EQ(why, "");
  EXPECT_EQ(c.GetMatteCount(), 0);
  ASSERT_EQ(a.GetMatteCount(), 2);
  EXPECT_EQ(a.GetMatte(0).GetObjectID(), copy);
  EXPECT_EQ(a.GetMatte(1).GetObjectID(), matte);
  EXPECT_EQ(a.GetMatteSource(1), &Row("B").GetLayer());
  Undo();
  Undo();
  EXPECT_EQ(a.GetMatteNode(), nullptr);
  ASSERT_EQ(c.GetMatteCount(), 1);
  EXPECT_EQ(c.GetMatte(0).GetObjectID(), matte);
}

// Every Add Track Matte gives the layer one more matte row, last; each row's choices set its own
// matte. A matte row dropped within the layer's mattes goes where the marker shows (the upper
// half of a matte's row before it, the lower half after it, the open group first), and one
// dropped on another layer's open Mattes group goes first there; one undo step each.
TEST_F(Timeline, SeveralTrackMattesHaveARowEachAndMoveAmongThemselves) {
  CompLayer& c = Row("C").GetLayer();
  CompLayer& a = Row("A").GetLayer();
  Row("C").Expand();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> x) { Post(std::move(x)); }, dialogs);
  for (int i = 0; i < 3; ++i)
    LayerContext(c, false, dialogs).HandleCommand(commander, msg_AddTrackMatte);
  ASSERT_EQ(c.GetMatteCount(), 3);
  EXPECT_EQ(Rows(),
            "C .Mattes ..Track Matte ..Track Matte ..Track Matte .Effects .Properties ..Anchor "
            "Point ..Position ..Scale ..Rotation ..Opacity B A");
  auto row = [&](SInt32 n) { return static_cast<CChannelMatteItem*>(table->GetItemAt(n)); };
  Post(row(4)->ChooseCombineItem(6));  // the second: Intersect
  EXPECT_EQ(c.GetMatte(0).GetCombineMode(), ChannelMatteNode::kReplace);
  EXPECT_EQ(c.GetMatte(1).GetCombineMode(), ChannelMatteNode::kIntersect);
  Post(row(5)->ChooseLayerItem(3));  // the third's source: B
  EXPECT_EQ(c.GetMatteSource(2), &Row("B").GetLayer());
  EXPECT_EQ(c.GetMatteSource(0), nullptr);
  EXPECT_EQ(row(5)->GetLayerItem(), 3);
  EXPECT_EQ(row(3)->GetLayerItem(), 1);

  const ObjectID m0 = c.GetMatte(0).GetObjectID(), m1 = c.GetMatte(1).GetObjectID(),
                 m2 = c.GetMatte(2).GetObjectID();
  auto order = [&](const CompLayer& l) {
    std::string out;
    for (SInt32 i = 0; i < l.GetMatteCount(); ++i) {
      const ObjectID id = l.GetMatte(i).GetObjectID();
      out += id == m0 ? '0' : id == m1 ? '1' : id == m2 ? '2' : '?';
    }
    return out;
  };
  // Rows: C (1), Mattes (2), the three mattes (3 to 5), Effects (6), Properties (7), ...
  const struct {
    ObjectID dragged;
    SInt16 v;
    SInt32 dropRow;
    const char* order;  // C's mattes after the drop; empty: nothing happens
  } cases[] = {
      {m0, RowV(5, 12), 5, "120"},  // the lower half of the third: after it
      {m2, RowV(3, 3), 2, "201"},   // the upper half of the first: before it
      {m2, RowV(2, 3), 2, "201"},   // the open group: the first place
      {m1, RowV(4, 3), 3, ""},      // before itself: where it is
      {m1, RowV(4, 12), 4, ""},     // just after itself: where it is too
      {m0, RowV(6, 3), -1, ""},     // the Effects group
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.v);
    EXPECT_EQ(table->GetMatteDropRow(k.v), k.dropRow);
    std::string why;
    std::unique_ptr<UndoAction> drop = table->DropMatte(k.dragged, k.dropRow, false, &why);
    EXPECT_EQ(why, "");
    if (*k.order == 0) {
      EXPECT_EQ(drop, nullptr);
      continue;
    }
    Post(std::move(drop));
    EXPECT_EQ(order(c), k.order);
    EXPECT_EQ(c.GetMatte(SInt32(std::string(k.order).find('1'))).GetCombineMode(),
              ChannelMatteNode::kIntersect);
    Undo();
    EXPECT_EQ(order(c), "012");
  }
  // Onto A's open Mattes group, which has a matte: the first place there.
  Post(MakeAddTrackMatteAction(&graph, Row("A").GetLayerID()));
  Row("A").Expand();
  const SInt32 group = Row("A").FindGroup(CMattesGroupItem::kKind)->GetRow();
  const SInt32 drop = table->GetMatteDropRow(RowV(group, 3));
  EXPECT_EQ(drop, group);
  Post(table->DropMatte(m2, drop, false, nullptr));
  EXPECT_EQ(order(c), "01");
  ASSERT_EQ(a.GetMatteCount(), 2);
  EXPECT_EQ(a.GetMatte(0).GetObjectID(), m2);
  EXPECT_EQ(a.GetMatteSource(0), &Row("B").GetLayer());
  Undo();
  EXPECT_EQ(order(c), "012");
  EXPECT_EQ(a.GetMatteCount(), 1);
}

// A layer with rotosplines shows their matte's row first: its switch passes the clip uncut, its
// motion blur switch is the rotosplines'; each one undo step. The row comes and goes with the
// curves.
TEST_F(Timeline, TheRotosplineMatteRowSwitchesTheMatteAndItsMotionBlur) {
  CompLayer& layer = Row("C").GetLayer();
  Row("C").Expand();
  const std::vector<UInt8> whole = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  auto* curve = new CurveClass();
  curve->SetSplineType(kSplineBezier);
  for (auto [x, y] : {std::pair{2.0f, 2.0f}, {10.0f, 2.0f}, {10.0f, 8.0f}, {2.0f, 8.0f}})
    curve->AddPoint(0, x, y);
  curve->SetClosed(true);
  layer.GetRotoMatteNode().GetMultiCurves().AddCurve(curve);
  table->SyncLayerRows();
  EXPECT_EQ(Rows(),
            "C .Mattes ..Rotosplines .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
  const std::vector<UInt8> cut = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  ASSERT_NE(cut, whole);
  auto rotoRow = [&] { return static_cast<CRotoMatteItem*>(table->GetItemAt(3)); };
  ASSERT_EQ(rotoRow()->GetKind(), CRotoMatteItem::kKind);
  Post(rotoRow()->ToggleEnabled());
  EXPECT_FALSE(rotoRow()->IsMatteEnabled());
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, whole);
  Post(rotoRow()->ToggleMotionBlur());
  EXPECT_TRUE(layer.GetRotoMatteNode().GetMotionBlur());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Motion Blur Change");
  Undo();
  EXPECT_FALSE(rotoRow()->GetMotionBlur());
  Undo();
  EXPECT_TRUE(rotoRow()->IsMatteEnabled());
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, cut);
  // With a track matte too, the rotosplines stay first: they cut the clip before the effects.
  Post(MakeAddTrackMatteAction(&graph, Row("C").GetLayerID()));
  EXPECT_EQ(Rows(),
            "C .Mattes ..Rotosplines ..Track Matte .Effects .Properties ..Anchor Point ..Position "
            "..Scale ..Rotation ..Opacity B A");
  layer.GetRotoMatteNode().GetMultiCurves().RemoveCurve(curve);
  delete curve;
  table->SyncLayerRows();
  EXPECT_EQ(Rows(),
            "C .Mattes ..Track Matte .Effects .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
}

// A clip dragged from the bin becomes a new layer where the marker is, as layers drop.
TEST_F(Timeline, ADroppedClipBecomesALayerAtTheDropRowOneUndoStep) {
  PatternClip d{{1, 4}, 16, 12, Solid};
  d.name = "d";
  EXPECT_EQ(table->DropClip(d.GetClipID(), 0), nullptr);  // no finder
  static PatternClip* dropped = nullptr;
  dropped = &d;
  TimelineClipDrops finder{[](const ObjectID& id) -> ClipFrameSource* {
    return id == dropped->GetClipID() ? dropped : nullptr;
  }};
  lent.Lend(&finder);
  const struct {
    SInt16 v;
    const char* rows;
  } cases[] = {{-4, "d C B A"}, {20, "C d B A"}, {81, "C B A d"}, {300, "C B A d"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    Post(table->DropClip(d.GetClipID(), table->GetLayerDropRow(c.v)));
    ASSERT_EQ(graph.GetLayerCount(), 4);
    EXPECT_EQ(Rows(), c.rows);
    Undo();
    EXPECT_EQ(Rows(), "C B A");
  }
  EXPECT_EQ(table->DropClip(ObjectID{1, 9}, 0), nullptr);  // no such clip
  lent.Lend<TimelineClipDrops>(nullptr);
}

// "Opacity..." asks the installed dialog for the value at the current time, shown in percent
// between the slider's limits; a confirmed change is one undo step, a cancel or the same value
// none.
TEST_F(Timeline, OpacityDialogEditsTheValueAtTheCurrentTime) {
  CompLayer& layer = Row("B").GetLayer();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); }, dialogs);
  struct Asked {
    std::string name;
    Fixed minimum = -1, maximum = -1, value = -1;
    bool percent = false;
  } asked;
  bool confirm = false;
  Fixed answer = 0;
  dialogs.fixedValue =
      ([&](const std::string& name, Fixed minimum, Fixed maximum, Fixed& value, bool percent) {
        asked = {name, minimum, maximum, value, percent};
        value = answer;
        return confirm;
      });
  SContextMenu menu;
  LayerContext(layer, false, dialogs).AddItems(menu);
  EXPECT_TRUE(menu.items[7].submenu->items[4].enabled) << "Opacity... with a dialog";

  table->SetCurrentFrame(11);
  answer = 45875;                                     // 70 %
  EXPECT_TRUE(commander.ObeyCommand(27344, &layer));  // cancelled
  EXPECT_EQ(asked.name, "Opacity");
  EXPECT_EQ(asked.minimum, 0);
  EXPECT_EQ(asked.maximum, 65536);
  EXPECT_EQ(asked.value, 65536);
  EXPECT_TRUE(asked.percent);
  EXPECT_EQ(undo.CountActions(), 0);
  confirm = true;
  answer = 65536;  // confirmed as it was
  commander.ObeyCommand(27344, &layer);
  EXPECT_EQ(undo.CountActions(), 0);
  answer = 45875;
  commander.ObeyCommand(27344, &layer);
  EXPECT_EQ(undo.CountActions(), 1);
  const auto* now =
      dynamic_cast<const LongParameterValue*>(&Opacity("B").GetValueAt(graph.GetCurrentTime()));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->GetValue(), 45875);
  EXPECT_EQ(ParameterRow("B", "Opacity").GetValueText(), "70");
  Undo();
  EXPECT_EQ(ParameterRow("B", "Opacity").GetValueText(), "100");
  dialogs.fixedValue = nullptr;
}

// Lock, Frame Blend, Motion Blur and High Quality each take the negation of the layer's switch as
// one undo step, and the context menu's Layer Settings items carry the switches' check marks.
TEST_F(Timeline, TheLayerSwitchesTurnEachOneUndoStepAndCheckTheirItems) {
  CompLayer& layer = Row("B").GetLayer();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); }, dialogs);
  struct Switch {
    CommandT message;
    const char* description;
    std::function<bool(const CompLayer&)> on;
    bool initially;
    size_t item;  // in Layer Settings, 0 for none (Lock has no context item)
  };
  const Switch switches[] = {
      {27336, "Layer Lock State Change", [](const CompLayer& l) { return l.IsLocked(); }, false, 0},
      {27337, "Frame Blend Change", [](const CompLayer& l) { return l.IsFrameBlend(); }, false, 1},
      {27338, "Motion Blur Change",
       [](const CompLayer& l) { return l.GetGeometryNode().GetMotionBlur(); }, false, 2},
      {27339, "Quality Change", [](const CompLayer& l) { return l.IsHighQuality(); }, true, 3},
  };
  auto checked = [&](size_t item) {
    SContextMenu menu;
    LayerContext(layer, false, dialogs).AddItems(menu);
    const SContextMenu::Item& settings = *std::find_if(
        menu.items.begin(), menu.items.end(), [](auto& i) { return i.text == "Layer Settings"; });
    EXPECT_TRUE(settings.submenu->items[item - 1].enabled);
    return settings.submenu->items[item - 1].checked;
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.description);
    ASSERT_EQ(s.on(layer), s.initially);
    if (s.item) {
      EXPECT_EQ(checked(s.item), s.initially);
    }
    EXPECT_TRUE(commander.ObeyCommand(s.message, &layer));
    EXPECT_EQ(s.on(layer), !s.initially);
    if (s.item) {
      EXPECT_EQ(checked(s.item), !s.initially);
    }
    std::string description;
    undo.GetUndoDescription(description);
    EXPECT_EQ(description, s.description);
    EXPECT_FALSE(s.on(Row("A").GetLayer()) != s.initially) << "another layer changed";
  }
  EXPECT_EQ(undo.CountActions(), 4);
  for (size_t i = 0; i < 4; ++i) Undo();
  for (const Switch& s : switches) EXPECT_EQ(s.on(layer), s.initially) << s.description;
}

// Draft quality places the layer on the nearest source pixel: a layer half a pixel off the grid
// shows its own pixels unmixed, where high quality blends neighbours.
TEST_F(Timeline, DraftQualityPlacesTheNearestPixel) {
  PatternClip stripes{{2, 9}, 16, 12, [](SInt32, SInt32 x, SInt32, UInt8* px) {
                        px[0] = UInt8(x % 2 ? 200 : 40);
                        px[1] = px[2] = 100;
                        px[3] = 255;
                      }};
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&stripes));
  KeyframedParameter& position = layer.GetGeometryNode().GetPositionParameter();
  Point2D<float> p{8.5f, 6.0f};  // half a pixel right of the middle
  PointParameterFromPixels(position, p);
  position.SetValue(Point2DFloatParameterValue(p), graph.GetCurrentTime());
  const std::vector<UInt8> high = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  Post(MakeLayerQualityAction(&graph, layer.GetObjectID(), false));
  const std::vector<UInt8> draft = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  EXPECT_NE(high, draft);
  // Every drawn channel is one of the clip's own values: nothing is mixed.
  const CompFramePtr source = stripes.GetClipFrame(0);
  const std::set<UInt8> own(source->mPixels.begin(), source->mPixels.end());
  bool mixed = false;
  for (size_t y = 0; y < 12; ++y)
    for (size_t x = 2; x < 14; ++x) {  // inside the layer's edges
      const size_t i = (y * 16 + x) * 4;
      EXPECT_TRUE(own.count(draft[i])) << x << ", " << y << ": " << int(draft[i]);
      mixed = mixed || !own.count(high[i]);
    }
  EXPECT_TRUE(mixed) << "high quality blends the stripes";
  Undo();
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, high);
}

// The point, scale and angle dialogs get the value at the current time with the frames they
// convert units by; a changed answer is one undo step there, a cancelled or unchanged one none.
TEST_F(Timeline, TransformDialogsEditTheValueAtTheCurrentTime) {
  CompLayer& layer = Row("B").GetLayer();
  LayerMessageCommander commander(
      graph, [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); }, dialogs);
  bool confirm = true;
  Point2D<float> pointAnswer{}, asked{};
  DialogFrames frames;
  const Parameter* edited = nullptr;
  dialogs.pointValue = ([&](const Parameter& p, const DialogFrames& f, Point2D<float>& value) {
    edited = &p;
    frames = f;
    asked = value;
    value = pointAnswer;
    return confirm;
  });
  Point2D<float> scaleMin{}, scaleMax{};
  dialogs.scaleValue = ([&](Parameter& p, const DialogFrames& f, Point2D<float> minimum,
                            Point2D<float> maximum, Point2D<float>& value) {
    edited = &p;
    frames = f;
    scaleMin = minimum;
    scaleMax = maximum;
    asked = value;
    value = pointAnswer;
    return confirm;
  });
  std::string angleName;
  Fixed angleAsked = -1, angleAnswer = 0;
  dialogs.angleValue = ([&](const std::string& name, Fixed& value) {
    angleName = name;
    angleAsked = value;
    value = angleAnswer;
    return confirm;
  });
  dialogs.fixedValue = ([](const std::string&, Fixed, Fixed, Fixed&, bool) { return false; });
  SContextMenu menu;
  LayerContext(layer, false, dialogs).AddItems(menu);
  for (const SContextMenu::Item& item : menu.items[7].submenu->items)
    EXPECT_TRUE(item.enabled) << item.text << " with its dialog";
  dialogs.fixedValue = nullptr;

  GeometryNode& geometry = layer.GetGeometryNode();
  auto point = [&](KeyframedParameter& p) {
    const auto& v =
        static_cast<const Point2DFloatParameterValue&>(p.GetValueAt(graph.GetCurrentTime()));
    return std::pair<float, float>(v.x, v.y);
  };
  table->SetCurrentFrame(11);
  // Position: percent of the composition (16 x 12); the layer's clip, 16 x 12, lies at 0, 0.
  pointAnswer = {25.0f, 75.0f};
  EXPECT_TRUE(commander.ObeyCommand(27341, &layer));
  EXPECT_EQ(edited, &geometry.GetPositionParameter());
  EXPECT_EQ(asked.x, 50.0f);
  EXPECT_EQ(asked.y, 50.0f);
  EXPECT_EQ(frames.comp.Width(), 16);
  EXPECT_EQ(frames.comp.Height(), 12);
  EXPECT_EQ(frames.source.Width(), 16);
  EXPECT_EQ(frames.source.Height(), 12);
  EXPECT_EQ(frames.sourceOrigin.x, 0.0f);
  EXPECT_EQ(frames.sourceOrigin.y, 0.0f);
  EXPECT_EQ(point(geometry.GetPositionParameter()), std::make_pair(25.0f, 75.0f));
  EXPECT_EQ(undo.CountActions(), 1);
  // Anchor point: the source's corner now lies at (4, 9) - (8, 6).
  pointAnswer = {10.0f, 20.0f};
  EXPECT_TRUE(commander.ObeyCommand(27340, &layer));
  EXPECT_EQ(edited, &geometry.GetAnchorParameter());
  EXPECT_EQ(frames.sourceOrigin.x, -4.0f);
  EXPECT_EQ(frames.sourceOrigin.y, 3.0f);
  EXPECT_EQ(point(geometry.GetAnchorParameter()), std::make_pair(10.0f, 20.0f));
  // Scale: the limits of its attributes.
  pointAnswer = {2.0f, 0.5f};
  EXPECT_TRUE(commander.ObeyCommand(27342, &layer));
  EXPECT_EQ(edited, &geometry.GetScaleParameter());
  EXPECT_EQ(asked.x, 1.0f);
  EXPECT_LT(scaleMin.x, 0.01f);
  EXPECT_GT(scaleMax.x, 2.0f);
  EXPECT_EQ(point(geometry.GetScaleParameter()), std::make_pair(2.0f, 0.5f));
  // Rotation: its name and the raw 16.16 value.
  angleAnswer = 90 << 16;
  EXPECT_TRUE(commander.ObeyCommand(27343, &layer));
  EXPECT_EQ(angleName, "Rotation");
  EXPECT_EQ(angleAsked, 0);
  EXPECT_EQ(static_cast<const LongParameterValue&>(
                geometry.GetRotationParameter().GetValueAt(graph.GetCurrentTime()))
                .GetValue(),
            90 << 16);
  EXPECT_EQ(undo.CountActions(), 4);
  // Confirmed unchanged, and cancelled with a change: no step.
  EXPECT_TRUE(commander.ObeyCommand(27343, &layer));
  pointAnswer = {2.0f, 0.5f};
  EXPECT_TRUE(commander.ObeyCommand(27342, &layer));
  confirm = false;
  pointAnswer = {1.0f, 1.0f};
  EXPECT_TRUE(commander.ObeyCommand(27341, &layer));
  EXPECT_EQ(undo.CountActions(), 4);
  EXPECT_EQ(point(geometry.GetPositionParameter()), std::make_pair(25.0f, 75.0f));
  for (int i = 0; i < 4; ++i) Undo();
  EXPECT_EQ(point(geometry.GetPositionParameter()), std::make_pair(50.0f, 50.0f));
  EXPECT_EQ(point(geometry.GetAnchorParameter()), std::make_pair(50.0f, 50.0f));
  EXPECT_EQ(point(geometry.GetScaleParameter()), std::make_pair(1.0f, 1.0f));
  dialogs.pointValue = nullptr;
  dialogs.scaleValue = nullptr;
  dialogs.angleValue = nullptr;
  SContextMenu without;
  LayerContext(layer, false, dialogs).AddItems(without);
  for (const SContextMenu::Item& item : without.items[7].submenu->items)
    EXPECT_FALSE(item.enabled) << item.text << " without its dialog";
}

// Duplicate copies the selected layers right above the first of them, in their order, with ids of
// their own, and selects the copies; undo takes them out, redo puts the same copies back.
TEST_F(Timeline, DuplicateCopiesTheSelectedLayersAboveTheFirst) {
  CompLayer& a = Row("A").GetLayer();
  CompLayer& c = Row("C").GetLayer();
  a.SetSelected(true);
  c.SetSelected(true);
  c.SetLocked(true);
  c.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
  KeyframedParameter& position = c.GetGeometryNode().GetPositionParameter();
  Key(position, 5, false);
  Key(position, 20, false);
  EXPECT_FALSE(DuplicatesEffects(graph.GetSelectedLayers()));
  const std::vector<UInt8> before = graph.GetFrame(graph.GetCurrentTime())->mPixels;
  Post(MakeDuplicateAction(graph, graph.GetSelectedLayers()));
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Duplicate Layer(s)");
  auto names = [&] {
    std::string out;
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      out += graph.GetLayer(i).GetName() + (graph.GetLayer(i).IsSelected() ? "*" : "");
    return out;
  };
  EXPECT_EQ(names(), "AA*C*BC");
  // The timeline's rows select the copies too.
  EXPECT_EQ(table->GetSelectedLayers(),
            (std::vector<CompLayer*>{&graph.GetLayer(1), &graph.GetLayer(2)}));
  const CompLayer& copy = graph.GetLayer(2);
  EXPECT_NE(copy.GetObjectID(), c.GetObjectID());
  EXPECT_NE(graph.GetLayer(1).GetObjectID(), a.GetObjectID());
  EXPECT_TRUE(copy.IsLocked());
  EXPECT_EQ(copy.GetCombineNode().GetTransferMode(), kCompositeOpMultiply);
  EXPECT_EQ(KeyFrames(copy.GetGeometryNode().GetPositionParameter()), KeyFrames(position));
  const ObjectID copied = copy.GetObjectID();
  Undo();
  EXPECT_EQ(names(), "A*BC*");
  EXPECT_EQ(table->GetSelectedLayers(), (std::vector<CompLayer*>{&a, &c}));
  EXPECT_EQ(graph.GetFrame(graph.GetCurrentTime())->mPixels, before);
  undo.Redo();
  EXPECT_EQ(names(), "AA*C*BC");
  EXPECT_EQ(graph.GetLayer(2).GetObjectID(), copied);
  EXPECT_EQ(MakeDuplicateAction(graph, {}), nullptr);
}

// A composition has one paint layer: activating another takes the role from it, undo gives it
// back.
TEST_F(Timeline, ThePaintLayerIsOneAndUndoGivesItBack) {
  CompLayer& a = Row("A").GetLayer();
  CompLayer& b = Row("B").GetLayer();
  EXPECT_EQ(graph.GetPaintLayer(), nullptr);
  Post(MakePaintLayerAction(&graph, a.GetObjectID(), true));
  EXPECT_EQ(graph.GetPaintLayer(), &a);
  Post(MakePaintLayerAction(&graph, b.GetObjectID(), true));
  EXPECT_EQ(graph.GetPaintLayer(), &b);
  EXPECT_FALSE(a.IsPaintLayer());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Layer Paint State Change");
  Undo();
  EXPECT_EQ(graph.GetPaintLayer(), &a);
  EXPECT_FALSE(b.IsPaintLayer());
  Undo();
  EXPECT_EQ(graph.GetPaintLayer(), nullptr);
}

// The layer row's switches sit where the row's layout puts them (row indent 4, outline 350):
// the eye and the paint switch after the triangle, the three render switches before the popup.
TEST(LayerRow, SwitchesLieWhereTheRowPutsThem) {
  const struct {
    CLayerItem::Switch which;
    SInt16 left;
  } cases[] = {{CLayerItem::kVisibilitySwitch, 23},
               {CLayerItem::kPaintSwitch, 44},
               {CLayerItem::kFrameBlendSwitch, 205},
               {CLayerItem::kMotionBlurSwitch, 225},
               {CLayerItem::kQualitySwitch, 245}};
  for (const auto& c : cases) {
    EXPECT_EQ(CLayerItem::GetSwitchLeft(c.which, 4, 350), c.left) << c.which;
    EXPECT_EQ(CLayerItem::SwitchAt(c.left, 4, 350), c.which) << c.which;
    EXPECT_EQ(CLayerItem::SwitchAt(SInt16(c.left + 14), 4, 350), c.which) << c.which;
  }
  // Between the switches, on the thumbnail, the name and the popup: none.
  for (SInt16 h : {SInt16(4), SInt16(22), SInt16(38), SInt16(39), SInt16(65), SInt16(150),
                   SInt16(260), SInt16(300)})
    EXPECT_EQ(CLayerItem::SwitchAt(h, 4, 350), CLayerItem::kSwitchCount) << h;
  // The name runs from after the thumbnail to the frame blend switch.
  EXPECT_LE(CLayerItem::kThumbnailInset + CLayerItem::kThumbnailWidth, CLayerItem::kNameInset);
  EXPECT_GE(CLayerItem::kThumbnailInset, 40 + CLayerItem::kSwitchSize);
}

// A switch click posts the opposite of the layer's own state, not of what the switch shows;
// with Alt the all-layers form with that value, whatever the other layers have. The switch
// shows the change once the rows follow the composition, and undo turns it back.
TEST_F(Timeline, LayerSwitchClicksPostTheLayersOpposite) {
  CLayerItem& a = Row("A");
  CLayerItem& b = Row("B");
  const struct {
    CLayerItem::Switch which;
    LayerSwitch layerSwitch;
  } cases[] = {{CLayerItem::kVisibilitySwitch, LayerSwitch::kVisibility},
               {CLayerItem::kFrameBlendSwitch, LayerSwitch::kFrameBlend},
               {CLayerItem::kMotionBlurSwitch, LayerSwitch::kMotionBlur},
               {CLayerItem::kQualitySwitch, LayerSwitch::kQuality}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.which));
    const bool was = GetLayerSwitch(a.GetLayer(), c.layerSwitch);
    EXPECT_EQ(a.IsSwitchOn(c.which), was);
    std::unique_ptr<UndoAction> one = a.ClickSwitch(c.which, false);
    auto* single = dynamic_cast<LayerSwitchAction*>(one.get());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetSwitch(), c.layerSwitch);
    EXPECT_EQ(single->GetLayerID(), a.GetLayerID());
    EXPECT_EQ(single->GetValue(), !was);
    Post(std::move(one));
    EXPECT_EQ(GetLayerSwitch(a.GetLayer(), c.layerSwitch), !was);
    EXPECT_EQ(a.IsSwitchOn(c.which), !was);
    EXPECT_EQ(GetLayerSwitch(b.GetLayer(), c.layerSwitch), was);

    // Alt on B, whose state is still the old one: every layer takes B's opposite, A included.
    std::unique_ptr<UndoAction> all = b.ClickSwitch(c.which, true);
    auto* every = dynamic_cast<AllLayersSwitchAction*>(all.get());
    ASSERT_NE(every, nullptr);
    EXPECT_EQ(every->GetValue(), !was);
    Post(std::move(all));
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      EXPECT_EQ(GetLayerSwitch(graph.GetLayer(i), c.layerSwitch), !was) << i;
    EXPECT_TRUE(Row("C").IsSwitchOn(c.which) != was);
    Undo();
    EXPECT_EQ(b.IsSwitchOn(c.which), was);
    EXPECT_EQ(a.IsSwitchOn(c.which), !was);
    Undo();
    EXPECT_EQ(a.IsSwitchOn(c.which), was);
  }
  EXPECT_FALSE(a.UpdateFromModel());  // nothing left to follow
}

TEST_F(Timeline, ThePaintSwitchTakesAndGivesTheRole) {
  CLayerItem& a = Row("A");
  CLayerItem& b = Row("B");
  graph.SetPaintLayer(&a.GetLayer());
  table->SyncLayerRows();
  EXPECT_TRUE(a.IsSwitchOn(CLayerItem::kPaintSwitch));
  const struct {
    CLayerItem* row;
    bool alt;
    bool value;
  } cases[] = {{&a, false, false}, {&b, false, true}, {&b, true, true}};  // Alt: no other form
  for (const auto& c : cases) {
    std::unique_ptr<UndoAction> action = c.row->ClickSwitch(CLayerItem::kPaintSwitch, c.alt);
    auto* paint = dynamic_cast<LayerSetPaintLayerAction*>(action.get());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->GetLayerID(), c.row->GetLayerID());
    EXPECT_EQ(paint->GetValue(), c.value);
  }
  Post(b.ClickSwitch(CLayerItem::kPaintSwitch, false));
  EXPECT_FALSE(a.IsSwitchOn(CLayerItem::kPaintSwitch));
  EXPECT_TRUE(b.IsSwitchOn(CLayerItem::kPaintSwitch));
  Undo();
  EXPECT_TRUE(a.IsSwitchOn(CLayerItem::kPaintSwitch));
  EXPECT_FALSE(b.IsSwitchOn(CLayerItem::kPaintSwitch));
}

// One press dragged over the eyes: each layer the drag reaches turns over once, from its own
// state, each its own undo step; back over an eye already turned, nothing more.
TEST_F(Timeline, ADragOverEyesTurnsEachLayerOverOnce) {
  Post(Row("B").ClickSwitch(CLayerItem::kVisibilitySwitch, false));  // B hidden, A and C shown
  ASSERT_FALSE(Row("B").GetLayer().IsEnabled());
  CEyeDrag drag;
  Post(drag.Reach(&Row("A")));
  Post(drag.Reach(&Row("B")));
  Post(drag.Reach(&Row("C")));
  EXPECT_EQ(drag.Reach(&Row("B")), nullptr);
  EXPECT_EQ(drag.Reach(&Row("A")), nullptr);
  EXPECT_EQ(drag.Reach(nullptr), nullptr);
  const struct {
    const char* layer;
    bool shown;
  } after[] = {{"A", false}, {"B", true}, {"C", false}};
  for (const auto& c : after) {
    EXPECT_EQ(Row(c.layer).GetLayer().IsEnabled(), c.shown) << c.layer;
    EXPECT_EQ(Row(c.layer).IsSwitchOn(CLayerItem::kVisibilitySwitch), c.shown) << c.layer;
  }
  Undo();
  EXPECT_TRUE(Row("C").GetLayer().IsEnabled());
  EXPECT_TRUE(Row("B").GetLayer().IsEnabled());
  Undo();
  EXPECT_FALSE(Row("B").GetLayer().IsEnabled());
  EXPECT_FALSE(Row("A").GetLayer().IsEnabled());
  Undo();
  EXPECT_TRUE(Row("A").GetLayer().IsEnabled());
}

// While the composition's override stands for every layer, a layer's render switch greys but
// still shows the layer's own flag.
TEST_F(Timeline, TheCompositionsOverridesGreyTheRenderSwitches) {
  CLayerItem& a = Row("A");
  Post(a.ClickSwitch(CLayerItem::kMotionBlurSwitch, false));
  const struct {
    NodeGraph::RenderSwitch override;
    CLayerItem::Switch which;
  } cases[] = {{NodeGraph::kMotionBlurOverride, CLayerItem::kMotionBlurSwitch},
               {NodeGraph::kQualityOverride, CLayerItem::kQualitySwitch},
               {NodeGraph::kFrameBlendOverride, CLayerItem::kFrameBlendSwitch}};
  for (const auto& c : cases) {
    const bool shown = a.IsSwitchOn(c.which);
    Post(MakeRenderSwitchAction(&graph, c.override, true));
    for (SInt32 s = 0; s < CLayerItem::kSwitchCount; ++s)
      EXPECT_EQ(a.IsSwitchEnabled(CLayerItem::Switch(s)), s != c.which) << s;
    EXPECT_EQ(a.IsSwitchOn(c.which), shown);
    Undo();
    EXPECT_TRUE(a.IsSwitchEnabled(c.which));
  }
  EXPECT_TRUE(a.IsSwitchOn(CLayerItem::kMotionBlurSwitch));
}

// A double click opens the layer's clip through the installed opener; without one, nothing.
TEST_F(Timeline, ADoubleClickOpensTheLayersClip) {
  CLayerItem& b = Row("B");
  EXPECT_FALSE(b.DoubleClick());
  std::vector<const CompLayer*> opened;
  dialogs.openLayerClip = ([&](NodeGraph& g, CompLayer& layer) {
    EXPECT_EQ(&g, &graph);
    opened.push_back(&layer);
  });
  EXPECT_TRUE(b.DoubleClick());
  dialogs.openLayerClip = nullptr;
  EXPECT_EQ(opened, (std::vector<const CompLayer*>{&b.GetLayer()}));
}

// An effect of every kind of parameter the timeline shows, and one it shows no row for; while its
// box is on it paints the frame in its colour.
struct ShadeEffect : LayerEffectNode {
  explicit ShadeEffect(const ObjectID& id) : LayerEffectNode('efND', false) {
    SetObjectID(id);
    AddInputs(1);
    AddOutput(0);
    auto* popup = new PopupUIAttributes("Channels", 1, std::vector<std::string>{"RGB", "Alpha"});
    auto* box = new CheckboxUIAttributes("Paint", true, "Paint");
    for (auto* attributes : std::initializer_list<ParameterUIAttributes*>{
             new FixedSliderUIAttributes("Amount", 0, 100 << 16, 0, 100 << 16, 0),
             new IntegerSliderUIAttributes("Count", -10, 90, 3),
             new AngleControlUIAttributes("Turn", 0), popup, box,
             new PointUIAttributes("Centre", 50, 50, false),
             new ColorUIAttributes("Colour", RGBColor{0xFFFF, 0, 0}),
             new CustomUIAttributes(Custom())}) {
      auto p = std::make_unique<KeyframedParameter>();
      p->SetUIAttributes(attributes);
      std::unique_ptr<ParameterValue> first = attributes->MakeDefaultValue();
      AddParameter(std::move(p), std::move(first));
    }
  }
  static PF_ParamDef Custom() {
    PF_ParamDef def{};
    def.param_type = PF_Param_ARBITRARY_DATA;
    std::strcpy(def.name, "Curve");
    return def;
  }
  const std::string& GetKindName() const override { return mKind; }
  bool HasOptionsDialog() const override { return options; }
  void ShowAbout() override { ++abouts; }
  bool RunOptionsDialog() override { return options && ++dialogs > 0; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    CompFramePtr frame = GetInputCopy(0, t, c);
    const auto& paint = static_cast<const BoolParameterValue&>(GetParameter(4).GetValueAt(t));
    const auto& colour = static_cast<const RGBColorParameterValue&>(GetParameter(6).GetValueAt(t));
    if (frame && paint.GetValue())
      for (size_t i = 0; i < frame->mPixels.size(); i += 4) {
        frame->mPixels[i] = UInt8(colour.blue >> 8);
        frame->mPixels[i + 1] = UInt8(colour.green >> 8);
        frame->mPixels[i + 2] = UInt8(colour.red >> 8);
      }
    return frame;
  }
  bool HasSequenceData() const override { return hasData; }
  bool CopySequenceData(std::vector<UInt8>& out) override {
    out = data;
    return hasData;
  }
  void TakeSequenceData(const std::vector<UInt8>& taken) override {
    data = taken;
    hasData = true;
  }
  std::string mKind = "Shade";
  bool options = false;
  int abouts = 0, dialogs = 0;
  bool hasData = false;
  std::vector<UInt8> data;
};

// Makes the Shade effect again where a stream or a paste names it.
struct ShadeMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    return kind == "Shade" ? std::make_unique<ShadeEffect>(id) : nullptr;
  }
};

// A layer opens into its Mattes, Effects and Properties groups. A group closed by its triangle
// stays closed when the layer row is rebuilt; one that went with its layer row opens again. A
// closed group follows nothing of the layer until it opens.
TEST_F(Timeline, GroupRowsKeepTheirStateAndFollowTheLayerWhileOpen) {
  CLayerItem& c = Row("C");
  c.Expand();
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity "
            "B A");
  static_cast<CGroupItem*>(c.FindGroup(CPropertiesGroupItem::kKind))->CollapseByUser();
  static_cast<CGroupItem*>(c.FindGroup(CMattesGroupItem::kKind))->CollapseByUser();
  EXPECT_EQ(Rows(), "C .Mattes .Effects .Properties B A");
  Post(MakeAddTrackMatteAction(&graph, c.GetLayerID()));  // the Mattes group is closed
  Post(std::make_unique<AddEffectAction>(&graph, c.GetLayerID(),
                                         std::make_unique<ShadeEffect>(ObjectID{7, 1})));
  EXPECT_EQ(Rows(), "C .Mattes .Effects ..Shade .Properties B A");
  // The layer moved to the bottom: its row is made again, its groups as they were.
  Post(std::make_unique<MoveLayerAction>(&graph, c.GetLayerID(), 0));
  EXPECT_EQ(Rows(), "B A C .Mattes .Effects ..Shade .Properties");
  Row("C").Collapse();
  Row("C").Expand();
  EXPECT_EQ(Rows(), "B A C .Mattes .Effects ..Shade .Properties");
  Row("C").FindGroup(CMattesGroupItem::kKind)->Expand();
  EXPECT_EQ(Rows(), "B A C .Mattes ..Track Matte .Effects ..Shade .Properties");
  Undo();  // the move
  Undo();  // the effect: its row goes from the open group
  EXPECT_EQ(Rows(), "C .Mattes ..Track Matte .Effects .Properties B A");
}

class TimelineEffect : public Timeline {
 protected:
  void SetUp() override {
    Timeline::SetUp();
    Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                           std::make_unique<ShadeEffect>(ObjectID{7, 1})));
    Row("C").Expand();
  }
  CEffectItem& EffectRow(const char* layer = "C") {
    for (CRowItem* child : Row(layer).FindGroup(CEffectGroupItem::kKind)->GetChildren())
      if (child->GetKind() == CEffectItem::kKind) return *static_cast<CEffectItem*>(child);
    throw std::runtime_error("no effect row");
  }
  CParameterItem& EffectParameter(const char* name) {
    CEffectItem& effect = EffectRow();
    if (!effect.IsExpanded()) effect.Expand();
    for (CRowItem* child : effect.GetChildren()) {
      auto* item = static_cast<CParameterItem*>(child);
      if (item->GetName() == name) return *item;
    }
    throw std::runtime_error(name);
  }
  std::vector<UInt8> Frame() { return graph.GetFrame(graph.GetCurrentTime())->mPixels; }
};

// Every parameter row's drag handle: the transform properties' own icons, the target for each
// effect parameter; a 13-pixel square 4 past the indent, centred in the row above its separator.
TEST_F(TimelineEffect, ParameterRowsShowTheirDragHandles) {
  EffectRow().Expand();
  Row("C").FindGroup(CPropertiesGroupItem::kKind)->Expand();
  const std::map<std::string, SInt16> own = {{"Anchor Point", kAnchorPointIcon},
                                             {"Position", kPositionIcon},
                                             {"Scale", kScaleIcon},
                                             {"Rotation", kRotationIcon},
                                             {"Opacity", kOpacityIcon}};
  int transforms = 0, effects = 0;
  for (SInt32 row = 1; row <= table->CountRows(); ++row) {
    auto* item = static_cast<CLayerTimelineItem*>(table->GetItemAt(row));
    if (item->GetKind() != CParameterItem::kKind) continue;
    const SInt16 icon = static_cast<CParameterItem*>(item)->GetIconID();
    if (item->GetParent()->GetKind() == CEffectItem::kKind) {
      EXPECT_EQ(icon, kParameterTargetIcon) << item->GetName();
      ++effects;
    } else {
      ASSERT_EQ(own.count(item->GetName()), 1u) << item->GetName();
      EXPECT_EQ(icon, own.at(item->GetName())) << item->GetName();
      ++transforms;
    }
  }
  EXPECT_EQ(transforms, 5);
  EXPECT_EQ(effects, 7);

  const struct {
    SInt16 indent, top, height;
    Rect handle;
  } places[] = {{24, 40, 19, {42, 28, 55, 41}},     // 5 spare pixels: 2 above, 3 below
                {44, 100, 18, {102, 48, 115, 61}},  // 4 spare: 2 either side
                {4, 0, 14, {0, 8, 13, 21}}};        // none to spare
  for (const auto& p : places) {
    const Rect r = DragHandleRect(p.indent, p.top, p.height);
    EXPECT_EQ(std::make_tuple(r.top, r.left, r.bottom, r.right),
              std::make_tuple(p.handle.top, p.handle.left, p.handle.bottom, p.handle.right))
        << "indent " << p.indent << " top " << p.top << " height " << p.height;
  }
}

TEST_F(TimelineEffect, EffectRowsFollowTheLayersEffectsAndShowTheirParameters) {
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects ..Shade .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity B A");
  EffectRow().Expand();  // the data parameter has no row
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects ..Shade ...Amount ...Count ...Turn ...Channels ...Paint ...Centre "
            "...Colour .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  // A second effect comes in below the first, which stays open; undo takes it out again.
  Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                         std::make_unique<ShadeEffect>(ObjectID{7, 2})));
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects ..Shade ...Amount ...Count ...Turn ...Channels ...Paint ...Centre "
      "...Colour ..Shade .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  Undo();
  Undo();  // the first effect goes too
  EXPECT_EQ(
      Rows(),
      "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  undo.Redo();  // back, open as it was
  table->SyncLayerRows();
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects ..Shade ...Amount ...Count ...Turn ...Channels ...Paint ...Centre "
            "...Colour .Properties ..Anchor Point ..Position ..Scale ..Rotation ..Opacity B A");
  EffectRow().CollapseByUser();
  EXPECT_EQ(EffectParameter("Amount").GetValueText(), "0.0");
  EXPECT_EQ(EffectParameter("Count").GetValueText(), "3");
  EXPECT_EQ(EffectParameter("Turn").GetValueText(), "0x 0.0");
  EXPECT_EQ(EffectParameter("Channels").GetValueText(), "RGB");
  EXPECT_EQ(EffectParameter("Paint").GetCheckboxLabel(), "Paint");
  EXPECT_TRUE(EffectParameter("Paint").GetCheckboxValue());
  EXPECT_EQ(EffectParameter("Colour").GetColor().red, 0xFFFF);
  // Undone from the menu and its redo dropped by another effect's step before the table looks:
  // the first effect is gone for good, and its rows go without touching it.
  EffectRow().Expand();
  undo.Undo();
  undo.PushAction(new AddEffectAction(&graph, Row("C").GetLayerID(),
                                      std::make_unique<ShadeEffect>(ObjectID{7, 3})));
  table->SyncLayerRows();
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects ..Shade .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity B A");
  EXPECT_EQ(EffectRow().GetEffectID(), (ObjectID{7, 3}));
}

// An applied effect is its layer's only selected one, and its row shows it; undone and done
// again, it comes back selected; a row selected in the table takes the selection over.
TEST_F(TimelineEffect, AnAppliedEffectIsTheLayersOnlySelectedOneAndItsRowShowsIt) {
  auto effects = [&] {
    std::string out;
    for (CRowItem* child : Row("C").FindGroup(CEffectGroupItem::kKind)->GetChildren())
      if (child->GetKind() == CEffectItem::kKind) {
        auto* row = static_cast<CEffectItem*>(child);
        out += row->GetEffect().IsSelected() ? "E" : "e";
        out += row->IsSelected() ? "R " : "r ";
      }
    return out;
  };
  EXPECT_EQ(effects(), "ER ");
  Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                         std::make_unique<ShadeEffect>(ObjectID{7, 2})));
  EXPECT_EQ(effects(), "er ER ");
  Undo();  // takes the new effect out; the first stays deselected
  EXPECT_EQ(effects(), "er ");
  undo.Redo();
  table->SyncLayerRows();
  EXPECT_EQ(effects(), "er ER ");
  table->SelectOnlyItem(&EffectRow());
  EffectRow().Select();
  EXPECT_EQ(effects(), "ER er ");
  // Selected elsewhere (a press in the effect controls): the rows follow at the next look.
  auto& first = static_cast<LayerEffectNode&>(Row("C").GetLayer().GetEffect(0));
  auto& second = static_cast<LayerEffectNode&>(Row("C").GetLayer().GetEffect(1));
  first.SetSelected(false);
  second.SetSelected(true);
  table->SyncLayerRows();
  EXPECT_EQ(effects(), "er ER ");
}

TEST_F(TimelineEffect, TheSwitchTurnsTheEffectOffAndOnOneUndoStepEach) {
  const std::vector<UInt8> painted = Frame();
  CEffectItem& effect = EffectRow();
  ASSERT_TRUE(effect.IsEffectEnabled());
  std::unique_ptr<UndoAction> off = effect.ToggleEnabled();
  std::string description;
  off->GetDescription(description);
  EXPECT_EQ(description, "Enable Change");
  Post(std::move(off));
  EXPECT_FALSE(EffectRow().IsEffectEnabled());
  EXPECT_FALSE(EffectParameter("Colour").IsActive());  // greyed, no clicks
  EXPECT_TRUE(ParameterRow("C", "Opacity").IsActive());
  const std::vector<UInt8> plain = Frame();
  EXPECT_NE(plain, painted);
  Post(EffectRow().ToggleEnabled());
  EXPECT_EQ(Frame(), painted);
  EXPECT_TRUE(EffectParameter("Colour").IsActive());
  Undo();
  EXPECT_EQ(Frame(), plain);
  Undo();
  EXPECT_EQ(Frame(), painted);
}

// The buttons at the outline's right end, right to left: options (only for an effect with a
// dialog), about, reset. Reset is one undo step, even when nothing differs from the defaults.
TEST_F(TimelineEffect, TheButtonsResetShowAboutAndRunTheOptionsDialog) {
  CEffectItem& row = EffectRow();
  auto& shade = static_cast<ShadeEffect&>(row.GetEffect());
  const struct {
    bool options;
    SInt16 reset, about, optionsLeft;
  } layouts[] = {{false, 316, 333, -1}, {true, 299, 316, 333}};
  for (const auto& l : layouts) {
    shade.options = l.options;
    EXPECT_EQ(row.GetButtonLeft(CEffectItem::kResetButton, 350), l.reset) << l.options;
    EXPECT_EQ(row.GetButtonLeft(CEffectItem::kAboutButton, 350), l.about) << l.options;
    EXPECT_EQ(row.GetButtonLeft(CEffectItem::kOptionsButton, 350), l.optionsLeft) << l.options;
  }
  row.ShowAbout();
  EXPECT_EQ(shade.abouts, 1);
  EXPECT_TRUE(row.RunOptionsDialog());
  shade.options = false;
  EXPECT_FALSE(row.RunOptionsDialog());
  EXPECT_EQ(shade.dialogs, 1);

  const std::vector<UInt8> painted = Frame();
  Post(EffectParameter("Count").CommitValueText("40"));
  Post(EffectParameter("Paint").ToggleCheckbox());
  const std::vector<UInt8> changed = Frame();
  ASSERT_NE(changed, painted);
  std::unique_ptr<UndoAction> reset = EffectRow().ResetParameters();
  ASSERT_TRUE(reset);
  Post(std::move(reset));
  EXPECT_EQ(EffectParameter("Count").GetValueText(), "3");
  EXPECT_TRUE(EffectParameter("Paint").GetCheckboxValue());
  EXPECT_EQ(Frame(), painted);
  EXPECT_EQ(undo.CountActions(), 4);    // the effect, the two edits, the reset
  Post(EffectRow().ResetParameters());  // at the defaults already: still a step
  EXPECT_EQ(undo.CountActions(), 5);
  Undo();
  Undo();
  EXPECT_EQ(EffectParameter("Count").GetValueText(), "40");
  EXPECT_EQ(Frame(), changed);
}

// An effect row dropped on a layer's row goes to the end of that layer's effects; on an effect's
// block before or after it by the half; nowhere on a layer's own parameter rows. One undo step.
// Parameter steps keep where the parameter was: after its effect went to another layer (here by
// a step of another stack, so this one's order does not put it back first), their undo and redo
// find the effect by its id where it is now.
TEST_F(TimelineEffect, ParameterStepsFindTheirEffectAfterItMovedToAnotherLayer) {
  Post(EffectParameter("Count").CommitValueText("40"));
  KeyframedParameter& amount = EffectParameter("Amount").GetParameter();
  auto keyed = std::make_unique<ParameterKeyframeAction>(amount);
  Key(amount, 10, false);
  Post(std::move(keyed));
  UndoStack elsewhere;
  elsewhere.PushAction(new MoveEffectAction(&graph, Row("C").GetLayerID(), ObjectID{7, 1},
                                            Row("B").GetLayerID(), -1));
  table->SyncLayerRows();
  ASSERT_EQ(Row("B").GetLayer().GetEffectCount(), 1);
  const CompNode& effect = Row("B").GetLayer().GetEffect(0);
  auto count = [&] {
    return static_cast<const LongParameterValue&>(effect.GetParameter(1).GetValueAt(Frames(0)))
        .GetValue();
  };
  Undo();
  EXPECT_TRUE(amount.GetKeyframes().empty());
  Undo();
  EXPECT_EQ(count(), 3);
  undo.Redo();
  EXPECT_EQ(count(), 40);
  undo.Redo();
  EXPECT_EQ(KeyFrames(amount), std::vector<SInt64>{10});
  elsewhere.Undo();  // the effect back in C, the steps still find it
  Undo();
  EXPECT_TRUE(amount.GetKeyframes().empty());
  Undo();
  EXPECT_EQ(count(), 3);
}

TEST_F(TimelineEffect, ADroppedEffectRowMovesTheEffectOneUndoStep) {
  Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                         std::make_unique<ShadeEffect>(ObjectID{7, 2})));
  auto effects = [&](const char* layer) {
    std::string out;
    const CompLayer& l = Row(layer).GetLayer();
    for (SInt32 i = 0; i < l.GetEffectCount(); ++i)
      out += std::to_string(l.GetEffect(i).GetObjectID().serial);
    return out;
  };
  // Rows: C, its five parameters, Shade 1 (row 7), Shade 2 (row 8), B, A.
  ASSERT_EQ(Rows(),
            "C .Mattes .Effects ..Shade ..Shade .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
  const struct {
    ObjectID dragged;
    SInt16 v;
    SInt32 dropRow;
    const char* c;  // C's effects after the drop; empty: nothing happens
    const char* b;
  } cases[] = {
      {{7, 1}, RowV(5, 12), 5, "21", ""},   // the lower half of Shade 2: after it
      {{7, 2}, RowV(4, 3), 3, "21", ""},    // the upper half of Shade 1: before it
      {{7, 2}, RowV(3, 3), 3, "21", ""},    // the Effects group: the first place
      {{7, 1}, RowV(4, 3), 3, "", ""},      // before itself: where it is
      {{7, 1}, RowV(4, 12), 4, "", ""},     // just after itself: where it is too
      {{7, 2}, RowV(12, 3), 12, "1", "2"},  // B's closed row: the end of B's effects
      {{7, 1}, RowV(9, 3), -1, "", ""},     // C's Scale row
      {{7, 1}, RowV(2, 3), -1, "", ""},     // C's Mattes group
      {{7, 1}, 3, -1, "", ""},              // C's row, open
      {{7, 1}, -3, -1, "", ""},             // above the rows
      {{7, 9}, RowV(12, 3), 12, "", ""},    // no effect has the id
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dragged.serial) + " at " + std::to_string(c.v));
    EXPECT_EQ(table->GetEffectDropRow(c.v), c.dropRow);
    std::unique_ptr<UndoAction> drop = table->DropEffect(c.dragged, c.dropRow);
    if (*c.c == 0) {
      EXPECT_EQ(drop, nullptr);
      continue;
    }
    Post(std::move(drop));
    EXPECT_EQ(effects("C"), c.c);
    EXPECT_EQ(effects("B"), c.b);
    Undo();
    EXPECT_EQ(effects("C"), "12");
    EXPECT_EQ(effects("B"), "");
  }
  // Onto C's own row, closed: the end of its effects.
  Row("C").Collapse();
  EXPECT_EQ(table->GetEffectDropRow(5), 1);
  Post(table->DropEffect(ObjectID{7, 1}, table->GetEffectDropRow(5)));
  EXPECT_EQ(effects("C"), "21");
  // The moved effect keeps its parameters' values and its row follows; the groups open again
  // as they were.
  Row("C").Expand();
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects ..Shade ..Shade .Properties ..Anchor Point ..Position ..Scale "
            "..Rotation ..Opacity B A");
  EXPECT_EQ(EffectRow().GetEffectID(), (ObjectID{7, 2}));
}

// With Alt the dropped effect row leaves its effect where it is and a copy goes to the drop
// place: a new effect of its kind with its values and keys, one undo step; redo puts the same
// copy back.
TEST_F(TimelineEffect, AnEffectRowDroppedWithAltCopiesTheEffect) {
  ShadeMaker maker;
  Post(EffectParameter("Count").CommitValueText("40"));
  KeyframedParameter& amount = EffectParameter("Amount").GetParameter();
  Key(amount, 10, false);
  // Rows: C, Mattes, Effects, Shade and its seven rows, Properties, five properties, B (18).
  const SInt32 onB = table->GetEffectDropRow(RowV(18, 3));
  ASSERT_EQ(onB, 18);
  // Without a maker the kind cannot be made: the copy fails before anything changes.
  std::unique_ptr<UndoAction> unmade = table->DropEffect(ObjectID{7, 1}, onB, true);
  ASSERT_TRUE(unmade);
  try {
    unmade->Redo();
    ADD_FAILURE() << "a copy was made without a maker";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("kind \"Shade\" cannot be made"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Row("B").GetLayer().GetEffectCount(), 0);
  graph.SetEffectMaker(&maker);
  Post(table->DropEffect(ObjectID{7, 1}, onB, true));
  const CompLayer& b = Row("B").GetLayer();
  ASSERT_EQ(b.GetEffectCount(), 1);
  ASSERT_EQ(Row("C").GetLayer().GetEffectCount(), 1);
  const CompNode& copy = b.GetEffect(0);
  EXPECT_NE(copy.GetObjectID(), (ObjectID{7, 1}));
  EXPECT_EQ(
      static_cast<const LongParameterValue&>(copy.GetParameter(1).GetValueAt(Frames(0))).GetValue(),
      40);
  EXPECT_EQ(KeyFrames(static_cast<const KeyframedParameter&>(copy.GetParameter(0))),
            KeyFrames(amount));
  const ObjectID copied = copy.GetObjectID();
  Undo();
  EXPECT_EQ(b.GetEffectCount(), 0);
  undo.Redo();
  ASSERT_EQ(b.GetEffectCount(), 1);
  EXPECT_EQ(b.GetEffect(0).GetObjectID(), copied);
}

// Which rows are open lives in the layers' and effects' tags: a table built for the layers read
// back from their saved form opens the same rows, and rows closed by their triangles stay closed.
TEST_F(TimelineEffect, OpenRowsAreSavedWithTheLayersAndEffects) {
  ShadeMaker maker;
  struct Clips : ClipResolver {
    ClipFrameSource* FindClip(const ObjectID& id) override {
      for (ClipFrameSource* c : known)
        if (c->GetClipID() == id) return c;
      return nullptr;
    }
    std::vector<ClipFrameSource*> known;
  } clips;
  clips.known = {&a, &b, &c};
  EffectRow().Expand();
  static_cast<CGroupItem*>(Row("C").FindGroup(CPropertiesGroupItem::kKind))->CollapseByUser();
  Row("B").Expand();
  static_cast<CGroupItem*>(Row("B").FindGroup(CMattesGroupItem::kKind))->CollapseByUser();
  Row("B").CollapseByUser();  // closed by the user, its groups' states kept
  Row("A").Expand();
  static_cast<CGroupItem*>(Row("A").FindGroup(CEffectGroupItem::kKind))->CollapseByUser();
  const std::string shown = Rows();
  EXPECT_EQ(shown,
            "C .Mattes .Effects ..Shade ...Amount ...Count ...Turn ...Channels ...Paint ...Centre "
            "...Colour .Properties B A .Mattes .Effects .Properties ..Anchor Point ..Position "
            "..Scale ..Rotation ..Opacity");
  SInt32 value = -1;
  EXPECT_TRUE(Row("B").GetLayer().GetUITags().GetTag('itmE', value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(Row("C").GetLayer().GetEffect(0).GetUITags().GetTag('itmE', value));
  EXPECT_EQ(value, 1);

  MemoryWriter writer(NewHandle(0), 1);
  writer.WriteObject(LayerList(graph));
  Handle saved = writer.DetachDataHandle();
  graph.SetEffectMaker(&maker);
  IdGraph reopened{ids};
  reopened.SetEffectMaker(&maker);
  reopened.SetObjectID(ObjectID{5, 6});
  reopened.SetCompRect({0, 0, 12, 16});
  {
    MemoryReader reader(saved, 1);
    LayerList list(reopened, &clips);
    reader.ReadObject(list);
  }
  table = new CLayerTimelineTable(Info(0, 0, kWidth, 160));
  table->SetCompGraph(&reopened);
  table->BuildLayerRows();
  EXPECT_EQ(Rows(), shown);
  // B opens with its groups as they were when it closed: Mattes closed, the others open.
  for (CRowItem* row : table->GetTopLevelItems())
    if (static_cast<CLayerItem*>(row)->GetName() == "B") row->Expand();
  EXPECT_NE(Rows().find("B .Mattes .Effects .Properties ..Anchor Point"), std::string::npos)
      << Rows();
}

// With a selected effect on one of the selected layers, Duplicate copies only that layer's
// selected effects, after the last of them, and says so.
TEST_F(TimelineEffect, DuplicateCopiesTheSelectedEffectsOfOneLayerOnly) {
  ShadeMaker maker;
  graph.SetEffectMaker(&maker);
  CompLayer& a = Row("A").GetLayer();
  CompLayer& c = Row("C").GetLayer();
  a.SetSelected(true);
  c.SetSelected(true);
  auto& effect = static_cast<LayerEffectNode&>(c.GetEffect(0));
  effect.SetSelected(false);  // the applied effect came selected
  EXPECT_FALSE(DuplicatesEffects({&a, &c}));
  effect.SetSelected(true);
  EXPECT_TRUE(DuplicatesEffects({&a, &c}));
  EXPECT_FALSE(DuplicatesEffects({&a}));
  Post(MakeDuplicateAction(graph, {&a, &c}));
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Duplicate Effect(s)");
  EXPECT_EQ(c.GetEffectCount(), 2);
  EXPECT_EQ(a.GetEffectCount(), 0);
  EXPECT_EQ(graph.GetLayerCount(), 3);
  EXPECT_NE(c.GetEffect(1).GetObjectID(), c.GetEffect(0).GetObjectID());
  Undo();
  EXPECT_EQ(c.GetEffectCount(), 1);
}

// Whole numbers as the field reads them, held within -10 to 90.
TEST_F(TimelineEffect, TypedWholeNumbersCommitClamped) {
  CParameterItem& row = EffectParameter("Count");
  const struct {
    const char* text;
    SInt32 value;
  } cases[] = {{"12abc", 12}, {"", -10}, {"abc", -10}, {"999", 90},
               {"-50", -10},  {" 7", 7}, {"4.9", 4},   {"99999999999999999999", 90},
               {"-0", 0}};
  for (const auto& c : cases) {
    row.GetParameter().SetValue(LongParameterValue(55), Frames(0));
    Post(row.CommitValueText(c.text));
    EXPECT_EQ(row.GetValueText(), std::to_string(c.value)) << '"' << c.text << '"';
  }
  EXPECT_EQ(row.CommitValueText("0"), nullptr);  // held already: no undo step
}

// Unlocked, the scale's y goes with up and down on its own; a whole number spreads its slider
// over at least 65 pixels; rows of choices, boxes and colours do not scrub.
TEST_F(TimelineEffect, ScrubbedPairsAndWholeNumbersFollowTheirOwnRules) {
  CParameterItem& scale = ParameterRow("A", "Scale");
  static_cast<FixedSliderLockedPairUIAttributes*>(scale.GetParameter().GetUIAttributes())
      ->SetLocked(false);
  ASSERT_TRUE(scale.BeginValueScrub(100, 50, 84));
  scale.ScrubValueTo(100, 60, false, false);
  EXPECT_EQ(scale.GetValueText(), "100.0, 219.0");
  scale.EndValueScrub();

  CParameterItem& count = EffectParameter("Count");  // -10 to 90, at 3
  const struct {
    SInt16 width;
    const char* shown;
  } widths[] = {{84, "8"}, {40, "10"}};  // 3 + 5.95; 3 + 7.69 (100 / 65 a step)
  for (const auto& w : widths) {
    ASSERT_TRUE(count.BeginValueScrub(100, 50, w.width));
    count.ScrubValueTo(110, 50, false, false);
    EXPECT_EQ(count.GetValueText(), w.shown) << w.width;
    Post(count.EndValueScrub());
    Undo();
  }
  for (const char* name : {"Channels", "Paint", "Colour"})
    EXPECT_FALSE(EffectParameter(name).BeginValueScrub(100, 50, 84)) << name;
  // A switched-off effect's rows take nothing.
  Post(EffectRow().ToggleEnabled());
  EXPECT_FALSE(EffectParameter("Count").BeginValueScrub(100, 50, 84));
}

// The integer row's dialog shows the value at the time asked with the attributes' name and
// limits; a changed value is one undo step, Cancel or the same value none.
TEST_F(TimelineEffect, TheIntegerRowsDialogSetsAChangedValue) {
  CParameterItem& row = EffectParameter("Count");
  std::string name;
  SInt32 lowest = 0, highest = 0, shown = 0, typed = 0;
  bool confirmed = true;
  dialogs.integerValue = ([&](const std::string& n, SInt32 minimum, SInt32 maximum, SInt32& v) {
    name = n;
    lowest = minimum;
    highest = maximum;
    shown = v;
    v = typed;
    return confirmed;
  });
  row.GetParameter().SetValue(LongParameterValue(55), Frames(0));
  typed = 40;
  Post(row.RunValueDialog(Frames(0)));
  EXPECT_EQ(name, "Count");
  EXPECT_EQ(lowest, -10);
  EXPECT_EQ(highest, 90);
  EXPECT_EQ(shown, 55);
  EXPECT_EQ(row.GetValueText(), "40");
  Undo();
  EXPECT_EQ(row.GetValueText(), "55");
  confirmed = false;
  EXPECT_EQ(row.RunValueDialog(Frames(0)), nullptr);
  EXPECT_EQ(row.GetValueText(), "55") << "Cancel changed the value";
  confirmed = true;
  typed = 55;
  EXPECT_EQ(row.RunValueDialog(Frames(0)), nullptr);
  EXPECT_EQ(EffectParameter("Turn").RunValueDialog(Frames(0)), nullptr);
  dialogs.integerValue = nullptr;
  typed = 20;
  EXPECT_EQ(row.RunValueDialog(Frames(0)), nullptr);
}

// The two fields of an angle row: revolutions and degrees, either counted 0 when it is no number.
TEST_F(TimelineEffect, TypedAnglesCommitFromBothFields) {
  CParameterItem& row = EffectParameter("Turn");
  const struct {
    const char *revolutions, *degrees;
    Fixed raw;
    const char *shownRevolutions, *shownDegrees;
  } cases[] = {
      {"1.5", "10", 550 << 16, "1", "190.0"}, {"abc", "30", 30 << 16, "0", "30.0"},
      {"2", "abc", 720 << 16, "2", "0.0"},    {"-1", "-30", -390 * 65536, "-1", "-30.0"},
      {"0", "0.5", 32768, "0", "0.5"},        {"1e9", "0", INT32_MAX, "91", "8.0"},
  };
  for (const auto& c : cases) {
    row.GetParameter().SetValue(FixedParameterValue(1), Frames(0));
    Post(row.CommitAngleText(c.revolutions, c.degrees));
    EXPECT_EQ(
        static_cast<const LongParameterValue&>(row.GetParameter().GetValueAt(Frames(0))).GetValue(),
        c.raw)
        << c.revolutions << " " << c.degrees;
    EXPECT_EQ(row.GetAngleFieldText(0), c.shownRevolutions) << c.revolutions << " " << c.degrees;
    EXPECT_EQ(row.GetAngleFieldText(1), c.shownDegrees) << c.revolutions << " " << c.degrees;
  }
  row.GetParameter().SetValue(FixedParameterValue(32768), Frames(0));
  EXPECT_EQ(row.CommitAngleText("0", "0.5"), nullptr);
  EXPECT_EQ(EffectParameter("Count").CommitAngleText("1", "1"), nullptr);
}

// A popup's choice, the box and the colour: one undo step per change, none for the value held,
// and the rendered frame follows each.
TEST_F(TimelineEffect, ChoicesBoxAndColourAreOneUndoStepEachAndTheFrameFollows) {
  CParameterItem& channels = EffectParameter("Channels");
  EXPECT_EQ(channels.GetPopupItems(), (std::vector<std::string>{"RGB", "Alpha"}));
  EXPECT_EQ(channels.ChoosePopupItem(1), nullptr);  // the item it has
  EXPECT_EQ(channels.ChoosePopupItem(0), nullptr);
  EXPECT_EQ(channels.ChoosePopupItem(3), nullptr);
  Post(channels.ChoosePopupItem(2));
  EXPECT_EQ(channels.GetPopupItem(), 2);
  EXPECT_EQ(channels.GetValueText(), "Alpha");
  Undo();
  EXPECT_EQ(EffectParameter("Channels").GetValueText(), "RGB");

  const std::vector<UInt8> red = Frame();  // B, G, R, A
  EXPECT_GT(red[2], red[1]);
  EXPECT_EQ(EffectParameter("Colour").SetColor(RGBColor{0xFFFF, 0, 0}), nullptr);
  Post(EffectParameter("Colour").SetColor(RGBColor{0, 0x8000, 0}));
  const std::vector<UInt8> green = Frame();
  EXPECT_GT(green[1], green[2]);

  // Two clicks on the box: two steps, the value as it was.
  CParameterItem& paint = EffectParameter("Paint");
  Post(paint.ToggleCheckbox());
  EXPECT_FALSE(paint.GetCheckboxValue());
  const std::vector<UInt8> plain = Frame();
  EXPECT_NE(plain, green);
  Post(paint.ToggleCheckbox());
  EXPECT_TRUE(paint.GetCheckboxValue());
  EXPECT_EQ(Frame(), green);
  EXPECT_EQ(EffectParameter("Count").ToggleCheckbox(), nullptr);
  EXPECT_EQ(EffectParameter("Count").SetColor(RGBColor{1, 2, 3}), nullptr);
  // The eyedropper's screen pixel, its channels widened; the colour it has already: no step.
  const struct {
    UInt8 r, g, b;
    RGBColor wide;
  } picks[] = {{0, 128, 0, {0, 0x8080, 0}}, {255, 1, 254, {0xFFFF, 0x0101, 0xFEFE}}};
  for (const auto& c : picks) {
    Post(EffectParameter("Colour").PickColor(c.r, c.g, c.b));
    const RGBColor got = EffectParameter("Colour").GetColor();
    EXPECT_EQ(got.red, c.wide.red);
    EXPECT_EQ(got.green, c.wide.green);
    EXPECT_EQ(got.blue, c.wide.blue);
    EXPECT_EQ(EffectParameter("Colour").PickColor(c.r, c.g, c.b), nullptr);
    Undo();
  }
  EXPECT_EQ(EffectParameter("Count").PickColor(1, 2, 3), nullptr);
  Undo();
  EXPECT_EQ(Frame(), plain);
  Undo();
  Undo();
  EXPECT_EQ(Frame(), red);

  // Keyed: a key at the current time takes each change; the strip shows it.
  table->SetCurrentFrame(10);
  Post(EffectParameter("Colour").ToggleKeyframeAtCurrentTime());
  table->SetCurrentFrame(20);
  Post(EffectParameter("Colour").SetColor(RGBColor{0, 0, 0xFFFF}));
  EXPECT_EQ(KeyFrames(EffectParameter("Colour").GetParameter()), (std::vector<SInt64>{9, 19}));
  std::vector<std::pair<SInt16, Keyframe*>> marks;
  EffectParameter("Colour").GetKeyframePixels(marks);
  EXPECT_EQ(marks.size(), 2u);

  // The first key's colour from its dialog: that key alone, the current time's kept.
  CParameterItem& colour = EffectParameter("Colour");
  const RGBColor first = colour.GetColorAt(Frames(9));
  EXPECT_EQ(colour.SetColorAt(first, Frames(9)), nullptr);
  Post(colour.SetColorAt(RGBColor{1, 2, 3}, Frames(9)));
  EXPECT_EQ(colour.GetColorAt(Frames(9)).blue, 3);
  EXPECT_EQ(colour.GetColor().blue, 0xFFFF);
  EXPECT_EQ(KeyFrames(colour.GetParameter()), (std::vector<SInt64>{9, 19}));
  Undo();
  EXPECT_EQ(colour.GetColorAt(Frames(9)).blue, first.blue);
  EXPECT_EQ(EffectParameter("Count").SetColorAt(RGBColor{1, 2, 3}, Frames(9)), nullptr);
}

TEST_F(Timeline, ACheckboxShowsItsNameAndLabelAsTheAttributesSay) {
  const struct {
    const char *name, *label, *shown;
  } cases[] = {
      {"Channel", "Use Alpha", "Channel: Use Alpha"},
      {"Invert", "Invert", "Invert"},
      {"X", "Use Alpha", "Use Alpha"},  // a one-letter name: the label alone
      {"Link", "", "Link"},
  };
  for (const auto& c : cases) {
    KeyframedParameter box;
    box.SetUIAttributes(new CheckboxUIAttributes(c.name, false, c.label));
    EXPECT_EQ(CParameterItem(Row("A"), box).GetCheckboxLabel(), c.shown) << c.name;
  }
}

// The timeline's context menu as a click at a place builds it, and the command chosen from it.
class TimelineMenu : public TimelineEffect {
 protected:
  struct Recorder : ContextMenuTracker {
    CommandT Track(const SContextMenu& menu, Point) override {
      shown = MenuText(menu);
      return answer;
    }
    std::string shown;
    CommandT answer = 0;
  };
  // What the timeline does not carry out arrives here.
  struct Upstairs : LCommander {
    bool ObeyCommand(CommandT command, void*) override {
      got.push_back(command);
      return true;
    }
    std::vector<CommandT> got;
  };
  // The recorder is lent at the top of the timeline's commander chain.
  void SetUp() override {
    TimelineEffect::SetUp();
    lent.Lend<ContextMenuTracker>(&recorder);
    upstairs.LendServices(&lent);
  }
  // The menu of a right click at column h of a row (below the rows for 0), `answer` chosen.
  std::string ClickAt(SInt32 row, SInt16 h, CommandT answer = 0, bool trackers = false) {
    recorder.shown = "(no menu)";
    recorder.answer = answer;
    auto post = [&](std::unique_ptr<UndoAction> a) { Post(std::move(a)); };
    LayerMessageCommander layers(graph, post, dialogs, &upstairs);
    CLayerTimelineCommander commander(*table, post, dialogs, &layers);
    CLayerTimelineCMAttachment attachment(*table, &commander, trackers);
    SMouseDownEvent event{};
    event.whereLocal.h = h;
    event.whereLocal.v = row > 0 ? RowV(row, 5) : SInt16(table->GetRowsHeight() + 5);
    event.macEvent.modifiers = controlKey;
    EXPECT_TRUE(attachment.ShowContextMenu(event));
    return recorder.shown;
  }
  // A key on the row at frame 10; its mark's column.
  SInt16 KeyOn(CParameterItem& row) {
    table->SetCurrentFrame(10);
    Post(row.ToggleKeyframeAtCurrentTime());
    std::vector<std::pair<SInt16, Keyframe*>> marks;
    row.GetKeyframePixels(marks);
    EXPECT_EQ(marks.size(), 1u);
    return marks.empty() ? 0 : marks[0].first;
  }
  Recorder recorder;
  ServiceSet lent;
  Upstairs upstairs;
};

const std::string kParameterItems =
    "Select All Keyframes|Delete All Keyframes|-|"
    "View In Curve Editor(off)|-|&Copy Keyframes|"
    "&Paste Keyframes(off)";
const std::string kCompItems =
    "Composite Settings...|Render Composite...|-|&Copy Keyframes|&Paste Keyframes(off)";

TEST_F(TimelineMenu, EachPlaceGivesItsMenu) {
  CParameterItem& opacity = ParameterRow("C", "Opacity");
  const SInt16 key = KeyOn(opacity);
  CParameterItem& channels = EffectParameter("Channels");
  const SInt16 popupKey = KeyOn(channels);
  ASSERT_EQ(opacity.GetParameter().KeyAt(0)->GetKind(), kLinearKeyframe);
  ASSERT_EQ(channels.GetParameter().KeyAt(0)->GetKind(), kHoldKeyframe);
  const SInt16 outline = 100;
  const struct {
    SInt32 row;
    SInt16 h;
    bool trackers;
    std::string menu;  // its start
  } cases[] = {
      {Row("C").GetRow(), outline, false, "Open Layer Clip Window(off)|-|Replace Layer...(off)"},
      {Row("A").GetRow(), SInt16(key), false, "Open Layer Clip Window(off)|"},
      {EffectRow().GetRow(), outline, false, kCompItems},
      {EffectRow().GetRow(), key, false, kCompItems},
      {0, outline, false, kCompItems},  // below the last row
      {opacity.GetRow(), outline, false, kParameterItems},
      {opacity.GetRow(), SInt16(key + 3), false, "Hold|Linear[x]|Spline|-|" + kParameterItems},
      {opacity.GetRow(), SInt16(key - 3), false, "Hold|Linear[x]|Spline|-|" + kParameterItems},
      {opacity.GetRow(), SInt16(key + 4), false, kParameterItems},
      {opacity.GetRow(), SInt16(key - 4), false, kParameterItems},
      // Popups and boxes hold their keys: no other kind is offered.
      {channels.GetRow(), popupKey, false, "Hold[x]|-|" + kParameterItems},
      {opacity.GetRow(), outline, true,
       "Select All Keyframes|Delete All Keyframes|-|Apply Tracker Data...(off)|-|"
       "View In Curve Editor(off)|"},
      {channels.GetRow(), outline, true, kParameterItems},  // no tracker data for a popup
      {ParameterRow("C", "Position").GetRow(), outline, true,
       "Select All Keyframes|Delete All Keyframes|-|Apply Tracker Data...(off)|"},
  };
  for (const auto& c : cases) {
    const std::string shown = ClickAt(c.row, c.h, 0, c.trackers);
    EXPECT_EQ(shown.substr(0, c.menu.size()), c.menu) << "row " << c.row << " at " << c.h;
  }
  // A cancelled menu changes nothing.
  EXPECT_EQ(undo.CountActions(), 3);  // the effect and the two keys
  EXPECT_TRUE(upstairs.got.empty());

  // With a viewer the curve editor's item is offered, and shows the parameter it came from.
  KeyframedParameter* viewed = nullptr;
  dialogs.curveViewer = ([&](KeyframedParameter& p) { viewed = &p; });
  EXPECT_EQ(ClickAt(opacity.GetRow(), outline, msg_ViewInCurveEditor),
            "Select All Keyframes|Delete All Keyframes|-|View In Curve Editor|-|"
            "&Copy Keyframes|&Paste Keyframes(off)");
  dialogs.curveViewer = nullptr;
  EXPECT_EQ(viewed, &opacity.GetParameter());
}

// The extrapolation messages set the parameter's mode as one undo step each; its own mode again
// posts nothing.
TEST_F(TimelineMenu, ExtrapolationMessagesAreOneUndoStepEach) {
  CParameterItem& opacity = ParameterRow("C", "Opacity");
  KeyOn(opacity);
  KeyframedParameter& keys = opacity.GetParameter();
  const SInt32 before = undo.CountActions();
  ClickAt(opacity.GetRow(), 100, 27307);
  EXPECT_EQ(keys.GetExtrapolation(), KeyframedParameter::kExtrapolateCycle);
  ClickAt(opacity.GetRow(), 100, 27307);
  EXPECT_EQ(undo.CountActions(), before + 1);
  ClickAt(opacity.GetRow(), 100, 27308);
  EXPECT_EQ(keys.GetExtrapolation(), KeyframedParameter::kExtrapolateReverseCycle);
  EXPECT_EQ(undo.CountActions(), before + 2);
  Undo();
  EXPECT_EQ(keys.GetExtrapolation(), KeyframedParameter::kExtrapolateCycle);
  Undo();
  EXPECT_EQ(keys.GetExtrapolation(), KeyframedParameter::kExtrapolateHold);
  ClickAt(opacity.GetRow(), 100, 27306);
  EXPECT_EQ(keys.GetExtrapolation(), KeyframedParameter::kExtrapolateHoldToo);
  EXPECT_TRUE(upstairs.got.empty());
}

// Each key and parameter command changes that parameter alone as one undo step (selection none),
// and a choice that changes nothing posts nothing; the composition's go up the chain.
TEST_F(TimelineMenu, CommandsChangeTheirParameterOneUndoStepEach) {
  CParameterItem& opacity = ParameterRow("C", "Opacity");
  const SInt16 key = KeyOn(opacity);
  table->SetCurrentFrame(30);
  Post(opacity.ToggleKeyframeAtCurrentTime());
  KeyframedParameter& keys = opacity.GetParameter();
  ASSERT_EQ(keys.GetKeyframeCount(), 2);
  const SInt32 before = undo.CountActions();

  ClickAt(opacity.GetRow(), key, msg_SplineKeyframe);
  EXPECT_EQ(keys.KeyAt(0)->GetKind(), kSCurveKeyframe);
  EXPECT_EQ(keys.KeyAt(1)->GetKind(), kLinearKeyframe);
  EXPECT_EQ(ClickAt(opacity.GetRow(), key).substr(0, 21), "Hold|Linear|Spline[x]");
  ClickAt(opacity.GetRow(), key, msg_SplineKeyframe);  // its kind already
  EXPECT_EQ(undo.CountActions(), before + 1);
  ClickAt(opacity.GetRow(), key, msg_HoldKeyframe);
  EXPECT_EQ(keys.KeyAt(0)->GetKind(), kHoldKeyframe);
  Undo();
  EXPECT_EQ(keys.KeyAt(0)->GetKind(), kSCurveKeyframe);
  Undo();
  EXPECT_EQ(keys.KeyAt(0)->GetKind(), kLinearKeyframe);

  const SInt32 selecting = undo.CountActions();
  ClickAt(opacity.GetRow(), 100, msg_SelectAllKeyframes);
  EXPECT_TRUE(keys.KeyAt(0)->IsSelected());
  EXPECT_TRUE(keys.KeyAt(1)->IsSelected());
  EXPECT_EQ(undo.CountActions(), selecting);

  // Copy from the menu; Paste then offered and put on the selected layer at the current time.
  table->SelectOnlyItem(&Row("C"));
  ClickAt(0, 100, cmd_CopyKeyframes);
  table->SelectOnlyItem(&Row("A"));
  table->SetCurrentFrame(50);
  EXPECT_EQ(ClickAt(0, 100, cmd_PasteKeyframes),
            "Composite Settings...|Render Composite...|-|"
            "&Copy Keyframes|&Paste Keyframes");
  EXPECT_EQ(Opacity("A").GetKeyframeCount(), 2);
  Undo();
  EXPECT_EQ(Opacity("A").GetKeyframeCount(), 0);

  ClickAt(opacity.GetRow(), 100, msg_DeleteAllKeyframes);
  EXPECT_EQ(keys.GetKeyframeCount(), 0);
  EXPECT_EQ(Opacity("B").GetKeyframeCount(), 0);
  const SInt32 deleted = undo.CountActions();
  ClickAt(opacity.GetRow(), 100, msg_DeleteAllKeyframes);  // none left: no step
  EXPECT_EQ(undo.CountActions(), deleted);
  Undo();
  EXPECT_EQ(keys.GetKeyframeCount(), 2);

  // The composition's and the layer's commands are not the timeline's to carry out here.
  ClickAt(EffectRow().GetRow(), 100, 7010);
  ClickAt(0, 100, 7060);
  ClickAt(Row("C").GetRow(), 100, 27330);  // Open Layer Clip Window: not carried out
  EXPECT_EQ(upstairs.got, (std::vector<CommandT>{7010, 7060, 27330}));
  // With the program's window opener the layer clicked goes to it instead.
  const CompLayer* opened = nullptr;
  dialogs.openLayerClip = ([&](NodeGraph&, CompLayer& layer) { opened = &layer; });
  ClickAt(Row("C").GetRow(), 100, 27330);
  dialogs.openLayerClip = nullptr;
  EXPECT_EQ(opened, &Row("C").GetLayer());
  EXPECT_EQ(upstairs.got.size(), 3u) << "passed up as well";
  ClickAt(Row("C").GetRow(), 100, 27349);  // Multiply, on the layer clicked
  EXPECT_EQ(Row("C").GetLayer().GetCombineNode().GetTransferMode(), kCompositeOpMultiply);
}

}  // namespace

namespace {

// The caption names the layer counted from the top, the composition, and the node: a layer's
// geometry and combine parameters are its "Properties", another node's name comes from the
// namer; a parameter of no layer's node gets none, and long names are cut.
TEST_F(Timeline, TheCurveCaptionNamesLayerCompositionAndNode) {
  CompLayer& top = graph.GetLayer(2);
  CompLayer& bottom = graph.GetLayer(0);
  auto named = [](const CompNode&) { return std::string("Blur"); };
  EXPECT_EQ(CurveCaptionText(graph, "Comp 1", top.GetCombineNode().GetOpacityParameter()),
            "C (Comp 1, Layer-1)\\Properties\\Opacity");
  const KeyframedParameter& position = bottom.GetGeometryNode().GetPositionParameter();
  EXPECT_EQ(CurveCaptionText(graph, "Comp 1", position, named),
            "A (Comp 1, Layer-3)\\Properties\\Position");
  KeyframedParameter loose;
  EXPECT_EQ(CurveCaptionText(graph, "Comp 1", loose), "");
  bottom.SetName(std::string(300, 'x'));
  const std::string cut = CurveCaptionText(graph, "Comp 1", position);
  EXPECT_EQ(cut, std::string(255, 'x'));
}

// The Edit menu on layers: a cut layer pasted back keeps what it had (mode, lock, name, keys)
// under a new id, above the topmost selected layer, and each step undoes; the clipboard stays
// for another paste. Clear deletes the selected layers; Select All wants an unselected layer.
TEST_F(Timeline, CutAndPastedLayersKeepTheirSettingsEachStepUndoes) {
  auto names = [&] {
    std::string out;
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      out += graph.GetLayer(i).GetName() +
             (table->FindLayerRow(graph.GetLayer(i).GetObjectID())->IsSelected() ? "*" : "");
    return out;
  };
  EXPECT_FALSE(table->CanCopy());
  EXPECT_FALSE(table->CanPaste());
  EXPECT_FALSE(table->CanClear());
  EXPECT_TRUE(table->CanSelectAll());
  CompLayer& layerA = Row("A").GetLayer();
  layerA.SetLocked(true);
  layerA.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
  Key(Position("A"), 5, false);
  Key(Position("A"), 9, false);
  const ObjectID original = layerA.GetObjectID();
  table->SelectOnlyItem(&Row("A"));
  ASSERT_TRUE(table->CanCut());
  Post(table->Cut());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Cut Layer");
  EXPECT_EQ(names(), "BC");
  EXPECT_EQ(table->GetClipboardKind(), CLayerTimelineTable::kClipLayers);

  table->SelectOnlyItem(&Row("B"));
  ASSERT_TRUE(table->CanPaste());
  Post(table->Paste());
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Paste Layer");
  EXPECT_EQ(names(), "BA*C");
  const CompLayer& pasted = graph.GetLayer(1);
  EXPECT_NE(pasted.GetObjectID(), original);
  EXPECT_TRUE(pasted.IsLocked());
  EXPECT_EQ(pasted.GetCombineNode().GetTransferMode(), kCompositeOpMultiply);
  EXPECT_EQ(KeyFrames(pasted.GetGeometryNode().GetPositionParameter()),
            (std::vector<SInt64>{5, 9}));
  EXPECT_EQ(pasted.GetInputNode().GetClip(), &a);
  Undo();
  EXPECT_EQ(names(), "B*C");
  Undo();
  EXPECT_EQ(names(), "AB*C");
  EXPECT_EQ(graph.GetLayer(0).GetObjectID(), original);

  // Pasted again with nothing selected: on top, twice.
  table->UnselectAllItems();
  Post(table->Paste());
  Post(table->Paste());
  EXPECT_EQ(names(), "ABCAA*");
  table->SelectOnlyItem(&Row("B"));
  ASSERT_TRUE(table->CanClear());
  Post(table->Clear());
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Delete Layer");
  EXPECT_EQ(names(), "ACAA*");  // the composition's selection comes back to the rows
  table->SelectAll();
  EXPECT_FALSE(table->CanSelectAll());
  EXPECT_EQ(table->GetSelectedLayers().size(), 4u);
}

// A layer's track matte keeps its source when the source is still there; a matte whose source
// was copied with it takes the copy.
TEST_F(Timeline, PastedLayersMattesFindTheirSources) {
  Post(MakeAddTrackMatteAction(&graph, Row("C").GetLayerID()));
  Post(MakeMatteLayerAction(&graph, Row("C").GetLayerID(), Row("A").GetLayerID()));
  table->SelectOnlyItem(&Row("C"));
  table->Copy();
  Post(table->Paste());
  ASSERT_EQ(graph.GetLayerCount(), 4);
  EXPECT_EQ(graph.GetLayer(3).GetMatteSource(0), &graph.GetLayer(0));
  // Both copied: the copy of C is cut by the copy of A.
  table->SelectOnlyItem(&Row("B"));
  Row("A").Select();
  std::vector<CRowItem*> tops = table->GetTopLevelItems();
  static_cast<CLayerItem*>(tops[1])->Select();  // the first C
  table->Copy();
  table->UnselectAllItems();
  Post(table->Paste());
  ASSERT_EQ(graph.GetLayerCount(), 7);
  const CompLayer& copyOfA = graph.GetLayer(4);
  const CompLayer& copyOfC = graph.GetLayer(6);
  EXPECT_EQ(copyOfA.GetName(), "A");
  EXPECT_EQ(copyOfC.GetName(), "C");
  EXPECT_EQ(copyOfC.GetMatteSource(0), &copyOfA);
}

// Keys before layers: Backspace's Clear deletes the selected keys of every layer as one step;
// Cut copies them first. With keys selected on two selected layers Copy and Cut are off.
TEST_F(Timeline, SelectedKeysAreClearedAndCutBeforeTheLayers) {
  Key(Opacity("A"), 10, true);
  Key(Opacity("A"), 14, false);
  Key(Position("B"), 12, true);
  table->SelectOnlyItem(&Row("A"));
  Row("B").Select();
  EXPECT_TRUE(table->HasSelectedKeyframes());
  EXPECT_FALSE(table->CanCopy());
  EXPECT_FALSE(table->CanCut());
  ASSERT_TRUE(table->CanClear());
  Post(table->Clear());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Delete Keyframe");
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{14}));
  EXPECT_TRUE(Position("B").GetKeyframes().empty());
  EXPECT_EQ(graph.GetLayerCount(), 3);  // the layers stay
  Undo();
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{10, 14}));
  EXPECT_EQ(KeyFrames(Position("B")), (std::vector<SInt64>{12}));

  Position("B").DeselectAllKeyframes();
  table->SelectOnlyItem(&Row("A"));
  ASSERT_TRUE(table->CanCut());
  Post(table->Cut());
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Cut Keyframe");
  EXPECT_EQ(KeyFrames(Opacity("A")), (std::vector<SInt64>{14}));
  table->SelectOnlyItem(&Row("C"));
  table->SetCurrentFrame(31);
  ASSERT_TRUE(table->CanPaste());
  Post(table->Paste());
  EXPECT_EQ(KeyFrames(Opacity("C")), (std::vector<SInt64>{30}));
}

// The navigator's arrows go to the nearest key before or after the current time.
TEST_F(Timeline, TheNavigatorsArrowsGoToThePreviousAndNextKey) {
  CParameterItem& row = ParameterRow("B", "Opacity");
  Key(row.GetParameter(), 10, false);
  Key(row.GetParameter(), 40, false);
  table->SetCurrentFrame(21);
  EXPECT_TRUE(row.HasKeyframeBefore());
  EXPECT_TRUE(row.HasKeyframeAfter());
  EXPECT_TRUE(row.GoToNeighbourKeyframe(true));
  EXPECT_EQ(table->GetCurrentFrame(), 41);
  EXPECT_EQ(graph.TimeToFrame(graph.GetCurrentTime()), 41);
  EXPECT_FALSE(row.HasKeyframeAfter());
  EXPECT_FALSE(row.GoToNeighbourKeyframe(true));
  EXPECT_EQ(table->GetCurrentFrame(), 41);
  EXPECT_TRUE(row.GoToNeighbourKeyframe(false));
  EXPECT_EQ(table->GetCurrentFrame(), 11);
  EXPECT_FALSE(row.HasKeyframeBefore());
  EXPECT_FALSE(row.GoToNeighbourKeyframe(false));
  EXPECT_EQ(table->GetCurrentFrame(), 11);
}

// A rectangle over the strips selects the keys whose marks lie inside it, on the rows it
// crosses; with Shift the keys selected before stay.
TEST_F(Timeline, ARectangleSelectsTheKeysInsideItShiftAdds) {
  CParameterItem& opacity = ParameterRow("C", "Opacity");
  CParameterItem& position = ParameterRow("C", "Position");
  Key(opacity.GetParameter(), 10, false);
  Key(opacity.GetParameter(), 30, false);
  Key(position.GetParameter(), 12, false);
  Key(position.GetParameter(), 60, true);
  auto pixel = [&](SInt32 frame) { return SInt16(table->ValueToPixel(frame + 1)); };
  auto top = [&](CRowItem& row) { return RowV(row.GetRow()); };
  const CLayerTimelineTable::KeySelection before = table->GetKeySelection();
  ASSERT_EQ(before.size(), 1u);
  // From above Position's row to inside Opacity's, over frames 10 to 20.
  const SInt16 upper = std::min(top(opacity), top(position));
  const SInt16 lower = std::max(top(opacity), top(position)) + 5;
  Rect r{upper, SInt16(pixel(10) - 1), lower, SInt16(pixel(20) + 1)};
  EXPECT_TRUE(table->SelectKeyframesInRect(r, false, before));
  auto selected = [](const KeyframedParameter& p) {
    std::vector<SInt64> frames;
    for (const Keyframe* key : p.GetKeyframes())
      if (key->IsSelected()) frames.push_back(key->GetTime().GetValue() / 1000);
    return frames;
  };
  EXPECT_EQ(selected(opacity.GetParameter()), (std::vector<SInt64>{10}));
  EXPECT_EQ(selected(position.GetParameter()), (std::vector<SInt64>{12}));
  EXPECT_FALSE(table->SelectKeyframesInRect(r, false, before));  // nothing changes
  // Shift: the key at 60 selected before the drag stays.
  EXPECT_TRUE(table->SelectKeyframesInRect(r, true, before));
  EXPECT_EQ(selected(position.GetParameter()), (std::vector<SInt64>{12, 60}));
  // A rectangle on no row's marks clears the selection.
  Rect empty{upper, SInt16(pixel(80)), lower, SInt16(pixel(90))};
  EXPECT_TRUE(table->SelectKeyframesInRect(empty, false, before));
  EXPECT_TRUE(selected(position.GetParameter()).empty());
  EXPECT_TRUE(selected(opacity.GetParameter()).empty());
}

// An effect's keys go with its kind: onto a selected effect of that kind on the target layer,
// else onto a new one added at the end of its effects in the same undo step.
TEST_F(TimelineEffect, AnEffectsKeysAreCopiedWithItsRecordAndFindOrMakeTheirEffect) {
  ShadeMaker maker;
  graph.SetEffectMaker(&maker);
  KeyframedParameter& amount = EffectParameter("Amount").GetParameter();
  Key(amount, 10, true);
  Key(amount, 16, true);
  table->SelectOnlyItem(&Row("C"));
  ASSERT_TRUE(table->CanCopy());
  table->Copy();
  EXPECT_EQ(table->GetClipboardKind(), CLayerTimelineTable::kClipKeyframes);

  // Layer A has no effect: one is made for the keys.
  table->SelectOnlyItem(&Row("A"));
  table->SetCurrentFrame(41);
  Post(table->Paste());
  CompLayer& a = Row("A").GetLayer();
  ASSERT_EQ(a.GetEffectCount(), 1);
  auto& made = static_cast<LayerEffectNode&>(a.GetEffect(0));
  EXPECT_EQ(made.GetKindName(), "Shade");
  EXPECT_EQ(KeyFrames(static_cast<KeyframedParameter&>(made.GetParameter(0))),
            (std::vector<SInt64>{40, 46}));
  Undo();  // one step: keys and effect
  EXPECT_EQ(a.GetEffectCount(), 0);
  undo.Redo();
  table->SyncLayerRows();
  ASSERT_EQ(a.GetEffectCount(), 1);
  EXPECT_EQ(KeyFrames(static_cast<KeyframedParameter&>(a.GetEffect(0).GetParameter(0))),
            (std::vector<SInt64>{40, 46}));

  // Onto C again: its Shade is selected, so it takes the keys and no effect is added.
  static_cast<LayerEffectNode&>(Row("C").GetLayer().GetEffect(0)).SetSelected(true);
  table->SelectOnlyItem(&Row("C"));
  table->SetCurrentFrame(61);
  Post(table->Paste());
  EXPECT_EQ(Row("C").GetLayer().GetEffectCount(), 1);
  EXPECT_EQ(KeyFrames(amount), (std::vector<SInt64>{10, 16, 60, 66}));

  // A kind the program cannot make is refused with its name, nothing changed.
  graph.SetEffectMaker(nullptr);
  table->SelectOnlyItem(&Row("B"));
  try {
    table->Paste();
    ADD_FAILURE() << "pasted an effect's keys without its effect";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("\"Shade\" cannot be made"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Row("B").GetLayer().GetEffectCount(), 0);
}

// Selected effect rows come before their layer: copied and pasted onto another layer with their
// values, cut, cleared; each one step.
TEST_F(TimelineEffect, SelectedEffectsCopyPasteAndClearOneStepEach) {
  ShadeMaker maker;
  graph.SetEffectMaker(&maker);
  Post(EffectParameter("Count").CommitValueText("42"));
  CompLayer& c = Row("C").GetLayer();
  static_cast<LayerEffectNode&>(c.GetEffect(0)).SetEnabled(false);
  static_cast<LayerEffectNode&>(c.GetEffect(0)).TakeSequenceData({'t', 'e', 'x', 't'});
  table->SelectOnlyItem(&EffectRow());
  ASSERT_TRUE(table->CanCopy());
  table->Copy();
  EXPECT_EQ(table->GetClipboardKind(), CLayerTimelineTable::kClipEffects);
  table->SelectOnlyItem(&Row("A"));
  Post(table->Paste());
  std::string pasted;
  undo.GetUndoDescription(pasted);
  EXPECT_EQ(pasted, "Paste Effect");
  CompLayer& a = Row("A").GetLayer();
  ASSERT_EQ(a.GetEffectCount(), 1);
  EXPECT_NE(a.GetEffect(0).GetObjectID(), c.GetEffect(0).GetObjectID());
  EXPECT_FALSE(a.GetEffect(0).IsEnabled());
  EXPECT_EQ(static_cast<const LongParameterValue&>(
                a.GetEffect(0).GetParameter(1).GetValueAt(graph.GetCurrentTime()))
                .GetValue(),
            42);
  // The plug-in's sequence data goes with the copy.
  std::vector<UInt8> data;
  EXPECT_TRUE(static_cast<LayerEffectNode&>(a.GetEffect(0)).CopySequenceData(data));
  EXPECT_EQ(data, (std::vector<UInt8>{'t', 'e', 'x', 't'}));
  EXPECT_TRUE(static_cast<LayerEffectNode&>(a.GetEffect(0)).IsSelected());
  Undo();
  EXPECT_EQ(a.GetEffectCount(), 0);
  undo.Redo();
  table->SyncLayerRows();
  EXPECT_EQ(a.GetEffectCount(), 1);

  table->SelectOnlyItem(&EffectRow("C"));
  Post(table->Clear());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Delete Effect");
  EXPECT_EQ(c.GetEffectCount(), 0);
  EXPECT_EQ(graph.GetLayerCount(), 3);
  Undo();
  EXPECT_EQ(c.GetEffectCount(), 1);
}

// E, M and P: the selected layers open with only that group open; without Shift the other
// layers close, with it every layer opens so.
TEST_F(Timeline, TheGroupKeysShowOneGroupOfTheSelectedLayersOrOfAllWithShift) {
  Row("B").Expand();
  table->SelectOnlyItem(&Row("C"));
  table->ShowGroupOfKind(CPropertiesGroupItem::kKind, true);
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects .Properties ..Anchor Point ..Position ..Scale ..Rotation "
            "..Opacity B A");
  table->ShowGroupOfKind(CMattesGroupItem::kKind, false);
  EXPECT_EQ(Rows(),
            "C .Mattes .Effects .Properties B .Mattes .Effects .Properties A .Mattes "
            ".Effects .Properties");
  EXPECT_TRUE(Row("A").FindGroup(CMattesGroupItem::kKind)->IsExpanded());
  EXPECT_FALSE(Row("A").FindGroup(CPropertiesGroupItem::kKind)->IsExpanded());
}

// A selected track matte row copies before its layer: pasted onto another layer with its source
// and settings, cleared, each one step.
TEST_F(Timeline, SelectedTrackMattesCopyPasteAndClearOneStepEach) {
  Post(MakeAddTrackMatteAction(&graph, Row("C").GetLayerID()));
  Post(MakeMatteLayerAction(&graph, Row("C").GetLayerID(), Row("A").GetLayerID()));
  Post(MakeMatteInvertAction(&graph, Row("C").GetLayerID(), true));
  Row("C").Expand();
  CRowItem* matteRow = nullptr;
  for (CRowItem* child : Row("C").FindGroup(CMattesGroupItem::kKind)->GetChildren())
    if (child->GetKind() == CChannelMatteItem::kKind) matteRow = child;
  ASSERT_NE(matteRow, nullptr);
  table->SelectOnlyItem(matteRow);
  ASSERT_TRUE(table->CanCopy());
  table->Copy();
  EXPECT_EQ(table->GetClipboardKind(), CLayerTimelineTable::kClipMattes);
  table->SelectOnlyItem(&Row("B"));
  Post(table->Paste());
  std::string pasted;
  undo.GetUndoDescription(pasted);
  EXPECT_EQ(pasted, "Paste Matte");
  CompLayer& b = Row("B").GetLayer();
  ASSERT_EQ(b.GetMatteCount(), 1);
  EXPECT_EQ(b.GetMatteSource(0), &Row("A").GetLayer());
  EXPECT_TRUE(b.GetMatte(0).GetInvert());
  Undo();
  EXPECT_EQ(b.GetMatteCount(), 0);
  // Pasted onto its source, the matte has no source.
  table->SelectOnlyItem(&Row("A"));
  Post(table->Paste());
  EXPECT_EQ(Row("A").GetLayer().GetMatteSource(0), nullptr);

  table->SelectOnlyItem(matteRow);
  Post(table->Clear());
  std::string description;
  undo.GetUndoDescription(description);
  EXPECT_EQ(description, "Delete Matte");
  CompLayer& c = Row("C").GetLayer();
  EXPECT_EQ(c.GetMatteCount(), 0);
  EXPECT_EQ(graph.GetLayerCount(), 3);
  Undo();
  ASSERT_EQ(c.GetMatteCount(), 1);
  EXPECT_EQ(c.GetMatteSource(0), &Row("A").GetLayer());
}

}  // namespace

namespace {

// The text with its tabs and line ends shown, so that a difference reads in the failure.
std::string ShowControls(const std::string& text) {
  std::string out;
  for (char ch : text)
    out += ch == '\t' ? std::string("<T>") : ch == '\r' ? std::string("<R>") : std::string(1, ch);
  return out;
}

// Copy puts the keyframe text of what it copies on the system clipboard: a layer's every
// parameter (the geometry's, the combine's, its effects'), the selected effects' parameters, or
// the selected keys' parameters with those keys only. Unkeyed parameters show their value at the
// layer's first frame; keys beyond the layer's clip are left out.
TEST_F(TimelineEffect, CopiesPutTheKeyframeTextOnTheSystemClipboard) {
  ShadeMaker maker;
  graph.SetEffectMaker(&maker);
  auto keyAt = [&](KeyframedParameter& p, SInt64 frame, double value, bool selected) {
    Key(p, frame, selected);
    KeyPosition at = 0;
    ASSERT_TRUE(p.FindKeyframeAtTime(Frames(frame), &at));
    p.KeyAt(at)->GetValue().SetDimension(0, value);
  };
  keyAt(Opacity("C"), 3, 1.0, false);
  keyAt(Opacity("C"), 7, 0.25, true);
  keyAt(Opacity("C"), 30, 0.5, false);   // past the clip's 20 frames
  keyAt(Position("C"), 5, 25.0, false);  // percent of the frame
  KeyframedParameter& amount = EffectParameter("Amount").GetParameter();
  keyAt(amount, 2, 12.5, true);

  const std::string header = R"(Adobe After Effects 4.0 Keyframe Data<R>
<R>
<T>Units Per Second<T>30.000<R>
<T>Source Width<T>16<R>
<T>Source Height<T>12<R>
<T>Source Pixel Aspect Ratio<T>1.000<R>
<T>Comp Pixel Aspect Ratio<T>1.000<R>
<R>
)";
  const std::string end = "<R>\nEnd of Keyframe Data<R>\n";
  const std::string amountKeyed = R"(Amount<T>Shade<T>Effect Parameter #1<T><R>
<T>Frame<T><T><R>
<T>3<T>12.500<T><R>
<R>
)";
  // The effect's other parameters have no keys: their values at the layer's first frame, the
  // checkbox by its box's label, the custom curve left out.
  const std::string shadeRest = R"(Count<T>Shade<T>Effect Parameter #2<T><R>
<T>Frame<T><T><R>
<T><T>3<T><R>
<R>
Turn<T>Shade<T>Effect Parameter #3<T><R>
<T>Frame<T>degrees<T><R>
<T><T>0.000<T><R>
<R>
Channels<T>Shade<T>Effect Parameter #4<T><R>
<T>Frame<T><T><R>
<T><T>1<T><R>
<R>
Paint<T>Shade<T>Effect Parameter #5<T><R>
<T>Frame<T><T><R>
<T><T>1<T><R>
<R>
Centre<T>Shade<T>Effect Parameter #6<T><R>
<T>Frame<T>X pixels<T>Y pixels<T><R>
<T><T>8<T>6<T><R>
<R>
Colour<T>Shade<T>Effect Parameter #7<T><R>
<T>Frame<T>alpha<T>red<T>green<T>blue<T><R>
<T><T>0<T>255<T>0<T>0<T><R>
<R>
)";
  // The transform in the order its rows show (anchor point, position, scale, rotation), then the
  // combine's opacity in percent of its range; the point values in the layer's pixels.
  const std::string layerNodes = R"(Anchor Point<R>
<T>Frame<T>X pixels<T>Y pixels<T><R>
<T><T>8<T>6<T><R>
<R>
Position<R>
<T>Frame<T>X pixels<T>Y pixels<T><R>
<T>6<T>4<T>6<T><R>
<R>
Scale<R>
<T>Frame<T>X percent<T>Y percent<T><R>
<T><T>100<T>100<T><R>
<R>
Rotation<R>
<T>Frame<T>degrees<T><R>
<T><T>0.000<T><R>
<R>
Opacity<R>
<T>Frame<T>percent<T><T><R>
<T>4<T>100.000<T><R>
<T>8<T>25.000<T><R>
<R>
)";
  const std::string selectedOpacity = R"(Opacity<R>
<T>Frame<T>percent<T><T><R>
<T>8<T>25.000<T><R>
<R>
)";
  const struct {
    const char* what;
    std::function<void()> select;
    std::string text;
  } cases[] = {
      {"a layer",
       [&] {
         Opacity("C").DeselectAllKeyframes();
         amount.DeselectAllKeyframes();
         table->SelectOnlyItem(&Row("C"));
       },
       header + layerNodes + amountKeyed + shadeRest + end},
      {"an effect", [&] { table->SelectOnlyItem(&EffectRow()); },
       header + amountKeyed + shadeRest + end},
      {"selected keys",
       [&] {
         Opacity("C").SelectKeyframe(Opacity("C").GetKeyframes()[1]);
         amount.SelectAllKeyframes();
         table->SelectOnlyItem(&Row("C"));
       },
       header + selectedOpacity + amountKeyed + end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutClipboardText("before");
    c.select();
    ASSERT_TRUE(table->CanCopy());
    table->Copy();
    EXPECT_EQ(ShowControls(HeldClipboardText()), c.text);
  }
  // Lines end in CR LF.
  EXPECT_EQ(HeldClipboardText().substr(0, 39), "Adobe After Effects 4.0 Keyframe Data\r\n");
}

// A text that would pass the 31999 bytes a keyframe text holds is refused whole: the clipboard
// keeps what it had.
TEST_F(Timeline, AKeyframeTextTooLongLeavesTheSystemClipboardAsItWas) {
  // Eighteen effects whose kind's name of 200 characters heads each of their seven blocks: some
  // 32700 bytes.
  CompLayer& b = Row("B").GetLayer();
  for (UInt32 e = 0; e < 18; ++e) {
    auto effect = std::make_unique<ShadeEffect>(ObjectID{8, e + 1});
    effect->mKind = std::string(200, 'k');
    Post(std::make_unique<AddEffectAction>(&graph, b.GetObjectID(), std::move(effect)));
  }
  PutClipboardText("before");
  try {
    ExportKeyframeText(graph, &b, {});
    ADD_FAILURE() << "a text of more than 31999 bytes went out";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1) << e.what();
  }
  EXPECT_EQ(HeldClipboardText(), "before");
  // Seventeen fit.
  Post(std::make_unique<RemoveEffectAction>(&graph, b.GetObjectID(), ObjectID{8, 18}));
  ExportKeyframeText(graph, &b, {});
  EXPECT_GT(HeldClipboardText().size(), 30000u);
}

// Tab goes from a value field to the next one in the rows' order, through both fields of a point
// or an angle, past rows without a field, and round from the last to the first; Shift+Tab back.
TEST_F(TimelineEffect, TabMovesThroughTheShownValueFields) {
  CParameterItem& amount = EffectParameter("Amount");
  const SInt32 first = amount.GetRow();
  auto rowOf = [&](const char* name) { return EffectParameter(name).GetRow(); };
  using Field = CLayerTimelineTable::ValueField;
  // The effect's rows: Amount, Count, Turn (two fields), Channels and Paint (none), Centre (two),
  // Colour (none); then the layer's Properties: Anchor Point, Position (two each), Scale (two, its
  // x taking none while locked), Rotation (two), Opacity (one).
  ASSERT_EQ(rowOf("Count"), first + 1);
  const struct {
    Field from;
    bool backwards;
    Field to;
  } cases[] = {
      {{first, -1}, false, {first + 1, -1}},
      {{first + 1, -1}, false, {rowOf("Turn"), 0}},
      {{rowOf("Turn"), 0}, false, {rowOf("Turn"), 1}},
      {{rowOf("Turn"), 1}, false, {rowOf("Centre"), 0}},  // past the popup and the box
      {{rowOf("Centre"), 0}, true, {rowOf("Turn"), 1}},
      {{first + 1, -1}, true, {first, -1}},
  };
  for (const auto& c : cases) {
    Field to;
    ASSERT_TRUE(table->FindTabField(c.from, c.backwards, &to)) << c.from.row << " " << c.from.axis;
    EXPECT_EQ(to.row, c.to.row) << c.from.row << " " << c.from.axis;
    EXPECT_EQ(to.axis, c.to.axis) << c.from.row << " " << c.from.axis;
  }
  // Tab from the position's y goes to the locked scale's y, unlocked to its x; from the scale's y
  // on to the rotation's revolutions, and back.
  Field to;
  const SInt32 position = ParameterRow("C", "Position").GetRow();
  const SInt32 scale = ParameterRow("C", "Scale").GetRow();
  const SInt32 rotation = ParameterRow("C", "Rotation").GetRow();
  ASSERT_EQ(rotation, scale + 1);
  for (bool locked : {true, false}) {
    if (!locked) ParameterRow("C", "Scale").ToggleLock();
    ASSERT_TRUE(table->FindTabField({position, 1}, false, &to));
    EXPECT_EQ(to.row, scale);
    EXPECT_EQ(to.axis, locked ? 1 : 0);
    ASSERT_TRUE(table->FindTabField({scale, 1}, false, &to));
    EXPECT_EQ(to.row, rotation);
    EXPECT_EQ(to.axis, 0);
    ASSERT_TRUE(table->FindTabField({rotation, 0}, true, &to));
    EXPECT_EQ(to.row, scale);
    EXPECT_EQ(to.axis, 1);
  }
  EXPECT_FALSE(ParameterRow("C", "Scale").IsLocked());
  // Round the ends: the last shown field (Opacity, the table's last row) and the first (the top
  // layer's first field, the effect's Amount).
  const SInt32 last = ParameterRow("C", "Opacity").GetRow();
  ASSERT_TRUE(table->FindTabField({last, -1}, false, &to));
  EXPECT_EQ(to.row, first);
  ASSERT_TRUE(table->FindTabField({first, -1}, true, &to));
  EXPECT_EQ(to.row, last);
  // A row without a field, or a field the row does not have, is no start.
  EXPECT_FALSE(table->FindTabField({rowOf("Channels"), -1}, false, &to));
  EXPECT_FALSE(table->FindTabField({first, 0}, false, &to));
  // A switched-off effect's fields take no keys.
  Post(EffectRow().ToggleEnabled());
  ASSERT_TRUE(table->FindTabField({last, -1}, false, &to));
  EXPECT_EQ(to.row, ParameterRow("C", "Anchor Point").GetRow());
  EXPECT_EQ(to.axis, 0);
}

// Quadrants on frame 0 (red and green above, blue and white below, split at 8 and 6); every
// later frame black.
void Quadrants(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  static const UInt8 kColours[4][4] = {
      {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
  const UInt8* c = kColours[(y >= 6 ? 2 : 0) + (x >= 8 ? 1 : 0)];
  for (int i = 0; i < 4; ++i) p[i] = frame == 0 ? c[i] : UInt8(i == 3 ? 255 : 0);
}

// The layer row's picture is its clip's first frame scaled into the size asked for: halved, each
// quadrant keeps its quarter to the pixel; enlarged, the split falls where the scale puts it.
TEST_F(Timeline, TheThumbnailIsTheClipsFirstFrameScaled) {
  PatternClip quadrants{{1, 9}, 16, 12, Quadrants, 5};
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&quadrants));
  layer.SetName("Q");
  table->SyncLayerRows();
  auto colour = [](const CompFrame& f, SInt32 x, SInt32 y) {
    const UInt8* p = f.Pixel(x, y);
    return (UInt32(p[2]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[0]) << 8) | p[3];
  };
  const UInt32 red = 0xFF0000FF, green = 0x00FF00FF, blue = 0x0000FFFF, white = 0xFFFFFFFF;
  const struct {
    SInt32 width, height;
    std::vector<std::tuple<SInt32, SInt32, UInt32>> pixels;
  } cases[] = {
      {8,
       6,
       {{0, 0, red},
        {3, 2, red},
        {4, 2, green},
        {7, 0, green},
        {3, 3, blue},
        {4, 3, white},
        {7, 5, white}}},
      {32, 24, {{15, 11, red}, {16, 11, green}, {15, 12, blue}, {16, 12, white}, {31, 23, white}}},
      {CLayerItem::kThumbnailWidth - 2,
       CLayerItem::kThumbnailHeight - 2,
       {{0, 0, red}, {17, 0, green}, {0, 12, blue}, {17, 12, white}}},
  };
  for (const auto& c : cases) {
    CompFramePtr thumbnail = Row("Q").MakeThumbnail(c.width, c.height);
    ASSERT_EQ(thumbnail->Width(), c.width);
    ASSERT_EQ(thumbnail->Height(), c.height);
    for (const auto& [x, y, want] : c.pixels)
      EXPECT_EQ(colour(*thumbnail, x, y), want)
          << c.width << "x" << c.height << " at " << x << "," << y;
  }
  // A clip without frames has no picture to show, and says so.
  PatternClip none{{1, 10}, 16, 12, Quadrants, 0};
  graph.AddLayer(std::make_unique<CompLayer>(&none)).SetName("N");
  table->SyncLayerRows();
  try {
    Row("N").MakeThumbnail(8, 6);
    ADD_FAILURE() << "a thumbnail of no frames";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("of no frames"), std::string::npos) << e.what();
  }
}

}  // namespace

namespace {

// An effect whose one parameter chooses a layer.
struct MatchEffect : LayerEffectNode {
  explicit MatchEffect(const ObjectID& id) : LayerEffectNode('efND', false) {
    SetObjectID(id);
    AddInputs(1);
    AddOutput(0);
    auto p = std::make_unique<KeyframedParameter>();
    auto* ui = new LayerUIAttributes("Layer to Match", 0);
    p->SetUIAttributes(ui);
    AddParameter(std::move(p), ui->MakeDefaultValue());
  }
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return GetInputCopy(0, t, c);
  }
  std::string mKind = "Match";
};

}  // namespace

// A layer parameter's row is a pop-up of "None" and the composition's layers, the top one first;
// a choice points the value at that layer in one undo step, and the row follows the layers as
// they are renamed, moved and deleted.
TEST_F(Timeline, ALayerParameterRowChoosesALayerOfTheComposition) {
  Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                         std::make_unique<MatchEffect>(ObjectID{7, 1})));
  Row("C").Expand();
  CRowItem* effect = nullptr;
  for (CRowItem* child : Row("C").FindGroup(CEffectGroupItem::kKind)->GetChildren())
    if (child->GetKind() == CEffectItem::kKind) effect = child;
  ASSERT_NE(effect, nullptr);
  effect->Expand();
  EXPECT_NE(Rows().find("..Match ...Layer to Match .Properties"), std::string::npos) << Rows();
  auto row = [&]() -> CParameterItem& {
    return *static_cast<CParameterItem*>(effect->GetChildren().front());
  };
  const KeyframedParameter& parameter = row().GetParameter();
  auto chosen = [&] {
    return static_cast<const LayerParameterValue&>(
               const_cast<KeyframedParameter&>(parameter).GetValueAt(graph.GetCurrentTime()))
        .GetLayerRef();
  };
  EXPECT_EQ(row().GetControlKind(), kLayerControl);
  EXPECT_EQ(row().GetLayerItems(), (std::vector<std::string>{"None", "C", "B", "A"}));
  EXPECT_EQ(row().GetLayerItem(), 1);
  EXPECT_EQ(row().GetValueText(), "None");
  for (SInt32 refused : {0, 1, 5}) EXPECT_EQ(row().ChooseLayerItem(refused), nullptr) << refused;

  Post(row().ChooseLayerItem(4));
  EXPECT_EQ(row().GetLayerItem(), 4);
  EXPECT_EQ(row().GetValueText(), "A");
  EXPECT_EQ(chosen().GetLayerID(), Row("A").GetLayerID());
  EXPECT_EQ(chosen().GetCompositionID(), graph.GetGraphID());
  EXPECT_EQ(row().ChooseLayerItem(4), nullptr) << "the layer it has";
  Undo();
  EXPECT_EQ(row().GetValueText(), "None");
  undo.Redo();
  table->SyncLayerRows();
  EXPECT_EQ(row().GetValueText(), "A");

  // Renamed and moved, the layer keeps its place in the value and the menu shows it anew.
  Row("A").GetLayer().SetName("Plate");
  EXPECT_EQ(row().GetLayerItems(), (std::vector<std::string>{"None", "C", "B", "Plate"}));
  Post(std::make_unique<MoveLayerAction>(&graph, Row("Plate").GetLayerID(), 2));
  EXPECT_EQ(row().GetLayerItems(), (std::vector<std::string>{"None", "Plate", "C", "B"}));
  EXPECT_EQ(row().GetLayerItem(), 2);
  // A deleted layer shows as None; undone, it is chosen again.
  Post(std::make_unique<DeleteLayerAction>(&graph, Row("Plate").GetLayerID()));
  EXPECT_EQ(row().GetLayerItem(), 1);
  EXPECT_EQ(row().GetValueText(), "None");
  Undo();
  EXPECT_EQ(row().GetValueText(), "Plate");
  Post(row().ChooseLayerItem(1));
  EXPECT_TRUE(chosen().IsNull());
}

// However a layer value is copied (with its layer, with its effect, with its keys, or back by an
// undo), the copy lets go of the layer when that is deleted and points at it again when the
// deletion is undone.
TEST_F(Timeline, CopiedLayerValuesFollowTheirLayersDeletionAndItsUndo) {
  struct MatchMaker : EffectNodeMaker {
    std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                    const ObjectID& id) override {
      return kind == "Match" ? std::make_unique<MatchEffect>(id) : nullptr;
    }
  } maker;
  graph.SetEffectMaker(&maker);
  Post(std::make_unique<AddEffectAction>(&graph, Row("C").GetLayerID(),
                                         std::make_unique<MatchEffect>(ObjectID{7, 1})));
  const ObjectID a = Row("A").GetLayerID();
  auto& match = static_cast<KeyframedParameter&>(Row("C").GetLayer().GetEffect(0).GetParameter(0));
  LayerRef toA;
  toA.SetLayer(graph, a);
  match.SetValue(LayerParameterValue(toA), graph.GetCurrentTime());
  auto& effect = static_cast<LayerEffectNode&>(Row("C").GetLayer().GetEffect(0));
  auto effectRow = [&]() -> CRowItem& {
    Row("C").Expand();
    for (CRowItem* child : Row("C").FindGroup(CEffectGroupItem::kKind)->GetChildren())
      if (child->GetKind() == CEffectItem::kKind) return *child;
    throw std::runtime_error("no effect row");
  };
  // Every Match effect's layer values: its keys' while it is keyframed, else its static one.
  auto values = [&] {
    std::vector<const LayerRef*> refs;
    auto add = [&](const ParameterValue& value) {
      refs.push_back(&static_cast<const LayerParameterValue&>(value).GetLayerRef());
    };
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      for (SInt32 e = 0; e < graph.GetLayer(i).GetEffectCount(); ++e) {
        auto& p = static_cast<KeyframedParameter&>(graph.GetLayer(i).GetEffect(e).GetParameter(0));
        if (!p.IsKeyframingEnabled()) add(p.GetStaticValue(graph.GetCurrentTime()));
        for (const Keyframe* key : p.GetKeyframes()) add(key->GetValue());
      }
    return refs;
  };
  auto pasteOnto = [&](CRowItem& copied, const char* layer) {
    table->SelectOnlyItem(&copied);
    table->Copy();
    table->SelectOnlyItem(&Row(layer));
    return table->Paste();
  };
  // Each copy is one step, undone after the case; null: the case leaves no step.
  const struct {
    const char* what;
    std::function<std::unique_ptr<UndoAction>()> copy;
    size_t values, left;  // the original's with the copies; the original's once they are undone
  } cases[] = {
      {"duplicated layer",
       [&] {
         effect.SetSelected(false);
         graph.SelectOnlyLayer(&Row("C").GetLayer());
         return MakeDuplicateAction(graph, graph.GetSelectedLayers());
       },
       2, 1},
      {"duplicated effect",
       [&] {
         effect.SetSelected(true);
         graph.SelectOnlyLayer(&Row("C").GetLayer());
         return MakeDuplicateAction(graph, graph.GetSelectedLayers());
       },
       2, 1},
      {"pasted layer", [&] { return pasteOnto(Row("C"), "B"); }, 2, 1},
      {"pasted effect", [&] { return pasteOnto(effectRow(), "B"); }, 2, 1},
      {"pasted keys",
       [&] {
         Key(match, 5, true);
         Key(match, 9, true);
         return pasteOnto(Row("C"), "B");
       },
       4, 2},
      {"deleted keys put back",
       [&]() -> std::unique_ptr<UndoAction> {
         match.SelectAllKeyframes();
         table->SelectOnlyItem(&Row("C"));
         Post(table->Clear());
         EXPECT_TRUE(match.GetKeyframes().empty());
         Undo();
         return nullptr;
       },
       2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<UndoAction> step = c.copy();
    const bool posted = step != nullptr;
    if (posted) Post(std::move(step));
    const std::vector<const LayerRef*> copied = values();
    ASSERT_EQ(copied.size(), c.values);
    for (const LayerRef* ref : copied) EXPECT_EQ(ref->GetLayerID(), a);
    Post(std::make_unique<DeleteLayerAction>(&graph, a));
    for (const LayerRef* ref : values()) EXPECT_TRUE(ref->IsNull());
    Undo();
    for (const LayerRef* ref : values()) EXPECT_EQ(ref->GetLayerID(), a);
    if (posted) Undo();
    EXPECT_EQ(values().size(), c.left);
  }
}
