// "Tone Align": three reference colours mapped onto three targets by a curve per channel, the
// sampling into the sequence data and the effect window's links.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

enum {
  kView = 1,
  kStrength,
  kOriginalTopic,
  kSampleSource,
  kOriginalWhite,
  kOriginalMid,
  kOriginalBlack,
  kTargetTopic,
  kSampleTarget,
  kTargetLayer,
  kTargetWhite,
  kTargetMid,
  kTargetBlack,
  kEndTopic,
  kBlend
};

void Ramp(TestWorld& w) {
  w.Generate(
      [](int x, int y) { return Px(uint8_t(y ? 255 : 0), uint8_t(x), uint8_t(x / 2), 200); });
}

// An inner area of dark (10), mid (125) and bright (240) greys; the border, outside the inner
// nine tenths, and a pixel of alpha 240 hold extremes the sampling must not see.
void Tonal(TestWorld& w, int dark, int bright) {
  w.Generate([&](int x, int y) {
    if (x == 0 || y == 0 || x == 19 || y == 19) return Px(255, 255, 255, 255);
    if (x == 5 && y == 5) return Px(240, 0, 0, 0);
    const int v = x < 7 ? dark : x < 13 ? 125 : bright;
    return Px(255, uint8_t(v), uint8_t(v), uint8_t(v));
  });
}

struct Align {
  FxHarness h{"Tonealign", 20, 20};
  TestWorld target{20, 20};
  Align() {
    EXPECT_EQ(h.host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    Tonal(h.input, 10, 240);
    Tonal(target, 30, 200);
  }
  // A render with the sequence data the host keeps for the effect.
  void Render(bool withTarget) {
    h.host.BuildParams(h.input);
    h.host.SetLayerFrame(kTargetLayer, 0, withTarget ? &target : nullptr);
    ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()), PF_Err_NONE);
    EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
    EXPECT_EQ(h.host.LiveWorlds(), 0);
  }
  std::vector<uint8_t> Sequence() { return h.host.HandleBytes(h.host.InData().sequence_data); }
  // A click in the title area of a link row, x pixels right of the row's origin.
  PF_Err Click(int index, int x) {
    PF_ContextRecord record{};
    record.w_type = PF_Window_EFFECT;
    PF_ContextRecord* pointer = &record;
    PF_EventExtra e{};
    e.contextH = &pointer;
    e.e_type = PF_Event_DO_CLICK;
    e.effect_win.index = index;
    e.effect_win.area = PF_EA_PARAM_TITLE;
    e.effect_win.param_title_frame = PF_Rect{100, 10, 112, 210};  // origin (97, 100)
    e.u.do_click.screen_point.h = int16_t(97 + x);
    e.u.do_click.screen_point.v = 105;
    const PF_Err err = h.host.Call(EffectMain, PF_Cmd_EVENT, nullptr, &e);
    handled = e.evt_out_flags;
    dragging = e.u.do_click.send_drag;
    return err;
  }
  int32_t handled = 0;
  int dragging = 0;
};

PF_Pixel At(const std::vector<uint8_t>& bytes, size_t offset) {
  PF_Pixel p;
  std::memcpy(&p, bytes.data() + offset, sizeof p);
  return p;
}

TEST(Tonealign, Parameters) {
  FxHarness h("Tonealign", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 15u);
  EXPECT_EQ(h.host.NamesText(0), "Original Colors|Changed Colors");
  EXPECT_EQ(d[0].u.pd.dephault, 2);
  EXPECT_EQ(d[1].u.fd.dephault, 0x8000);
  for (int k : {2, 3, 7, 8, 13}) EXPECT_EQ(d[size_t(k)].ui_flags, PF_PUI_TOPIC) << k;
  EXPECT_EQ(d[5].u.cd.dephault, Px(255, 127, 127, 127));
  EXPECT_EQ(d[9].param_type, PF_Param_LAYER);
  EXPECT_EQ(d[12].u.cd.dephault, Px(255, 0, 0, 0));
  EXPECT_STREQ(d[13].name, "");
  EXPECT_NE(h.host.RegisteredEvents(), 0);
}

