#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/ParameterDragFlavor.h"
#include "anim/curveeditor/CurveEditorKeys.h"
#include "anim/curveeditor/CurveItemTable.h"
#include "anim/curveeditor/CurveView.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::Seconds;

// What the table tells its listener, in order.
struct Heard : LListener {
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_CurveRowColor) {
      const auto* record = static_cast<const CurveRowColorRecord*>(ioParam);
      messages.push_back({message, record->parameter});
      color = record->color;
      return;
    }
    messages.push_back({message, static_cast<KeyframedParameter*>(ioParam)});
  }
  std::vector<std::pair<MessageT, KeyframedParameter*>> messages;
  RGBColor color{};
};

class CurveItemTableTest : public animtest::ParameterTest {
 protected:
  void SetUp() override {
    ParameterTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      params.push_back(
          MakeParameter(new IntegerSliderUIAttributes("n", -1000, 1000, 0), LongParameterValue(0)));
      params.back()->SetKeyframingEnabled(true);
      params.back()->SetValue(LongParameterValue(10 * i), Seconds(0));
      params.back()->SetValue(LongParameterValue(100 + 10 * i), Seconds(1));
    }
    table.AddListener(&heard);
  }
  KeyframedParameter& P(int i) { return *params[size_t(i)]; }
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (const CurveItem& row : table.GetRows()) out.push_back(row.selected);
    return out;
  }
  std::vector<std::unique_ptr<KeyframedParameter>> params;
  CurveItemTable table;
  Heard heard;
};

// The newest row is on top and the only one selected; a second add of a parameter changes
// nothing, not even the selection.
TEST_F(CurveItemTableTest, AddsNewestFirstAndSelectsItAlone) {
  table.AddRow(P(0));
  table.AddRow(P(1));
  ASSERT_EQ(table.GetRows().size(), 2u);
  EXPECT_EQ(table.FindRow(P(1)), 0);
  EXPECT_EQ(table.FindRow(P(0)), 1);
  EXPECT_EQ(table.FindRow(P(2)), -1);
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
  const std::vector<std::pair<MessageT, KeyframedParameter*>> expected = {
      {msg_CurveRowSelected, &P(0)},
      {msg_CurveRowDeselected, &P(0)},
      {msg_CurveRowSelected, &P(1)},
  };
  EXPECT_EQ(heard.messages, expected);
  table.ClickRow(1, false);
  heard.messages.clear();
  table.AddRow(P(1));
  EXPECT_EQ(table.GetRows().size(), 2u);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(heard.messages.empty());
}

// Selecting a selected row or deselecting an unselected one sends nothing; Shift-clicks toggle;
// a click below the rows deselects them all.
TEST_F(CurveItemTableTest, SelectionMessagesOnlyOnChange) {
  for (int i = 0; i < 3; ++i) table.AddRow(P(i));
  heard.messages.clear();
  table.SelectRow(P(2));  // on top, selected already
  table.DeselectRow(P(0));
  EXPECT_TRUE(heard.messages.empty());
  table.ClickRow(2, true);
  table.ClickRow(0, true);
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
  table.ClickOutsideRows();
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
  ASSERT_EQ(heard.messages.size(), 3u);
  EXPECT_EQ(heard.messages.back(), std::make_pair(MessageT(msg_CurveRowDeselected), &P(0)));
}

// Removing the selected rows only, when none is selected, removes nothing and then selects the
// first row; removing all leaves none.
TEST_F(CurveItemTableTest, RemovesRows) {
  for (int i = 0; i < 3; ++i) table.AddRow(P(i));
  table.ClickOutsideRows();
  table.RemoveRows(true);
  EXPECT_EQ(table.GetRows().size(), 3u);
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
  table.ClickRow(2, true);
  table.RemoveRows(true);
  ASSERT_EQ(table.GetRows().size(), 1u);
  EXPECT_EQ(table.GetRows()[0].parameter, &P(1));
  EXPECT_TRUE(table.GetRows()[0].selected);
  table.RemoveRow(P(2));  // no row: nothing
  table.RemoveRows(false);
  EXPECT_TRUE(table.GetRows().empty());
}

