// The effect controls palette without a screen: a small plug-in of the test's own that registers
// effect-window custom UI with a drawn control, a drawn title and a plain title, and a slider
// that its control sets. The rows the view builds, the events it sends for drawing and clicks
// (drags included), the value written back as one undo step, the manager's choice of effect and
// window size, and the palette state's stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/EffectParameterFactory.h"
#include "anim/KeyframedParameter.h"
#include "app/project/PluginPaletteState.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectParamRows.h"
#include "effects/PluginCustomUI.h"
#include "effects/PluginPalette.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/base/undo/FixedUndoFallback.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/effects/KeptActions.h"
#include "tests/ui/UITestSupport.h"
#include "ui/rows/ContextMenus.h"

using namespace comptest;
using animtest::FakeFinder;
using effectstest::KeptActions;
using uitest::Down;
using uitest::ScriptedMouse;

namespace {

enum { kAmount = 1, kPad, kBadge, kNote, kGain };

struct SeenEvent {
  PF_EventType type;
  int32_t index, area;
  PF_Rect frame;
  PF_Point point;
  uint8_t lastTime;
  int32_t windowType;
};

// What the plug-in saw and how it answers clicks.
struct Script {
  std::vector<SeenEvent> events;
  int32_t registered = PF_CustomEFlag_EFFECT;
  bool setAmount = true;       // a click in the pad sets Amount to 42
  bool sendDrag = false;       // the click asks for drags
  int stopAfterDrags = -1;     // clears send_drag after this many drags
  bool firstDragOnly = false;  // only the first drag sets Amount, as a plug-in that follows the
                               // mouse itself inside it does
  int drags = 0;
};
Script gScript;

PF_Err PF_CALL PadEffect(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                         PF_EffectWorld*, void* extra) {
  auto add = [&](const char* name, PF_ParamType type, PF_ParamUIFlags flags, int16_t w, int16_t h) {
    PF_ParamDef def{};
    def.param_type = type;
    std::snprintf(def.name, sizeof def.name, "%s", name);
    def.ui_flags = flags;
    def.ui_width = w;
    def.ui_height = h;
    if (type == PF_Param_SLIDER) {
      def.u.sd.valid_min = def.u.sd.slider_min = 0;
      def.u.sd.valid_max = def.u.sd.slider_max = 100;
      def.u.sd.value = def.u.sd.dephault = 5;
    }
    if (type == PF_Param_FIX_SLIDER) {
      def.u.fd.valid_min = def.u.fd.slider_min = 0;
      def.u.fd.valid_max = def.u.fd.slider_max = 10 << 16;
      def.u.fd.value = def.u.fd.dephault = 1 << 16;
    }
    return in_data->inter.add_param(in_data->effect_ref, -1, &def);
  };
  switch (cmd) {
    case PF_Cmd_PARAMS_SETUP: {
      add("Amount", PF_Param_SLIDER, 0, 0, 0);
      add("Pad", PF_Param_NO_DATA, PF_PUI_CONTROL, 100, 30);
      add("Badge", PF_Param_NO_DATA, PF_PUI_TOPIC | PF_PUI_CONTROL, 50, 10);
      add("Note", PF_Param_NO_DATA, 0, 0, 0);
      add("Gain", PF_Param_FIX_SLIDER, 0, 0, 0);
      PF_CustomUIInfo ui{};
      ui.events = gScript.registered;
      in_data->inter.register_ui(in_data->effect_ref, &ui);
      out_data->num_params = 6;
      return PF_Err_NONE;
    }
    case PF_Cmd_EVENT: {
      auto* event = static_cast<PF_EventExtra*>(extra);
      // A row's events carry callbacks that answer without doing anything.
      if (event->e_type != PF_Event_NEW_CONTEXT && event->e_type != PF_Event_CLOSE_CONTEXT) {
        PF_FixedPoint p{1, 2};
        if (!event->cbs.source_to_frame || event->cbs.source_to_frame(nullptr, nullptr, &p) ||
            !event->cbs.layer_to_comp || event->cbs.layer_to_comp(nullptr, nullptr, 0, 1, &p) ||
            p.x != 1 || p.y != 2)
          return PF_Err_INVALID_CALLBACK;
      }
      gScript.events.push_back({event->e_type, event->effect_win.index, event->effect_win.area,
                                event->effect_win.current_frame, event->u.do_click.screen_point,
                                event->u.do_click.last_time, (*event->contextH)->w_type});
      if (event->e_type == PF_Event_DO_CLICK) {
        event->evt_out_flags |= PF_EO_HANDLED_EVENT;
        event->u.do_click.send_drag = gScript.sendDrag ? 1 : 0;
        if (gScript.setAmount && !gScript.sendDrag) {
          params[kAmount]->u.sd.value = 42;
          params[kAmount]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
          params[kGain]->u.fd.value = 3 << 16;
          params[kGain]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        }
      }
      if (event->e_type == PF_Event_DRAG) {
        // The drag's horizontal position becomes Amount (each event gets the stored values).
        if (!gScript.firstDragOnly || (gScript.drags == 0 && !event->u.do_click.last_time)) {
          params[kAmount]->u.sd.value = event->u.do_click.screen_point.h;
          params[kAmount]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
        }
        if (!event->u.do_click.last_time && ++gScript.drags == gScript.stopAfterDrags)
          event->u.do_click.send_drag = 0;
      }
      return PF_Err_NONE;
    }
    default:
      return PF_Err_NONE;
  }
}

// A blur's size controls: "Link Vertical" (on), "Horizontal" and "Vertical" from 0 to 100 with
// one decimal.
PF_Err PF_CALL LinkEffect(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList,
                          PF_EffectWorld*, void*) {
  if (cmd != PF_Cmd_PARAMS_SETUP) return PF_Err_NONE;
  PF_ParamDef link{};
  link.param_type = PF_Param_CHECKBOX;
  std::snprintf(link.name, sizeof link.name, "Link Vertical");
  link.u.bd.value = link.u.bd.dephault = 1;
  link.u.bd.nameptr = "Link Vertical";
  in_data->inter.add_param(in_data->effect_ref, -1, &link);
  for (const char* name : {"Horizontal", "Vertical"}) {
    PF_ParamDef def{};
    def.param_type = PF_Param_FIX_SLIDER;
    std::snprintf(def.name, sizeof def.name, "%s", name);
    def.u.fd.valid_min = def.u.fd.slider_min = 0;
    def.u.fd.valid_max = def.u.fd.slider_max = 100 << 16;
    def.u.fd.precision = 1;
    in_data->inter.add_param(in_data->effect_ref, -1, &def);
  }
  out_data->num_params = 4;
  return PF_Err_NONE;
}

// Typed numbers and a chosen layer: "Count" (a whole number from 0 to 100), "Mix" (a percentage,
// stored from 0 to 1), "Map" (a layer), "Where" and "Spot" (points) and "Turn" (an angle).
PF_Err PF_CALL TypeEffect(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList,
                          PF_EffectWorld*, void*) {
  if (cmd != PF_Cmd_PARAMS_SETUP) return PF_Err_NONE;
  PF_ParamDef count{};
  count.param_type = PF_Param_SLIDER;
  std::snprintf(count.name, sizeof count.name, "Count");
  count.u.sd.valid_min = count.u.sd.slider_min = 0;
  count.u.sd.valid_max = count.u.sd.slider_max = 100;
  count.u.sd.value = count.u.sd.dephault = 5;
  in_data->inter.add_param(in_data->effect_ref, -1, &count);
  PF_ParamDef mix{};
  mix.param_type = PF_Param_FIX_SLIDER;
  std::snprintf(mix.name, sizeof mix.name, "Mix");
  mix.u.fd.valid_min = mix.u.fd.slider_min = 0;
  mix.u.fd.valid_max = mix.u.fd.slider_max = 1 << 16;
  mix.u.fd.precision = 1;
  mix.u.fd.display_flags = PF_ValueDisplayFlag_PERCENT;
  in_data->inter.add_param(in_data->effect_ref, -1, &mix);
  PF_ParamDef map{};
  map.param_type = PF_Param_LAYER;
  std::snprintf(map.name, sizeof map.name, "Map");
  in_data->inter.add_param(in_data->effect_ref, -1, &map);
  PF_ParamDef where{};
  where.param_type = PF_Param_POINT;
  std::snprintf(where.name, sizeof where.name, "Where");
  where.u.td.x_dephault = where.u.td.y_dephault = 50 << 16;
  in_data->inter.add_param(in_data->effect_ref, -1, &where);
  PF_ParamDef turn{};
  turn.param_type = PF_Param_ANGLE;
  std::snprintf(turn.name, sizeof turn.name, "Turn");
  in_data->inter.add_param(in_data->effect_ref, -1, &turn);
  std::snprintf(where.name, sizeof where.name, "Spot");
  in_data->inter.add_param(in_data->effect_ref, -1, &where);
  out_data->num_params = 7;
  return PF_Err_NONE;
}

// Chooses the item it was told, and keeps the items it was shown.
struct ChoosingTracker : ContextMenuTracker {
  CommandT chosen = 0;
  std::vector<std::string> shown;
  CommandT Track(const SContextMenu& menu, Point) override {
    shown.clear();
    for (const SContextMenu::Item& item : menu.items)
      shown.push_back(item.text + (item.checked ? "*" : ""));
    return chosen;
  }
};

std::vector<PF_EventType> Types() {
  std::vector<PF_EventType> out;
  for (const SeenEvent& e : gScript.events) out.push_back(e.type);
  return out;
}

struct PaletteFixture : ::testing::Test {
  void SetUp() override {
    static const bool ports = (InitPortSystem(), true);
    (void)ports;
    gScript = Script{};
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    SetDefaultViewBackend(&backend);
    SWindowInfo info;
    info.attributes = windAttr_Enabled | windAttr_Floating;
    info.width = 125;
    info.height = 36;
    window = new LWindow(info, nullptr);
    SPaneInfo pane;
    pane.paneID = PluginPaletteManager::kViewID;
    pane.width = 125;
    pane.height = 22;
    pane.superView = window;
    view = new AEPluginCustomUIView(pane);
    view->FinishCreate();
    const Rect bounds{0, 0, 200, 400};
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    graph.SetCompRect({0, 0, 20, 30});
    graph.SetObjectID(ObjectID{7, 7});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    graph.SetParameterFinder(&finder);
  }
  void TearDown() override {
    view->DropEffect();
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    delete window;
    SetDefaultViewBackend(nullptr);
    ClearStreamClassRegistry();
  }
  CompEffectNode& AddPad(const std::string& name = "Pad Effect") {
    auto node = std::make_unique<CompEffectNode>(name, nullptr, name);
    node->Bind(PadEffect);
    layer->InsertEffect(std::move(node));
    auto& added = static_cast<CompEffectNode&>(layer->GetEffect(layer->GetEffectCount() - 1));
    for (KeyframedParameter* p : added.GetKeyframedParameters()) finder.known.push_back(p);
    return added;
  }
  SInt32 Amount(CompEffectNode& node) {
    return static_cast<const LongParameterValue&>(
               node.GetEffectParameter(kAmount)->GetValueAt(graph.GetCurrentTime()))
        .GetValue();
  }
  AECustomParamContainer& Row(SInt32 i) {
    return *static_cast<AECustomParamContainer*>(view->GetSubPanes().at(size_t(i)));
  }

