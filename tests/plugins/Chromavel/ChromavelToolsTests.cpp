// The tools window through PF_Cmd_EVENT: the panel's drawing and clicks, sampling drags in the
// composition window that build a key, the fine-tuning rows, and the messages of refused picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/Chromavel/HostKeyingEngine.h"
#include "plugins/Chromavel/KeyerDraw.h"
#include "tests/plugins/host/TestHost.h"

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

using namespace chromavel;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

std::vector<std::string> gInfo;

PF_Err PF_CALL InfoText(void*, const char* first, const char* second) {
  gInfo.push_back(std::string(first) + "|" + second);
  return PF_Err_NONE;
}

struct Tools {
  Tools() : host(30, 20), input(30, 20), output(30, 20) {
    canvas.width = 300;
    canvas.height = 120;
    canvas.pixels.assign(300 * 120, 0x123456);
    context.w_type = PF_Window_EFFECT;
    context.cgrafptr = &canvas;
    contextPointer = &context;
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    host.InData().global_data = host.OutData().global_data;
    host.BuildParams(input);
    PF_ArbParamsExtra x{};
    x.which_function = PF_Arbitrary_NEW_FUNC;
    x.refconPV = KeyerReference();
    x.args[0] = &host.Param(1).u.arb_d.value;
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &x), PF_Err_NONE);
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    gInfo.clear();
  }
  ~Tools() {
    host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
  }
  KeyerSettings& Settings() { return *static_cast<KeyerSettings*>(*host.Param(1).u.arb_d.value); }
  uint32_t Pixel(int x, int y) const { return canvas.pixels[size_t(y * 300 + x)]; }

  PF_EventExtra Event(int32_t window, PF_EventType type, int index = 1, int area = PF_EA_CONTROL) {
    context.w_type = window;
    PF_EventExtra e{};
    e.contextH = &contextPointer;
    e.e_type = type;
    e.effect_win.index = index;
    e.effect_win.area = area;
    e.effect_win.current_frame = PF_Rect{0, 0, 80, 262};
    e.effect_win.param_title_frame = PF_Rect{0, 0, 16, 262};
    e.cbs.info_draw_text = InfoText;
    return e;
  }
  PF_Err Send(PF_EventExtra& e) {
    for (int i = 0; i <= 6; ++i) host.Param(i).uu.change_flags = 0;
    return host.Call(EffectMain, PF_Cmd_EVENT, nullptr, &e);
  }
  void ClickPanel(int x, int y) {
    PF_EventExtra e = Event(PF_Window_EFFECT, PF_Event_DO_CLICK);
    e.u.do_click.screen_point = PF_Point{int16_t(y), int16_t(x)};
    Send(e);
  }
  // A drag over the composition: the click, one drag event per point, the last on release.
  void Pick(const std::vector<std::pair<int, int>>& points) {
    PF_EventExtra e = Event(PF_Window_COMP, PF_Event_DO_CLICK);
    e.u.do_click.screen_point = PF_Point{int16_t(points[0].second), int16_t(points[0].first)};
    Send(e);
    ASSERT_TRUE(e.u.do_click.send_drag);
    ASSERT_TRUE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
    for (size_t i = 0; i < points.size(); ++i) {
      PF_DoClickEventInfo click = e.u.do_click;
      e = Event(PF_Window_COMP, PF_Event_DRAG);
      e.u.do_click = click;
      e.u.do_click.screen_point = PF_Point{int16_t(points[i].second), int16_t(points[i].first)};
      e.u.do_click.last_time = i + 1 == points.size();
      Send(e);
      EXPECT_TRUE(host.Param(1).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);
    }
  }

  TestHost host;
  TestWorld input, output;
  draw::TestCanvas canvas;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPointer = nullptr;
};

constexpr uint32_t kRed = 0x0000FF, kBlack = 0;

// The host build draws onto the test canvas; the Windows builds draw through GDI.
#if defined(_WIN32)
constexpr bool kCanvas = false;
#else
constexpr bool kCanvas = true;
#endif

}  // namespace