TEST_F(CurveItemTableTest, EyeColourAndDropReport) {
  table.AddRow(P(0));
  heard.messages.clear();
  table.ToggleEye(0);
  table.ToggleEye(0);
  table.ChooseColor(0, RGBColor{1, 2, 3});
  table.ReceiveParameter(nullptr);
  table.ReceiveParameter(&P(2));
  const std::vector<std::pair<MessageT, KeyframedParameter*>> expected = {
      {msg_CurveHideCurves, &P(0)},
      {msg_CurveShowCurves, &P(0)},
      {msg_CurveRowColor, &P(0)},
      {msg_CurveShowParameter, &P(2)},
  };
  EXPECT_EQ(heard.messages, expected);
  EXPECT_EQ(heard.color.blue, 3);
  EXPECT_EQ(table.GetRows()[0].color.green, 2);
  EXPECT_EQ(table.RowAt(0), 0);
  EXPECT_EQ(table.RowAt(21), 0);
  EXPECT_EQ(table.RowAt(22), -1);
  EXPECT_EQ(table.RowAt(-1), -1);
}

// A control the plug-in draws itself: the base's answer, no curve drop.
struct OwnDrawnUI : ParameterUIAttributes {
  OwnDrawnUI() : ParameterUIAttributes("own") {}
  SInt32 GetControlKind() const override { return kCustomControl; }
  std::unique_ptr<ParameterValue> MakeDefaultValue() const override {
    return std::make_unique<LongParameterValue>(0);
  }
};

// A drop is the id of a parameter the finder knows and the editor can show, in exactly its
// bytes: each one taken goes out as 32000 (the window then adds its row, once); anything else
// (a damaged payload, another flavour, an id found nowhere, a kind without curves, no finder)
// says nothing and is refused before the drop as well.
TEST_F(CurveItemTableTest, DropsTakeOnlyTheBytesOfAShowableParameter) {
  auto ownDrawn = MakeParameter(new OwnDrawnUI, LongParameterValue(0));
  auto bare = MakeParameter(nullptr, LongParameterValue(0));
  std::vector<KeyframedParameter*> known = {&P(0), &P(1), ownDrawn.get(), bare.get()};
  int looked = 0;
  const auto bytesOf = [](const KeyframedParameter& p) {
    const auto a = ObjectIDToBytes(p.GetObjectID());
    return std::vector<UInt8>(a.begin(), a.end());
  };
  // As the window answers 32000.
  struct Adder : LListener {
    void ListenToMessage(MessageT message, void* ioParam) override {
      if (message == msg_CurveShowParameter)
        table->AddRow(*static_cast<KeyframedParameter*>(ioParam));
    }
    CurveItemTable* table = nullptr;
  } adder;
  adder.table = &table;
  table.AddListener(&adder);

  std::vector<UInt8> good = bytesOf(P(1));
  EXPECT_FALSE(table.ItemIsAcceptable(kParameterDragFlavor, good.data(), good.size()))
      << "no finder";
  table.SetParameterFinder([&](const ObjectID& id) -> KeyframedParameter* {
    ++looked;
    for (KeyframedParameter* p : known)
      if (p->GetObjectID() == id) return p;
    return nullptr;
  });
  std::vector<UInt8> longer = good, shorter = good, unknown = good, invalid = good;
  longer.push_back(0);
  shorter.pop_back();
  unknown[7] ^= 0x40;
  for (size_t i = 4; i < 8; ++i) invalid[i] = 0xFF;
  const std::vector<UInt8> ownBytes = bytesOf(*ownDrawn), bareBytes = bytesOf(*bare);
  struct Case {
    const char* what;
    OSType flavor;
    const std::vector<UInt8>* bytes;
  } refused[] = {{"one byte more", kParameterDragFlavor, &longer},
                 {"one byte less", kParameterDragFlavor, &shorter},
                 {"an id of nothing", kParameterDragFlavor, &unknown},
                 {"the invalid id", kParameterDragFlavor, &invalid},
                 {"a clip row's flavour", 'cliP', &good},
                 {"a control of its own", kParameterDragFlavor, &ownBytes},
                 {"no attributes", kParameterDragFlavor, &bareBytes}};
  heard.messages.clear();
  for (const Case& c : refused) {
    EXPECT_FALSE(table.ItemIsAcceptable(c.flavor, c.bytes->data(), c.bytes->size())) << c.what;
    EXPECT_FALSE(table.ReceiveDragItem(c.flavor, c.bytes->data(), c.bytes->size())) << c.what;
  }
  EXPECT_FALSE(table.ReceiveDragItem(kParameterDragFlavor, nullptr, 8));
  EXPECT_TRUE(heard.messages.empty());
  EXPECT_TRUE(table.GetRows().empty());
  EXPECT_EQ(looked, 6) << "only well-formed ids of the flavour are looked up";

  EXPECT_TRUE(table.ItemIsAcceptable(kParameterDragFlavor, good.data(), good.size()));
  EXPECT_TRUE(table.ReceiveDragItem(kParameterDragFlavor, good.data(), good.size()));
  EXPECT_TRUE(table.ReceiveDragItem(kParameterDragFlavor, good.data(), good.size()));
  const std::vector<UInt8> first = bytesOf(P(0));
  EXPECT_TRUE(table.ReceiveDragItem(kParameterDragFlavor, first.data(), first.size()));
  ASSERT_EQ(table.GetRows().size(), 2u) << "a parameter dropped twice has one row";
  EXPECT_EQ(table.GetRows()[0].parameter, &P(0));
  EXPECT_EQ(table.GetRows()[1].parameter, &P(1));
  EXPECT_EQ(std::count(heard.messages.begin(), heard.messages.end(),
                       std::make_pair(MessageT(msg_CurveShowParameter), &P(1))),
            2);
  table.RemoveListener(&adder);
}