  HeadlessViewBackend backend;
  LWindow* window = nullptr;
  AEPluginCustomUIView* view = nullptr;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, 30, 20, [](SInt32, SInt32, SInt32, UInt8* p) { p[3] = 255; }};
  CompLayer* layer = nullptr;
  FakeFinder finder;
};

// One row per custom parameter in order, sized by its flags: a control area widens and deepens
// the row, a plain title is 37 x 18; the sliders get none. Opening and closing the effect's
// context are the only events.
TEST_F(PaletteFixture, RowsFollowTheCustomParametersAndTheContextOpensAndCloses) {
  CompEffectNode& node = AddPad();
  CustomUISize size{150, 20};
  view->SetEffect(&node, size);
  EXPECT_EQ(size.width, 300);
  EXPECT_EQ(size.height, (18 + 30) + (18 + 10) + 18);
  ASSERT_EQ(view->CountRows(), 3);
  const struct {
    PF_ParamIndex index;
    SInt16 width, height;
    bool control, customTitle;
  } rows[] = {
      {kPad, 137, 48, true, false}, {kBadge, 87, 28, true, true}, {kNote, 37, 18, false, false}};
  SInt16 top = 0;
  for (SInt32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    AECustomParamContainer& row = Row(i);
    EXPECT_EQ(row.GetHeight(), rows[i].height);
    EXPECT_EQ(row.GetFrameRect().top, top);
    top = SInt16(top + rows[i].height);
    EXPECT_EQ(row.GetTitleView()->GetParamIndex(), rows[i].index);
    EXPECT_EQ(row.GetTitleView()->IsCustom(), rows[i].customTitle);
    ASSERT_EQ(row.GetControlView() != nullptr, rows[i].control);
    if (rows[i].control) {
      const Rect f = row.GetControlView()->GetFrameRect();
      EXPECT_EQ(f.left, 32);
      EXPECT_EQ(f.top - row.GetFrameRect().top, 17);
      // As wide as the row placed over the view's 125 pixels, 5 short of its right edge: never
      // narrower than the plug-in asked for.
      EXPECT_EQ(f.right - f.left, std::max<SInt16>(rows[i].width, 125) - 37);
      EXPECT_EQ(f.right, row.GetFrameRect().right - 5);
    }
  }
  // The palette widened: each control area widens with its row.
  view->ResizeFrameBy(100, 0);
  EXPECT_EQ(
      Row(0).GetControlView()->GetFrameRect().right - Row(0).GetControlView()->GetFrameRect().left,
      225 - 37);
  EXPECT_EQ(
      Row(1).GetControlView()->GetFrameRect().right - Row(1).GetControlView()->GetFrameRect().left,
      225 - 37);
  view->ResizeFrameBy(-100, 0);
  EXPECT_EQ(Row(2).GetTitleView()->GetName(), "Note");
  ASSERT_EQ(gScript.events.size(), 1u);
  EXPECT_EQ(gScript.events[0].type, PF_Event_NEW_CONTEXT);
  EXPECT_EQ(gScript.events[0].windowType, PF_Window_EFFECT);
  view->SetEffect(&node, size);  // the same effect: nothing
  EXPECT_EQ(gScript.events.size(), 1u);
  view->SetEffect(nullptr, size);
  EXPECT_EQ(Types(), (std::vector<PF_EventType>{PF_Event_NEW_CONTEXT, PF_Event_CLOSE_CONTEXT}));
  EXPECT_EQ(view->CountRows(), 0);
}