TEST(ChromavelTools, PanelShowsTheSelectedOperationAndView) {
  if (!kCanvas) GTEST_SKIP() << "drawn through GDI in this build";
  Tools t;
  t.Settings().currentOperation = 3;
  t.Settings().viewMode = 2;
  PF_EventExtra e = t.Event(PF_Window_EFFECT, PF_Event_DRAW);
  t.Send(e);
  EXPECT_TRUE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
  for (int k = 0; k < 8; ++k) {
    const int x = 20 * (k % 4), y = k < 4 ? 0 : 20;
    EXPECT_EQ(t.Pixel(x, y), k == 2 ? kRed : kBlack) << "operation " << k + 1;
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t.Pixel(20 * k, 55), k == 1 ? kRed : kBlack) << k + 1;
  EXPECT_EQ(t.Pixel(200, 0), kBlack);  // the help button's edge
  EXPECT_EQ(t.Pixel(150, 50), draw::ButtonFaceColour());
  const std::vector<std::string> texts = {"85,20:Clean FG Noise", "85,60:Matte"};
  EXPECT_EQ(t.canvas.texts, texts);

  // While a pick goes on the panel is not drawn, the event still taken.
  EngineOf(t.host.InData().sequence_data)->samplingInProgress = 1;
  t.canvas.texts.clear();
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAW);
  t.Send(e);
  EXPECT_TRUE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
  EXPECT_TRUE(t.canvas.texts.empty());
  // The composition window draws nothing and takes the event; an unknown row is left alone.
  e = t.Event(PF_Window_COMP, PF_Event_DRAW);
  t.Send(e);
  EXPECT_TRUE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAW, 5);
  t.Send(e);
  EXPECT_FALSE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
}

TEST(ChromavelTools, SliderRowsShowTheirValues) {
  if (!kCanvas) GTEST_SKIP() << "drawn through GDI in this build";
  Tools t;
  t.Settings().transparencySlider = 0.5f;
  PF_EventExtra e = t.Event(PF_Window_EFFECT, PF_Event_DRAW, 2, PF_EA_PARAM_TITLE);
  t.Send(e);
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAW, 3, PF_EA_PARAM_TITLE);
  t.Send(e);
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAW, 2, PF_EA_CONTROL);
  t.Send(e);
  const std::vector<std::string> texts = {"15,12:Spill",  "114,12:0.00", "15,12:Transparency",
                                          "114,12: 0.50", "10,10: 0.00", "232,10: 1.00",
                                          "107,-4: 0.00"};
  EXPECT_EQ(t.canvas.texts, texts);
  EXPECT_EQ(t.canvas.lines, 6);  // the track's three lines and the marker's three
}

TEST(ChromavelTools, PanelClicks) {
  Tools t;
  t.Settings().spillSlider = 0.25f;
  t.ClickPanel(70, 5);  // the fourth operation
  EXPECT_EQ(t.Settings().currentOperation, 4);
  EXPECT_EQ(t.Settings().spillSlider, 0.0f);
  EXPECT_TRUE(t.host.Param(1).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_TRUE(t.host.Param(3).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);  // rows redrawn
  ASSERT_FALSE(gInfo.empty());
  EXPECT_EQ(gInfo.back(), "|");
  t.Settings().spillSlider = 0.25f;
  t.ClickPanel(61, 19);  // the same operation: nothing changes
  EXPECT_EQ(t.Settings().spillSlider, 0.25f);
  EXPECT_FALSE(t.host.Param(1).uu.change_flags);
  t.ClickPanel(0, 20);  // row T + 20 is the second row
  EXPECT_EQ(t.Settings().currentOperation, 5);
  t.ClickPanel(80, 5);  // just past the grid
  t.ClickPanel(5, 40);
  EXPECT_EQ(t.Settings().currentOperation, 5);
  t.ClickPanel(45, 60);  // the third view
  EXPECT_EQ(t.Settings().viewMode, 3);
  // Help: this host cannot name the plug-in's file, so there is no help and no path kept.
  t.ClickPanel(210, 5);
  const auto* globals = static_cast<const KeyerGlobals*>(*t.host.InData().global_data);
  EXPECT_EQ(globals->helpFilePath[0], 0);
  if (kCanvas) {
    EXPECT_EQ(t.Pixel(202, 5), 0x4D4D4Du);  // the pressed image drawn
  }
  // A title-row click is not taken.
  PF_EventExtra e = t.Event(PF_Window_EFFECT, PF_Event_DO_CLICK, 1, PF_EA_PARAM_TITLE);
  t.Send(e);
  EXPECT_FALSE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
}

TEST(ChromavelTools, PicksInTheCompositionBuildTheKey) {
  Tools t;
  t.input.Generate([](int x, int y) {
    const bool fg = x >= 10 && x < 20 && y >= 5 && y < 15;
    return fg ? PF_Pixel{255, 220, 120, 90} : PF_Pixel{255, 20, uint8_t(190 + (x + y) % 5), 30};
  });
  // Before any render there is no copy to sample.
  PF_EventExtra e = t.Event(PF_Window_COMP, PF_Event_DRAG);
  e.u.do_click.screen_point = PF_Point{2, 2};
  t.Send(e);
  ASSERT_FALSE(gInfo.empty());
  EXPECT_EQ(gInfo.back(), "Empty Offscreen Buf|");
  ASSERT_EQ(t.host.Call(EffectMain, PF_Cmd_RENDER, t.output.World()), PF_Err_NONE);

  t.Pick({{2, 2}, {3, 2}});  // Select BG Color over the screen
  EXPECT_EQ(gInfo.back(), "Select BG Color  r:  20, g: 190, b:  30|");
  EXPECT_EQ(t.Settings().backingColour[1], float(((194 + 190) * 256) / 2));
  EXPECT_EQ(EngineOf(t.host.InData().sequence_data)->samplingInProgress, 0);
  EXPECT_EQ(t.canvas.pixels.size(), 300u * 120u);
  t.ClickPanel(25, 5);  // Clean BG Noise over the rest of the screen's noise
  std::vector<std::pair<int, int>> screen;
  for (int x = 0; x < 6; ++x) screen.push_back({x, 20 - 1 - x});
  t.Pick(screen);
  t.ClickPanel(45, 5);  // Clean FG Noise over the foreground
  t.Pick({{12, 8}});
  t.Settings().viewMode = kViewMatte;
  ASSERT_EQ(t.host.Call(EffectMain, PF_Cmd_RENDER, t.output.World()), PF_Err_NONE);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool fg = x >= 10 && x < 20 && y >= 5 && y < 15;
      ASSERT_EQ(t.output.At(x, y).red, fg ? 255 : 0) << x << "," << y;
    }
  // A point beyond the copy is refused by name.
  e = t.Event(PF_Window_COMP, PF_Event_DRAG);
  e.u.do_click.screen_point = PF_Point{3, 30};
  t.Send(e);
  EXPECT_EQ(gInfo.back(), "Out of Bounds X:  30, Y:   3|");
  // A click outside the layer starts nothing.
  e = t.Event(PF_Window_COMP, PF_Event_DO_CLICK);
  e.u.do_click.screen_point = PF_Point{-3, 40};
  t.Send(e);
  EXPECT_FALSE(e.u.do_click.send_drag);
  EXPECT_FALSE(e.evt_out_flags & PF_EO_HANDLED_EVENT);
}

