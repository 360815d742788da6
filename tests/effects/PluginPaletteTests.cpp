// The effect controls palette without a screen: a small plug-in of the test's own that registers
// effect-window custom UI with a drawn control, a drawn title and a plain title, and a slider
// that its control sets. The rows the view builds, the events it sends for drawing and clicks
// (drags included), the value written back as one undo step, the manager's choice of effect and
// window size, and the palette state's stream form.
#include <gtest/gtest.h>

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
#include "effects/PluginCustomUI.h"
#include "effects/PluginPalette.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/effects/KeptActions.h"
#include "tests/ui/UITestSupport.h"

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
    SetParameterFinder(&finder);
  }
  void TearDown() override {
    SetParameterFinder(nullptr);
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
  NodeGraph graph{&services};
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
      EXPECT_EQ(f.right - f.left, rows[i].width - 37);
    }
  }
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

  pad.ClickSelf(Down(SInt16(f.left + 10), SInt16(f.top + 5)));  // 42 again: no change
  EXPECT_EQ(undo.actions.size(), 1u);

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

// The manager shows the first selected effect with effect-window custom UI: titled with its name
// and sized to its rows (height 14 more), "No Custom UI" at 150 x 34 otherwise; choosing an effect
// opens the palette; an effect that goes is dropped.
TEST_F(PaletteFixture, ManagerShowsTheFirstSelectedEffectAndSizesTheWindow) {
  CompEffectNode& first = AddPad("First");
  CompEffectNode& second = AddPad("Second");
  gScript.registered = PF_CustomEFlag_COMP;
  CompEffectNode& compOnly = AddPad("Composition Only");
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

  compOnly.SetSelected(true);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), nullptr) << "no effect-window UI";
  second.SetSelected(true);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), &second);
  EXPECT_EQ(title(), "Second");
  EXPECT_EQ(window->GetWidth(), 300);
  EXPECT_EQ(window->GetHeight(), 94 + 14);
  EXPECT_TRUE(window->IsVisible());
  Rect limits;
  window->GetMinMaxSize(limits);
  EXPECT_EQ(limits.right, 16000);
  EXPECT_EQ(limits.top, limits.bottom) << "the height stays the content's";
  first.SetSelected(true);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), &first);
  first.SetSelected(false);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), &second);

  // The shown effect removed: a redraw before the palette learns of it sends the dead node
  // nothing, and then the palette says so.
  std::unique_ptr<CompNode> gone = layer->RemoveEffect(1);
  gone.reset();
  ASSERT_TRUE(window->IsVisible());
  window->Draw(nullptr);
  manager.Sync();
  EXPECT_EQ(manager.GetShownEffect(), nullptr);
  EXPECT_EQ(title(), "No Custom UI");
  EXPECT_EQ(window->GetHeight(), 34);
}

// The saved state names the effect shown by its and its layer's ids; applied to a palette that
// shows nothing yet it shows that effect again (none when it went), and the window's visibility.
TEST_F(PaletteFixture, TheSavedStateBringsTheEffectBack) {
  AddPad("First");
  CompEffectNode& second = AddPad("Second");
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

}  // namespace