// Drawing: the plug-in draws its control areas and the title it asked to draw, each event naming
// the parameter, the area and the part's frame; a plain title is the host's.
TEST_F(PaletteFixture, DrawingSendsADrawEventPerDrawnPart) {
  CompEffectNode& node = AddPad();
  CustomUISize size;
  view->SetEffect(&node, size);
  gScript.events.clear();
  window->Show();
  window->Draw(nullptr);
  std::vector<std::pair<int32_t, int32_t>> drawn;
  for (const SeenEvent& e : gScript.events) {
    EXPECT_EQ(e.type, PF_Event_DRAW);
    drawn.push_back({e.index, e.area});
  }
  EXPECT_EQ(drawn,
            (std::vector<std::pair<int32_t, int32_t>>{
                {kPad, PF_EA_CONTROL}, {kBadge, PF_EA_PARAM_TITLE}, {kBadge, PF_EA_CONTROL}}));
  const Rect pad = Row(0).GetControlView()->GetFrameRect();
  EXPECT_EQ(gScript.events[0].frame.left, pad.left);
  EXPECT_EQ(gScript.events[0].frame.top, pad.top);
  EXPECT_EQ(gScript.events[0].frame.right, pad.right);
  EXPECT_EQ(gScript.events[0].frame.bottom, pad.bottom);
}

// A click whose value the plug-in changes is set at the current time and posted as one undo step
// that takes it back; a click that changes nothing leaves no step; a switched-off effect takes no
// click at all.
TEST_F(PaletteFixture, AClickThatChangesAValueIsOneUndoStep) {
  KeptActions undo;
  CompEffectNode& node = AddPad();
  CustomUISize size;
  view->SetEffect(&node, size);
  AECustomParamControlView& pad = *Row(0).GetControlView();
  const Rect f = pad.GetFrameRect();
  gScript.events.clear();
  pad.ClickSelf(Down(SInt16(f.left + 10), SInt16(f.top + 5)));
  EXPECT_EQ(Types(), (std::vector<PF_EventType>{PF_Event_DO_CLICK}));
  EXPECT_EQ(gScript.events[0].point.h, f.left + 10);
  EXPECT_EQ(gScript.events[0].point.v, f.top + 5);
  EXPECT_EQ(Amount(node), 42);
  // A fixed slider keeps its stored kind.
  const ParameterValue& gain = node.GetEffectParameter(kGain)->GetValueAt(graph.GetCurrentTime());
  EXPECT_EQ(gain.GetKind(), kFixedValueKind);
  EXPECT_EQ(static_cast<const LongParameterValue&>(gain).GetValue(), 3 << 16);
  ASSERT_EQ(undo.actions.size(), 1u);
  // Undone elsewhere: the drawn control, which shows no data of its own, redraws.
  window->Show();
  auto invalidations = [&] { return backend.StateOf(*window)->invalidations; };
  const SInt32 before = invalidations();
  undo.actions[0]->Undo();
  EXPECT_GT(invalidations(), before);
  EXPECT_EQ(Amount(node), 5);
  undo.actions[0]->Redo();
  EXPECT_EQ(Amount(node), 42);

  // 42 again: no undo step, but the plug-in marked its value, so its output may have changed (a
  // gradient in its sequence data marks a row so): its frames are keyed anew and the listener told.
  int told = 0;
  view->SetChangeListener([&] { ++told; });
  const int changes = node.GetInstance().GetChangeCount();
  pad.ClickSelf(Down(SInt16(f.left + 10), SInt16(f.top + 5)));
  EXPECT_EQ(undo.actions.size(), 1u);
  EXPECT_EQ(told, 1);
  EXPECT_GT(node.GetInstance().GetChangeCount(), changes) << "the frames' key stayed";
  gScript.setAmount = false;
  pad.ClickSelf(Down(SInt16(f.left + 10), SInt16(f.top + 5)));  // nothing marked
  EXPECT_EQ(told, 1);
  gScript.setAmount = true;
  view->SetChangeListener(nullptr);

  // The warning goes to a recording service: a real box would wait for a user.
  RecordingMessageBoxService boxes;
  SetMessageBoxService(&boxes);
  node.SetEnabled(false);
  gScript.events.clear();
  pad.ClickSelf(Down(SInt16(f.left + 10), SInt16(f.top + 5)));
  SetMessageBoxService(nullptr);
  EXPECT_TRUE(gScript.events.empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("unavailable while the effect is disabled"), std::string::npos)
      << boxes.boxes[0].text;
}