TEST_F(CurveItemTableTest, ValueTextHasOneDecimalPerDimension) {
  EXPECT_EQ(CurveItemValueText(P(1), Seconds(0.5)), "60.0");
  EXPECT_EQ(CurveItemValueWidth(P(1)), 35);
  auto point = MakeParameter(nullptr, Point2DFloatParameterValue(12, 3.5f));
  EXPECT_EQ(CurveItemValueWidth(*point), 70);
  EXPECT_EQ(CurveItemValueText(*point, Seconds(0)), "12.0, 3.5");
}

// Which tool acts for the one that is on, by the modifiers held.
TEST(CurveEditorKeys, ToolForModifiers) {
  CurveModifiers none, cmd, opt, cmdOpt, blank, blankCmd;
  cmd.command = true;
  opt.option = true;
  cmdOpt.command = cmdOpt.option = true;
  blank.blank = true;
  blankCmd.blank = blankCmd.command = true;
  const struct {
    CurveToolId on;
    CurveModifiers held;
    CurveToolId acts;
  } cases[] = {
      {kCurveSelectTool, none, kCurveSelectTool},
      {kCurveSelectTool, cmd, kCurveAddKeyframeTool},
      {kCurveSelectTool, cmdOpt, kCurveSplitterTool},
      {kCurveSelectTool, blank, kCurveHandTool},
      {kCurveSelectTool, blankCmd, kCurveMagnifyTool},
      {kCurveAddKeyframeTool, none, kCurveAddKeyframeTool},
      {kCurveAddKeyframeTool, cmd, kCurveSelectTool},
      {kCurveAddKeyframeTool, opt, kCurveSplitterTool},
      {kCurveAddKeyframeTool, cmdOpt, kCurveSplitterTool},
      {kCurveHandTool, cmd, kCurveSelectTool},
      {kCurveHandTool, opt, kCurveHandTool},
      {kCurveMagnifyTool, cmdOpt, kCurveMagnifyTool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.on << " " << c.held.command << c.held.option << c.held.blank);
    EXPECT_EQ(CurveToolForModifiers(c.on, c.held), c.acts);
  }
}