TEST(ChromavelTools, FineTuningRows) {
  Tools t;
  t.input.Fill(PF_Pixel{255, 20, 190, 30});
  ASSERT_EQ(t.host.Call(EffectMain, PF_Cmd_RENDER, t.output.World()), PF_Err_NONE);
  t.Pick({{2, 2}});
  // Outside fine tuning the rows refuse a drag.
  PF_EventExtra e = t.Event(PF_Window_EFFECT, PF_Event_DO_CLICK, 2);
  t.Send(e);
  EXPECT_EQ(gInfo.back(), "Not in fine tuning mode.|");
  EXPECT_FALSE(e.u.do_click.send_drag);
  t.ClickPanel(70, 5);
  e = t.Event(PF_Window_EFFECT, PF_Event_DO_CLICK, 2);
  t.Send(e);
  EXPECT_EQ(gInfo.back(), "No colors selected.|");
  // A fine-tuning pick: the sliders show the radii at the selection.
  t.input.Fill(PF_Pixel{255, 120, 190, 30});
  ASSERT_EQ(t.host.Call(EffectMain, PF_Cmd_RENDER, t.output.World()), PF_Err_NONE);
  t.Pick({{4, 4}});
  EXPECT_EQ(t.Settings().fineTuningActive, 1);
  EXPECT_GT(t.Settings().spillSlider, 0.0f);
  EXPECT_EQ(t.Settings().spillSlider, t.Settings().transparencySlider);  // middle is outer here
  EXPECT_GT(t.Settings().spillSlider, t.Settings().detailSlider);
  e = t.Event(PF_Window_EFFECT, PF_Event_DO_CLICK, 2);
  t.Send(e);
  EXPECT_TRUE(e.u.do_click.send_drag);
  EXPECT_EQ(e.u.do_click.continue_refcon[0], 1);
  // The first drag after the click only disarms; released at once it changes nothing.
  PF_DoClickEventInfo click = e.u.do_click;
  const float before = t.Settings().spillSlider;
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAG, 2);
  e.u.do_click = click;
  e.u.do_click.last_time = 1;
  t.Send(e);
  EXPECT_EQ(t.Settings().spillSlider, before);
  EXPECT_EQ(e.u.do_click.continue_refcon[0], 0);
  // Released further on, the host's mouse at 0: the value goes to 0 and the outer radius follows.
  click = e.u.do_click;
  e = t.Event(PF_Window_EFFECT, PF_Event_DRAG, 2);
  e.u.do_click = click;
  e.u.do_click.last_time = 1;
  t.Send(e);
  EXPECT_EQ(t.Settings().detailSlider, t.Settings().spillSlider);  // all three pushed down
  EXPECT_LT(t.Settings().spillSlider, before);
  EXPECT_TRUE(t.host.Param(1).uu.change_flags & PF_ChangeFlag_CHANGED_VALUE);
}