// A plug-in that asks for drags gets one per move while the button is down (none while the mouse
// rests) and a last one at the release; clearing send_drag ends them at once, the last one still
// coming.
TEST_F(PaletteFixture, DragsFollowTheMouseUntilTheReleaseOrThePlugInStops) {
  KeptActions undo;
  CompEffectNode& node = AddPad();
  CustomUISize size;
  view->SetEffect(&node, size);
  AECustomParamControlView& pad = *Row(0).GetControlView();
  gScript.sendDrag = true;
  // A value marked in an earlier drag is kept though the last event marks none.
  struct Case {
    int stopAfter;
    bool firstOnly;
    std::vector<PF_EventType> types;
    SInt32 amount;
  } cases[] = {
      {-1, false, {PF_Event_DO_CLICK, PF_Event_DRAG, PF_Event_DRAG, PF_Event_DRAG}, 60},
      {1, false, {PF_Event_DO_CLICK, PF_Event_DRAG, PF_Event_DRAG}, 40},
      {-1, true, {PF_Event_DO_CLICK, PF_Event_DRAG, PF_Event_DRAG, PF_Event_DRAG}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stopAfter << (c.firstOnly ? " first only" : ""));
    gScript.events.clear();
    gScript.drags = 0;
    gScript.stopAfterDrags = c.stopAfter;
    gScript.firstDragOnly = c.firstOnly;
    if (c.firstOnly) undo.actions.back()->Undo();  // Amount back to 40 would change nothing
    ScriptedMouse mouse({{40, 10, 0}, {40, 10, 0}, {60, 12, 0}, {60, 12, 0}});
    pad.ClickSelf(Down(35, 10));
    EXPECT_EQ(Types(), c.types);
    EXPECT_TRUE(gScript.events.back().lastTime);
    EXPECT_EQ(Amount(node), c.amount);
  }
  EXPECT_EQ(undo.actions.size(), 3u);
}

// The manager shows the effects of the layer of the first selected effect, else of the top
// selected layer: each effect's title band and rows, the host's for the sliders, titled with the
// selected effect's name (else the layer's first) and sized to the rows (height 14 more), "No
// Custom UI" at 150 x 34 otherwise; choosing an effect that draws in the palette opens it, other
// choices only fill it; the contexts open for the effects with effect-window custom UI only; an
// effect that goes is dropped.
TEST_F(PaletteFixture, ManagerShowsTheSelectedLayersEffectsAndSizesTheWindow) {
  CompEffectNode& first = AddPad("First");
  CompEffectNode& second = AddPad("Second");
  gScript.registered = PF_CustomEFlag_COMP;
  CompEffectNode& compOnly = AddPad("Composition Only");
  layer->SetName("Red Solid");
  PluginPaletteManager manager;
  manager.SetWindow(window);
  manager.SetComposition(&graph);
  EXPECT_EQ(manager.GetCandidates(), (std::vector<CompEffectNode*>{&first, &second}));
  auto title = [&] {
    Str255 t;
    window->GetDescriptor(t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  };
  EXPECT_EQ(manager.GetShownEffect(), nullptr);
  EXPECT_EQ(title(), "No Custom UI");
  EXPECT_EQ(window->GetWidth(), 150);
  EXPECT_EQ(window->GetHeight(), 34);
  EXPECT_FALSE(window->IsVisible());

  // A selected layer fills the hidden palette and leaves it hidden.
  layer->SetSelected(true);
  manager.Sync();
  EXPECT_EQ(manager.GetShownLayer(), layer);
  EXPECT_EQ(title(), "First") << "named as the layer's first effect while none is selected";
  EXPECT_FALSE(window->IsVisible());
  // Per effect: its band, Amount, the three drawn rows and Gain.
  constexpr SInt16 kEffectHeight = 18 + 18 + (18 + 30) + (18 + 10) + 18 + 18;
  EXPECT_EQ(window->GetWidth(), EffectParamRow::kWidth);
  EXPECT_EQ(window->GetHeight(), 3 * kEffectHeight + 14);
  EXPECT_EQ(view->CountRows(), 3 * 6);
  SInt32 opened = 0;
  for (const SeenEvent& e : gScript.events) opened += e.type == PF_Event_NEW_CONTEXT;
  EXPECT_EQ(opened, 2) << "only the effects that draw in the effect window";
  Rect limits;
  window->GetMinMaxSize(limits);
  EXPECT_EQ(limits.right, 16000);
  EXPECT_EQ(limits.top, limits.bottom) << "the height stays the content's";

  layer->SetSelected(false);
  manager.Sync();
  EXPECT_EQ(title(), "No Custom UI");
  compOnly.SetSelected(true);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), &first) << "the layer's effects from its first";
  EXPECT_EQ(title(), "Composition Only") << "named as the selected effect";
  EXPECT_FALSE(window->IsVisible()) << "an effect that draws nothing here leaves it hidden";
  compOnly.SetSelected(false);
  second.SetSelected(true);
  manager.Sync();
  EXPECT_EQ(title(), "Second");
  EXPECT_TRUE(window->IsVisible()) << "choosing an effect that draws here opens the palette";
  second.SetSelected(false);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), nullptr);
  EXPECT_EQ(title(), "No Custom UI");
  EXPECT_TRUE(window->IsVisible());

  // An effect of the layer shown removed: a redraw before the palette learns of it sends the
  // dead node nothing, and then the palette shows what is left.
  second.SetSelected(true);
  layer->SetSelected(true);
  manager.Sync();
  ASSERT_EQ(manager.GetShownLayer(), layer);
  std::unique_ptr<CompNode> gone = layer->RemoveEffect(1);
  gone.reset();
  window->Draw(nullptr);
  manager.Sync();
  EXPECT_EQ(view->GetEffects(), (std::vector<CompEffectNode*>{&first, &compOnly}))
      << "the selected effect went: its selected layer is still shown";
  EXPECT_EQ(window->GetHeight(), 2 * kEffectHeight + 14);
  // Without a selected effect or layer: nothing.
  layer->SetSelected(false);
  manager.Sync();
  EXPECT_EQ(title(), "No Custom UI");
  EXPECT_EQ(window->GetHeight(), 34);
  // A source of the selection (the timeline's rows) in place of the layers' own marks.
  manager.SetLayerSelection([&] { return std::vector<const CompLayer*>{layer}; });
  manager.Sync();
  EXPECT_EQ(manager.GetShownLayer(), layer) << "selected where the source says";
}