TEST(CurveEditorKeys, KeyCommands) {
  CurveModifiers none, shift, opt, cmd, shiftOpt;
  shift.shift = true;
  opt.option = true;
  cmd.command = true;
  shiftOpt.shift = shiftOpt.option = true;
  const struct {
    UInt8 key;
    CurveModifiers held;
    CurveKeyAction action;
    SInt32 argument;
  } cases[] = {
      {8, none, kCurveKeyDeleteKeys, 0},
      {127, none, kCurveKeyDeleteKeys, 0},
      {' ', none, kCurveKeySwallow, 0},
      {'=', none, kCurveKeyDefault, 0},
      {'=', cmd, kCurveKeyZoomIn, 0},
      {'-', cmd, kCurveKeyZoomOut, 0},
      {'-', none, kCurveKeyDefault, 0},
      {'4', none, kCurveKeyTool, kCurveMagnifyTool},
      {'d', none, kCurveKeyToggleFrames, 0},
      {'V', none, kCurveKeyToggleVelocity, 0},
      {'f', none, kCurveKeyFit, CurveView::kFitValue},
      {'f', opt, kCurveKeyFit, CurveView::kFitTime},
      {'F', shift, kCurveKeyFit, CurveView::kFitBoth},
      {'F', shiftOpt, kCurveKeyFit, CurveView::kFitBoth},
      {0xC4, none, kCurveKeyFit, CurveView::kFitValue},
      {'r', none, kCurveKeyRemove, 1},
      {'R', shift, kCurveKeyRemove, 0},
      {'s', none, kCurveKeySync, 0},
      {'x', none, kCurveKeyDefault, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.key));
    const CurveKeyCommand command = CurveEditorKeyCommand(c.key, c.held);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.argument, c.argument);
  }
}

// The axis lines are 18 pixels above the bottom and 36 right of the left edge, within 5 pixels
// (truncated); a tool that takes curve hits gets the curve under the pointer instead.
// The marker first, then the axis lines 18 pixels above the bottom and 36 right of the left
// edge, within 5 pixels (truncated); a tool that takes curve hits gets the curve under the
// pointer instead.
TEST(CurveEditorKeys, RegionsOfAPress) {
  const struct {
    float x, y;
    bool marker, takes, curve;
    CurveRegion region;
  } cases[] = {
      {100, 18, false, false, false, kCurveRegionTimeAxis},
      {100, 13.5f, false, false, false, kCurveRegionTimeAxis},
      {100, 13, false, false, false, kCurveRegionElsewhere},
      {100, 22.9f, false, false, false, kCurveRegionTimeAxis},
      {100, 23, false, false, false, kCurveRegionElsewhere},
      {36, 100, false, false, false, kCurveRegionValueAxis},
      {41, 100, false, false, false, kCurveRegionElsewhere},
      {100, 18, false, true, true, kCurveRegionElsewhere},
      {100, 18, false, false, true, kCurveRegionTimeAxis},
      {100, 18, true, false, false, kCurveRegionTimeMarker},
      {100, 50, true, true, true, kCurveRegionElsewhere},
      {100, 50, true, false, true, kCurveRegionTimeMarker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " " << c.marker);
    EXPECT_EQ(CurveRegionOf(c.x, c.y, c.marker, c.takes, c.curve), c.region);
  }
  EXPECT_FALSE(CurveToolTakesCurveHits(kCurveHandTool));
  EXPECT_TRUE(CurveToolTakesCurveHits(kCurveAddKeyframeTool));
}

// The axes and the marker have their own cursors; elsewhere the acting tool's.
TEST(CurveEditorKeys, CursorsOverTheGraph) {
  const struct {
    CurveToolId tool;
    CurveRegion region;
    bool option, key, curve;
    SInt16 cursor;
  } cases[] = {
      {kCurveSelectTool, kCurveRegionTimeAxis, false, false, false, 152},
      {kCurveHandTool, kCurveRegionValueAxis, false, false, false, 153},
      {kCurveMagnifyTool, kCurveRegionTimeMarker, false, false, false, 0},
      {kCurveSelectTool, kCurveRegionElsewhere, false, false, false, 179},
      {kCurveSplitterTool, kCurveRegionElsewhere, false, true, true, 180},
      {kCurveHandTool, kCurveRegionElsewhere, false, false, false, 102},
      {kCurveMagnifyTool, kCurveRegionElsewhere, false, false, false, 1106},
      {kCurveMagnifyTool, kCurveRegionElsewhere, true, false, false, 1107},
      {kCurveAddKeyframeTool, kCurveRegionElsewhere, false, true, true, 182},
      {kCurveAddKeyframeTool, kCurveRegionElsewhere, false, false, true, 181},
      {kCurveAddKeyframeTool, kCurveRegionElsewhere, false, false, false, 171},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CurveToolCursor(c.tool, c.region, c.option, c.key, c.curve), c.cursor)
        << "tool " << c.tool << " region " << c.region;
}