TEST(Tonealign, TheOriginalViewKeepsTheInputAndTheDefaultsNearlySo) {
  // The targets pass through the framework's HSV, whose bytes come back as value x 255 / 65536:
  // a grey g returns as g - 1, so the default curves lie a level under the identity.
  for (int view : {1, 2}) {
    FxHarness h("Tonealign", 256, 2);
    Ramp(h.input);
    h.Set([&](TestHost& host) { host.SetPopup(kView, view); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    if (view == 1) {
      EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
      continue;
    }
    for (int x = 0; x < 256; ++x) {
      EXPECT_LE(h.input.At(x, 1).red - h.output.At(x, 1).red, 1) << x;
      EXPECT_GE(h.input.At(x, 1).red - h.output.At(x, 1).red, 0) << x;
    }
  }
}

TEST(Tonealign, TheCurvesMapTheReferencesOntoTheTargets) {
  // Greys: black 0 -> 20, mid 127 -> 100, white 255 -> 230 at full strength, each a level less
  // through the HSV round trip (19, 99, 229). Below the mid a line through (127, 99) of slope
  // 80/127; above it one of slope 130/128.
  FxHarness h("Tonealign", 256, 2);
  Ramp(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kStrength, 1);
    host.Param(kTargetBlack).u.cd.value = Px(255, 20, 20, 20);
    host.Param(kTargetMid).u.cd.value = Px(255, 100, 100, 100);
    host.Param(kTargetWhite).u.cd.value = Px(255, 230, 230, 230);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  const int want[][2] = {{0, 19},   {1, 19},    {63, 58},   {126, 98},
                         {127, 99}, {128, 100}, {200, 173}, {255, 229}};
  for (const auto& w : want) EXPECT_EQ(h.output.At(w[0], 1).red, w[1]) << w[0];
  // Transparent pixels are left alone.
  EXPECT_EQ(h.output.At(200, 0), h.input.At(200, 0));
  // Strength 0: the original's saturation and value, the target's hue; greys stay greys.
  h.Set([](TestHost& host) {
    host.SetFixed(kStrength, 0);
    host.Param(kTargetWhite).u.cd.value = Px(255, 255, 0, 0);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(255, 1).red, 254);
}

TEST(Tonealign, EveryRenderSamplesTheLayerAndTheTarget) {
  Align a;
  a.Render(true);
  const std::vector<uint8_t> s = a.Sequence();
  ASSERT_EQ(s.size(), 26u);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 1);
  EXPECT_EQ(At(s, 2), Px(255, 240, 240, 240));  // source white
  EXPECT_EQ(At(s, 6), Px(255, 125, 125, 125));  // mid: the band 112 .. 137
  EXPECT_EQ(At(s, 10), Px(255, 10, 10, 10));
  EXPECT_EQ(At(s, 14), Px(255, 30, 30, 30));  // target black, mid, white
  EXPECT_EQ(At(s, 18), Px(255, 125, 125, 125));
  EXPECT_EQ(At(s, 22), Px(255, 200, 200, 200));
  // Without a target its flag clears.
  a.Render(false);
  EXPECT_EQ(a.Sequence()[1], 0);
}

TEST(Tonealign, NothingAboveAlpha240SamplesBlackWhiteAndTheirAverage) {
  Align a;
  a.h.input.Fill(Px(240, 90, 90, 90));
  a.Render(false);
  const std::vector<uint8_t> s = a.Sequence();
  EXPECT_EQ(At(s, 2), Px(255, 255, 255, 255));
  EXPECT_EQ(At(s, 6), Px(255, 127, 127, 127));
  EXPECT_EQ(At(s, 10), Px(255, 0, 0, 0));
}

TEST(Tonealign, TheLinksFillTheReferencesFromTheSamples) {
  Align a;
  a.Render(true);
  // The host measures 6 pixels a character: All at 2 .. 20, White 26 .. 56, Mid 62 .. 80, Black
  // 86 .. 116, Reset 122 .. 152 right of the origin.
  ASSERT_EQ(a.Click(kSampleSource, 10), PF_Err_NONE);  // All
  EXPECT_EQ(a.handled, PF_EO_HANDLED_EVENT);
  EXPECT_EQ(a.dragging, 1);
  EXPECT_EQ(a.h.host.Param(kOriginalWhite).u.cd.value, Px(255, 240, 240, 240));
  EXPECT_EQ(a.h.host.Param(kOriginalMid).u.cd.value, Px(255, 125, 125, 125));
  EXPECT_EQ(a.h.host.Param(kOriginalBlack).u.cd.value, Px(255, 10, 10, 10));
  EXPECT_EQ(a.h.host.Param(kOriginalBlack).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  // One link of the target row sets its one colour only.
  ASSERT_EQ(a.Click(kSampleTarget, 90), PF_Err_NONE);  // Black
  EXPECT_EQ(a.h.host.Param(kTargetBlack).u.cd.value, Px(255, 30, 30, 30));
  EXPECT_EQ(a.h.host.Param(kTargetWhite).u.cd.value, Px(255, 255, 255, 255));
  EXPECT_EQ(a.h.host.Param(kTargetWhite).uu.change_flags, 0);
  // Between two links nothing is applied, but the event is still the effect's.
  a.h.host.BuildParams(a.h.input);
  ASSERT_EQ(a.Click(kSampleSource, 22), PF_Err_NONE);
  EXPECT_EQ(a.handled, PF_EO_HANDLED_EVENT);
  EXPECT_EQ(a.dragging, 0);
  EXPECT_EQ(a.h.host.Param(kOriginalWhite).uu.change_flags, 0);
}

TEST(Tonealign, ResetRestoresTheDefaultsEvenBeforeAnySample) {
  Align a;
  a.h.host.BuildParams(a.h.input);
  a.h.host.Param(kOriginalWhite).u.cd.value = Px(255, 1, 2, 3);
  a.h.host.Param(kOriginalBlack).u.cd.value = Px(255, 4, 5, 6);
  ASSERT_EQ(a.Click(kSampleSource, 130), PF_Err_NONE);
  EXPECT_EQ(a.h.host.Param(kOriginalWhite).u.cd.value, Px(255, 255, 255, 255));
  EXPECT_EQ(a.h.host.Param(kOriginalMid).u.cd.value, Px(255, 127, 127, 127));
  EXPECT_EQ(a.h.host.Param(kOriginalBlack).u.cd.value, Px(255, 0, 0, 0));
  EXPECT_EQ(a.h.host.Param(kOriginalBlack).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  // All before a sample changes nothing.
  a.h.host.BuildParams(a.h.input);
  ASSERT_EQ(a.Click(kSampleSource, 10), PF_Err_NONE);
  EXPECT_EQ(a.h.host.Param(kOriginalWhite).uu.change_flags, 0);
}

TEST(Tonealign, OnlyTheTitleRowsOfTheEffectWindowAreTheEffects) {
  // Drawn: the three topic headers and the two link rows, in the effect window's title area.
  struct Case {
    int index, area, window;
    PF_EventType type;
    bool handled;
  } cases[] = {
      {kOriginalTopic, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAW, true},
      {kTargetTopic, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAW, true},
      {kEndTopic, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAW, true},
      {kSampleSource, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAW, true},
      {kSampleTarget, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAG, true},
      {kSampleSource, PF_EA_CONTROL, PF_Window_EFFECT, PF_Event_DRAW, false},
      {kSampleSource, PF_EA_PARAM_TITLE, PF_Window_COMP, PF_Event_DRAW, false},
      {kOriginalWhite, PF_EA_PARAM_TITLE, PF_Window_EFFECT, PF_Event_DRAW, false},
  };
  for (const Case& c : cases) {
    Align a;
    a.h.host.BuildParams(a.h.input);
    PF_ContextRecord record{};
    record.w_type = c.window;
    PF_ContextRecord* pointer = &record;
    PF_EventExtra e{};
    e.contextH = &pointer;
    e.e_type = c.type;
    e.effect_win.index = c.index;
    e.effect_win.area = c.area;
    e.effect_win.param_title_frame = PF_Rect{100, 10, 112, 210};
    ASSERT_EQ(a.h.host.Call(EffectMain, PF_Cmd_EVENT, nullptr, &e), PF_Err_NONE) << c.index;
    EXPECT_EQ(e.evt_out_flags, c.handled ? PF_EO_HANDLED_EVENT : 0)
        << c.index << " area " << c.area << " window " << c.window;
  }
}

TEST(Tonealign, SequenceSetUpKeepsItsOwnHandleAndReplacesAnyOther) {
  Align a;
  const PF_Handle kept = a.h.host.InData().sequence_data;
  ASSERT_EQ(a.h.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(a.h.host.InData().sequence_data, kept);
  EXPECT_EQ(a.h.host.OutData().flat_sdata_size, 26);
  a.h.host.InData().sequence_data = a.h.host.NewHandleHolding(std::vector<uint8_t>(7, 9));
  ASSERT_EQ(a.h.host.Send(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  const std::vector<uint8_t> s = a.Sequence();
  ASSERT_EQ(s.size(), 26u);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
  a.h.host.FailAllocation(1);
  a.h.host.InData().sequence_data = nullptr;
  EXPECT_EQ(a.h.host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_OUT_OF_MEMORY);
}

}  // namespace