// The layer's rows: a title band per effect, the host's rows for its sliders and the plug-in's
// for the parameters it draws, stacked in the parameters' order.
TEST_F(PaletteFixture, LayerRowsHoldEveryEffectWithItsStandardAndDrawnRows) {
  CompEffectNode& a = AddPad("A");
  CompEffectNode& b = AddPad("B");
  CustomUISize size{150, 20};
  view->SetEffects({&a, &b}, size);
  EXPECT_EQ(size.width, EffectParamRow::kWidth);
  ASSERT_EQ(view->CountRows(), 12);
  SInt16 top = 0;
  for (SInt32 i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    LPane* row = view->GetSubPanes().at(size_t(i));
    EXPECT_EQ(row->GetFrameRect().top, top);
    top = SInt16(top + row->GetHeight());
    CompEffectNode& node = i < 6 ? a : b;
    switch (i % 6) {
      case 0:
        ASSERT_NE(dynamic_cast<EffectTitleRow*>(row), nullptr);
        EXPECT_EQ(&static_cast<EffectTitleRow*>(row)->GetNode(), &node);
        break;
      case 1:
      case 5: {
        auto* standard = dynamic_cast<EffectParamRow*>(row);
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(standard->GetParamIndex(), i % 6 == 1 ? kAmount : kGain);
        EXPECT_EQ(standard->GetName(), i % 6 == 1 ? "Amount" : "Gain");
        break;
      }
      default:
        EXPECT_NE(dynamic_cast<AECustomParamContainer*>(row), nullptr);
    }
  }
  EXPECT_EQ(size.height, top);
  EXPECT_EQ(static_cast<EffectParamRow*>(view->GetSubPanes().at(1))->GetValueText(), "5");
  // Drawing the rows sends the plug-in its drawn parts only.
  gScript.events.clear();
  window->Show();
  window->Draw(nullptr);
  EXPECT_EQ(gScript.events.size(), 6u);
  view->SetEffects({}, size);
  EXPECT_EQ(view->CountRows(), 0);
}

// A slider row: its track's ends are the slider range's, a press and drag along it sets the
// value as the pointer goes (the composition told each time) and is one undo step; a press
// that changes nothing leaves none; a switched-off effect's row takes no press.
TEST_F(PaletteFixture, ASliderRowFollowsADragAlongItsTrackAsOneUndoStep) {
  KeptActions undo;
  CompEffectNode& node = AddPad();
  CustomUISize size;
  int told = 0;
  view->SetChangeListener([&] { ++told; });
  view->SetEffects({&node}, size);
  auto& amount = *static_cast<EffectParamRow*>(view->GetSubPanes().at(1));
  const Rect track = amount.GetTrackRect();
  EXPECT_EQ(track.left, EffectParamRow::kTrackLeft);
  EXPECT_EQ(track.right, EffectParamRow::kWidth - EffectParamRow::kTrackInset);
  EXPECT_EQ(amount.SliderValueAt(track.left), 0.0);
  EXPECT_EQ(amount.SliderValueAt(track.right), 100.0);
  EXPECT_EQ(amount.SliderValueAt(SInt16(track.right + 50)), 100.0) << "held to the range";
  EXPECT_EQ(amount.SliderValueAt(SInt16((track.left + track.right) / 2)), 50.0);
  const SInt16 v = SInt16((track.top + track.bottom) / 2);
  const auto at = [&](double share) {
    return SInt16(track.left + std::lround(share * (track.right - track.left)));
  };
  {
    ScriptedMouse mouse({{at(0.5), v, 0}, {at(0.75), v, 0}, {at(0.75), v, 0}});
    amount.ClickSelf(Down(at(0.25), v));
  }
  EXPECT_EQ(Amount(node), 75);
  EXPECT_EQ(told, 3) << "a quarter, a half, three quarters";
  ASSERT_EQ(undo.actions.size(), 1u);
  undo.actions[0]->Undo();
  EXPECT_EQ(Amount(node), 5);
  undo.actions[0]->Redo();
  EXPECT_EQ(Amount(node), 75);
  {
    ScriptedMouse mouse({{at(0.75), v, 0}});
    amount.ClickSelf(Down(at(0.75), v));
  }
  EXPECT_EQ(undo.actions.size(), 1u) << "nothing changed";
  node.SetEnabled(false);
  EXPECT_FALSE(amount.TakesEdits());
  {
    ScriptedMouse mouse({{at(0.1), v, 0}});
    amount.ClickSelf(Down(at(0.1), v));
  }
  EXPECT_EQ(Amount(node), 75);

  // The fixed slider (0 to 10, whole numbers) keeps its stored kind.
  node.SetEnabled(true);
  auto& gain = *static_cast<EffectParamRow*>(view->GetSubPanes().at(5));
  const Rect gainTrack = gain.GetTrackRect();
  const SInt16 gv = SInt16((gainTrack.top + gainTrack.bottom) / 2);
  {
    ScriptedMouse mouse(
        {{SInt16(gainTrack.left + (gainTrack.right - gainTrack.left) * 3 / 10), gv, 0}});
    gain.ClickSelf(Down(gainTrack.left, gv));
  }
  const ParameterValue& value = node.GetEffectParameter(kGain)->GetValueAt(graph.GetCurrentTime());
  EXPECT_EQ(value.GetKind(), kFixedValueKind);
  EXPECT_EQ(static_cast<const LongParameterValue&>(value).GetValue(), 3 << 16);
  EXPECT_EQ(gain.GetValueText(), "3");
}