// At 10 frames a second over frames 1 to 20 (0 s to 1.9 s): the nearer of the two frame starts
// around the pointer, never outside the span.
TEST(CurveEditorKeys, MarkerSnapsToTheNearerFrameWithinTheSpan) {
  auto frameAt = [](double s) { return long(std::floor(s * 10 + 1e-9)) + 1; };
  auto frameStart = [](long f) { return double(f - 1) / 10; };
  const struct {
    double pointer, marker;
  } cases[] = {
      {0.5, 0.5}, {0.52, 0.5}, {0.56, 0.6}, {0.549, 0.5}, {-3, 0}, {7, 1.9}, {1.93, 1.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_NEAR(CurveMarkerTime(c.pointer, frameAt, frameStart, 0, 1.9), c.marker, 1e-9);
  }
}

// Fits act on the selected curves (all when none is selected) and on the axes asked for; hidden
// curves are not hit; removal takes the selected ones or all.
TEST_F(CurveItemTableTest, ViewFitsSelectsHidesAndRemoves) {
  CurveView view;
  view.SetFrameSize(200, 100);
  view.AddParameterCurves(P(0), RGBColor{1, 1, 1});
  view.AddParameterCurves(P(2), RGBColor{2, 2, 2});
  EXPECT_TRUE(view.IsParameterSelected(P(2)));
  EXPECT_FALSE(view.IsParameterSelected(P(0)));
  view.SetWorld(0, 10, 0, 1000);
  view.ZoomToFit(CurveView::kFitValue);  // P(2): 20 to 120, a tenth around
  double s = 0, v = 0;
  view.PixelToWorld({0, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(s, 0);
  EXPECT_DOUBLE_EQ(v, 10);
  view.ZoomToFit(CurveView::kFitTime);
  view.PixelToWorld({0, 100}, &s, &v);
  EXPECT_DOUBLE_EQ(s, -0.1);
  EXPECT_DOUBLE_EQ(v, 130);
  view.DeselectParameterCurves(P(2));
  view.ZoomToFit(CurveView::kFitBoth);  // none selected: both, 0 to 120
  view.PixelToWorld({0, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(v, -12);
  // Zoom by 2 about the pane's middle halves what shows, the middle staying.
  double ms = 0, mv = 0;
  view.PixelToWorld({100, 50}, &ms, &mv);
  view.ZoomBy(2, {100, 50});
  double ms2 = 0, mv2 = 0;
  view.PixelToWorld({100, 50}, &ms2, &mv2);
  EXPECT_DOUBLE_EQ(ms2, ms);
  EXPECT_DOUBLE_EQ(mv2, mv);
  view.PixelToWorld({0, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(v, mv - 36);  // 144 of values shown before, 72 now

  view.FitToCurves();
  const FloatPoint key = view.WorldToPixel(0, 20);  // P(2)'s first key
  CurveHitRecord hit;
  ASSERT_TRUE(view.HitTest(key, &hit));
  EXPECT_EQ(hit.parameter, &P(2));
  view.HideParameterCurves(P(2));
  EXPECT_TRUE(view.IsParameterHidden(P(2)));
  EXPECT_FALSE(view.HitTest(key, &hit));
  view.ShowParameterCurves(P(2));
  EXPECT_TRUE(view.HitTest(key, &hit));

  view.SelectParameterCurves(P(0));
  view.RemoveCurves(true);
  EXPECT_FALSE(view.IsParameterShown(P(0)));
  EXPECT_TRUE(view.IsParameterShown(P(2)));
  view.RemoveCurves(false);
  EXPECT_EQ(view.GetCurveCount(), 0);

  // The marker is hit within 3 pixels of its line.
  EXPECT_FALSE(view.IsOnTimeMarker({0, 50}));
  view.SetWorld(0, 2, 0, 100);  // 100 pixels a second
  view.SetCurrentTime(1);
  EXPECT_TRUE(view.IsOnTimeMarker({102.9f, 10}));
  EXPECT_FALSE(view.IsOnTimeMarker({103, 10}));
}

}  // namespace