// A press on any of an effect's rows selects that effect alone among the composition's effects
// (the composition window shows its point controls then), Shift adds it; the layers keep their
// selection and the palette keeps its rows, named after the effect pressed.
TEST_F(PaletteFixture, APressOnAnEffectsRowsSelectsItAloneAndShiftAddsIt) {
  CompEffectNode& a = AddPad("A");
  CompEffectNode& b = AddPad("B");
  CompLayer& first = *layer;
  layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  CompEffectNode& c = AddPad("C");
  first.SetSelected(true);
  PluginPaletteManager manager;
  manager.SetWindow(window);
  manager.SetComposition(&graph);
  a.SetSelected(true);
  c.SetSelected(true);
  manager.Sync();
  ASSERT_EQ(manager.GetShownLayer(), layer) << "the top layer's selected effect";
  b.SetSelected(true);
  c.SetSelected(false);
  manager.Sync();
  ASSERT_EQ(view->GetEffects(), (std::vector<CompEffectNode*>{&a, &b}));
  // Rows per effect: its band, Amount, Pad, Badge, Note, Gain.
  const auto row = [&](size_t i) { return view->GetSubPanes().at(i); };
  const auto press = [&](LPane* pane, UInt16 modifiers) {
    const Rect f = pane->GetFrameRect();
    ScriptedMouse mouse({{SInt16(f.left + 4), SInt16(f.top + 4), 0}});
    pane->ClickSelf(Down(SInt16(f.left + 4), SInt16(f.top + 4), modifiers));
  };
  const auto selected = [&] {
    return std::vector<bool>{a.IsSelected(), b.IsSelected(), c.IsSelected()};
  };
  c.SetSelected(true);
  const struct {
    size_t row;
    UInt16 modifiers;
    std::vector<bool> after;
  } cases[] = {
      {6, 0, {false, true, false}},        // B's band: B alone, C of the other layer too
      {1, shiftKey, {true, true, false}},  // A's Amount row with Shift: beside B
      {11, 0, {false, true, false}},       // B's Gain row (its name): B alone again
      {2, 0, {true, false, false}},        // A's drawn Pad row
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row);
    LPane* pane = row(k.row);
    if (auto* container = dynamic_cast<AECustomParamContainer*>(pane))
      pane = container->GetTitleView();
    press(pane, k.modifiers);
    EXPECT_EQ(selected(), k.after);
    EXPECT_TRUE(first.IsSelected()) << "the layers keep their selection";
    EXPECT_FALSE(layer->IsSelected());
  }
  manager.Sync();
  EXPECT_EQ(view->GetEffects(), (std::vector<CompEffectNode*>{&a, &b})) << "the same rows";
  Str255 t;
  window->GetDescriptor(t);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), "A");
}

// A press on a number opens a field over it holding the number; Return takes what was typed (held
// within the valid range, a percentage in percent) as one undo step, Escape leaves the value. A
// layer row offers "None" and the layers from the top, the current one marked, and takes the
// choice as one step. A locked pair takes "x, y", or x alone with y kept in ratio.
TEST_F(PaletteFixture, NumbersAreTypedAndALayerIsChosenInTheRows) {
  KeptActions undo;
  ChoosingTracker tracker;
  // The palette's window lends what the application lends it: the popups, and the undo
  // commander the typed fields' steps go to.
  ServiceSet lent;
  lent.Lend<ContextMenuTracker>(&tracker);
  FixedUndoFallback fallback{undo};
  lent.Lend<UndoFallback>(&fallback);
  window->LendServices(&lent);
  layer->SetName("Back");
  CompLayer& top = graph.AddLayer(std::make_unique<CompLayer>(&clip));
  top.SetName("Front");
  auto made = std::make_unique<CompEffectNode>("Type", nullptr, "Type");
  made->Bind(TypeEffect);
  CompEffectNode& node = *made;
  layer->InsertEffect(std::move(made));
  for (KeyframedParameter* p : node.GetKeyframedParameters()) finder.known.push_back(p);
  // The point's row made a locked pair (as a scale is), its value in per cent.
  KeyframedParameter& where = *node.GetEffectParameter(4);
  where.SetUIAttributes(new FixedSliderLockedPairUIAttributes("Where", 0, 400, 50, true));
  CustomUISize size;
  view->SetEffects({&node}, size);
  ASSERT_EQ(view->CountRows(), 7);
  auto row = [&](size_t i) { return static_cast<EffectParamRow*>(view->GetSubPanes().at(i)); };
  const auto type = [&](EffectParamRow& r, const std::string& text, char end) {
    const Rect value = r.GetValueRect();
    const SInt16 h = SInt16(value.left + 3), v = SInt16((value.top + value.bottom) / 2);
    ScriptedMouse mouse({{h, v, 0}});
    r.ClickSelf(Down(h, v));
    LEditText* field = r.GetValueField();
    if (field == nullptr) return std::string("no field");
    Str255 shown;
    field->GetDescriptor(shown);
    const std::string before(reinterpret_cast<const char*>(shown + 1), shown[0]);
    const UInt8 empty[1] = {0};
    field->SetDescriptor(empty);  // all of it selected: the keys replace it
    for (char c : text + end) {
      EventRecord key{};
      key.what = 3;  // a key down
      key.message = UInt8(c);
      field->HandleKeyPress(key);
    }
    EXPECT_EQ(r.GetValueField(), nullptr) << "the field stays open";
    return before;
  };
  const Time t = graph.GetCurrentTime();
  const auto number = [&](PF_ParamIndex i) {
    return static_cast<const LongParameterValue&>(node.GetEffectParameter(i)->GetValueAt(t))
        .GetValue();
  };
  EXPECT_EQ(type(*row(1), "42", '\r'), "5") << "the field holds the number shown";
  EXPECT_EQ(number(1), 42);
  ASSERT_EQ(undo.actions.size(), 1u);
  EXPECT_EQ(type(*row(1), "900", '\r'), "42");
  EXPECT_EQ(number(1), 100) << "held within the valid range";
  EXPECT_EQ(type(*row(1), "7", 27), "100");
  EXPECT_EQ(number(1), 100) << "Escape leaves the value";
  EXPECT_EQ(undo.actions.size(), 2u);
  type(*row(2), "25", 3);  // Enter
  EXPECT_EQ(number(2), 1 << 14) << "25 per cent";
  EXPECT_EQ(row(2)->GetValueText(), "25.0");
  undo.actions.back()->Undo();
  EXPECT_EQ(number(2), 0);

  // The layer row: "None", Front, Back; Back chosen.
  EffectParamRow& map = *row(3);
  EXPECT_EQ(map.GetValueText(), "None");
  tracker.chosen = 3;
  const Rect mf = map.GetFrameRect();
  const SInt16 mh = SInt16(mf.left + EffectParamRow::kControlLeft + 10);
  const SInt16 mv = SInt16((mf.top + mf.bottom) / 2);
  {
    ScriptedMouse mouse({{mh, mv, 0}});
    map.ClickSelf(Down(mh, mv));
  }
  EXPECT_EQ(tracker.shown, (std::vector<std::string>{"None*", "Front", "Back"}));
  EXPECT_EQ(map.GetValueText(), "Back");
  // A chosen layer is let go of while it is deleted and chosen again when it comes back.
  const auto chosen = [&] {
    return static_cast<const LayerParameterValue&>(node.GetEffectParameter(3)->GetValueAt(t))
        .GetLayerRef();
  };
  EXPECT_TRUE(map.ChooseLayerItem(2));
  EXPECT_EQ(chosen().GetLayerID(), top.GetObjectID());
  SInt32 at = -1;
  std::unique_ptr<CompLayer> removed = graph.RemoveLayer(top.GetObjectID(), &at);
  EXPECT_TRUE(chosen().IsNull());
  EXPECT_EQ(map.GetValueText(), "None");
  graph.AddLayer(std::move(removed), at);
  EXPECT_EQ(chosen().GetLayerID(), top.GetObjectID());
  EXPECT_EQ(map.GetValueText(), "Front");
  EXPECT_TRUE(map.ChooseLayerItem(3));
  const size_t steps = undo.actions.size();
  tracker.chosen = 0;  // the menu let go of
  {
    ScriptedMouse mouse({{mh, mv, 0}});
    map.ClickSelf(Down(mh, mv));
  }
  EXPECT_EQ(tracker.shown, (std::vector<std::string>{"None", "Front", "Back*"}));
  EXPECT_EQ(map.GetValueText(), "Back");
  EXPECT_TRUE(map.ChooseLayerItem(1));
  EXPECT_EQ(map.GetValueText(), "None");
  EXPECT_EQ(undo.actions.size(), steps + 1);

  // The locked pair: x alone keeps the ratio (50 : 50), both set both.
  const auto pair = [&] {
    const ParameterValue& v = where.GetValueAt(t);
    return std::make_pair(v.GetDimension(0), v.GetDimension(1));
  };
  type(*row(4), "80", '\r');
  EXPECT_NEAR(pair().first, pair().second, 1e-4) << "locked: the ratio kept";
  EXPECT_GT(pair().first, 0.5);
  type(*row(4), "100, 200", '\r');
  EXPECT_NEAR(pair().second / pair().first, 2.0, 1e-4);

  // An angle: revolutions and degrees as shown, or degrees alone; a point in pixels of the
  // 30 x 20 layer, or x alone.
  const auto dimension = [&](PF_ParamIndex i, SInt32 d) {
    return node.GetEffectParameter(i)->GetValueAt(t).GetDimension(d);
  };
  EXPECT_EQ(type(*row(5), "1x 30", '\r'), "0x 0.0") << "a press without a drag opens the field";
  EXPECT_DOUBLE_EQ(dimension(5, 0), 390.0);
  type(*row(5), "-45.5", '\r');
  EXPECT_DOUBLE_EQ(dimension(5, 0), -45.5);
  EXPECT_EQ(type(*row(6), "6, 5", '\r'), "15.0, 10.0");
  EXPECT_NEAR(dimension(6, 0), 20.0, 1e-4) << "6 of 30 pixels: 20 per cent";
  EXPECT_NEAR(dimension(6, 1), 25.0, 1e-4);
  type(*row(6), "15", '\r');
  EXPECT_NEAR(dimension(6, 0), 50.0, 1e-4);
  EXPECT_NEAR(dimension(6, 1), 25.0, 1e-4) << "y kept";
  window->LendServices(nullptr);
}

// Rows taller than the height the window may take: the window keeps to it, a scroll bar beside
// the rows moves them by lines, pages and its thumb within their height; new rows start at the
// top, and rows that fit need no bar.
TEST_F(PaletteFixture, RowsTallerThanTheScreenScrollInAWindowThatFitsIt) {
  CompEffectNode& a = AddPad("A");
  AddPad("B");
  AddPad("C");
  PluginPaletteManager manager;
  manager.SetWindow(window);
  manager.SetMaxHeight(200);
  manager.SetComposition(&graph);
  layer->SetSelected(true);
  manager.Sync();
  constexpr SInt16 kEffectHeight = 18 + 18 + (18 + 30) + (18 + 10) + 18 + 18;
  EXPECT_EQ(window->GetHeight(), 200);
  EXPECT_EQ(window->GetWidth(), EffectParamRow::kWidth + PluginPaletteManager::kScrollBarWidth);
  LScrollBar* bar = manager.GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFrameRect().left, EffectParamRow::kWidth);
  EXPECT_EQ(bar->GetHeight(), 200 - PluginPaletteManager::kTitleExtra);
  const SInt32 most = 3 * kEffectHeight - (200 - PluginPaletteManager::kTitleExtra);
  EXPECT_EQ(bar->GetMaxValue(), most);
  window->Show();
  LPane* first = view->GetSubPanes().at(0);
  const auto track = [&](SInt16 part, SInt32 value = 0) {
    SScrollTrack t{bar, part, value};
    manager.ListenToMessage(msg_ScrollTrack, &t);
    return first->GetFrameRect().top;
  };
  EXPECT_EQ(track(21), -PluginPaletteManager::kScrollLine) << "a line down";
  EXPECT_EQ(track(20), 0) << "a line up";
  EXPECT_EQ(track(20), 0) << "no further than the top";
  EXPECT_EQ(track(23),
            -(200 - PluginPaletteManager::kTitleExtra - PluginPaletteManager::kScrollLine))
      << "a page down";
  EXPECT_EQ(track(129, 10000), -most) << "the thumb, held to the end";
  EXPECT_EQ(manager.GetScrolled(), most);
  EXPECT_EQ(bar->GetValue(), most);

  // Another layer's rows, that fit: from the top, without the bar.
  layer->SetSelected(false);
  layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  CompEffectNode& d = AddPad("D");
  d.SetSelected(true);
  manager.Sync();
  ASSERT_EQ(view->GetEffects(), (std::vector<CompEffectNode*>{&d}));
  EXPECT_EQ(manager.GetScrolled(), 0);
  EXPECT_EQ(view->GetSubPanes().at(0)->GetFrameRect().top, 0);
  EXPECT_EQ(manager.GetScrollBar(), nullptr);
  EXPECT_EQ(window->GetHeight(), kEffectHeight + PluginPaletteManager::kTitleExtra);
  EXPECT_EQ(window->GetWidth(), EffectParamRow::kWidth);
  (void)a;
}

// The saved state names the effect shown (its layer's first) by its and its layer's ids; applied
// to a palette that shows nothing yet it shows that layer's effects again (none when the effect
// went), and the window's visibility.
TEST_F(PaletteFixture, TheSavedStateBringsTheEffectBack) {
  AddPad("First");
  layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  CompEffectNode& second = AddPad("Second");
  AddPad("Third");
  PluginPaletteManager manager;
  manager.SetWindow(window);
  manager.SetComposition(&graph);
  manager.ShowEffect(&second);
  PluginPaletteState saved(Rect{0, 0, 10, 10}, false, false);
  saved.Capture(manager);
  EXPECT_EQ(saved.GetEffectID(), second.GetObjectID());
  EXPECT_EQ(saved.GetLayerID(), layer->GetObjectID());
  manager.ShowEffect(nullptr);
  ASSERT_TRUE(window->IsVisible());

  PluginPaletteState read = saved;
  read.Capture(manager);  // shows nothing: the ids stay
  read.ApplyToWindow(*window);
  EXPECT_EQ(manager.GetShownEffect(), &second);
  EXPECT_FALSE(window->IsVisible()) << "saved hidden";

  manager.ShowEffect(nullptr);
  read.SetIDs(ObjectID{99, 99}, layer->GetObjectID());
  read.ApplyToWindow(*window);
  EXPECT_EQ(manager.GetShownEffect(), nullptr) << "an effect that went is not shown";
}

TEST_F(PaletteFixture, AWindowWithoutTheViewIsRefused) {
  SWindowInfo info;
  auto* bare = new LWindow(info, nullptr);
  PluginPaletteManager manager;
  try {
    manager.SetWindow(bare);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
  EXPECT_EQ(manager.GetWindow(), nullptr);
  delete bare;
}

// A checkbox row turns its value over at a press on its box, one undo step each; while "Link
// Vertical" is on the "Vertical" row shows the "Horizontal" value, greyed and taking no edits,
// and with the link off its own value again.
TEST_F(PaletteFixture, ACheckboxTurnsOverAndLinkVerticalMakesVerticalFollowHorizontal) {
  KeptActions undo;
  auto made = std::make_unique<CompEffectNode>("Link", nullptr, "Link");
  made->Bind(LinkEffect);
  CompEffectNode& node = *made;
  layer->InsertEffect(std::move(made));
  for (KeyframedParameter* p : node.GetKeyframedParameters()) finder.known.push_back(p);
  CustomUISize size;
  view->SetEffects({&node}, size);
  ASSERT_EQ(view->CountRows(), 4);
  auto row = [&](size_t i) { return static_cast<EffectParamRow*>(view->GetSubPanes().at(i)); };
  EffectParamRow& link = *row(1);
  EffectParamRow& horizontal = *row(2);
  EffectParamRow& vertical = *row(3);
  EXPECT_EQ(link.GetControlKind(), kCheckboxControl);
  EXPECT_TRUE(horizontal.SetDimensionNow(0, 10.0));
  ASSERT_EQ(undo.actions.size(), 1u) << "a set of its own is a step of its own";
  EXPECT_EQ(horizontal.GetValueText(), "10.0");
  EXPECT_EQ(vertical.GetValueText(), "10.0") << "Vertical follows Horizontal";
  EXPECT_FALSE(vertical.TakesEdits());
  EXPECT_EQ(LinkedHorizontalOf(node, vertical.GetParamIndex(), graph.GetCurrentTime()),
            horizontal.GetParamIndex());
  EXPECT_EQ(LinkedHorizontalOf(node, horizontal.GetParamIndex(), graph.GetCurrentTime()), 0);

  const Rect box = link.GetFrameRect();
  const SInt16 bh = SInt16(box.left + EffectParamRow::kControlLeft + 3);
  const SInt16 bv = SInt16((box.top + box.bottom) / 2);
  {
    ScriptedMouse mouse({{bh, bv, 0}});
    link.ClickSelf(Down(bh, bv));
  }
  ASSERT_EQ(undo.actions.size(), 2u);
  EXPECT_EQ(vertical.GetValueText(), "0.0") << "unlinked: its own value";
  EXPECT_TRUE(vertical.TakesEdits());
  undo.actions[1]->Undo();
  EXPECT_EQ(vertical.GetValueText(), "10.0");
  // A press left of the box, on the name, changes nothing.
  {
    ScriptedMouse mouse({{10, bv, 0}});
    link.ClickSelf(Down(10, bv));
  }
  EXPECT_EQ(undo.actions.size(), 2u);
}

}  // namespace
