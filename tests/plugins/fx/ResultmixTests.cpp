// "Result Mix": the effects' result mixed with the layer's pre-effect source by a control layer.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kControlLayer = 1, kChannel, kInvert, kStretch, kBlend };

struct Mixer {
  FxHarness h;
  TestWorld control, source;
  Mixer(int width, int cw, int ch, int height = 1)
      : h("Resultmix", width, height), control(cw, ch), source(width, height) {
    h.Set([this](TestHost& host) {
      host.SetLayerFrame(kControlLayer, 0, &control);
      host.SetLayerFrame(0, 0, &source);
    });
  }
};

TEST(Resultmix, Parameters) {
  FxHarness h("Resultmix", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].param_type, PF_Param_LAYER);
  EXPECT_STREQ(d[0].name, "Control Layer");
  EXPECT_EQ(h.host.NamesText(1), "Alpha|Luminance|Brightness|Red|Green|Blue");
  EXPECT_EQ(d[1].u.pd.dephault, 1);
  EXPECT_STREQ(d[2].name, "Control");
  EXPECT_EQ(h.host.NamesText(2), "Invert Control");
  EXPECT_EQ(h.host.NamesText(3), "Stretch On");
  EXPECT_EQ(d[3].u.bd.dephault, 1);
}

TEST(Resultmix, EachChannelMixesTheSidesByTheirAlpha) {
  struct Case {
    int channel;
    bool invert;
    PF_Pixel control, result, untouched, want;
  } cases[] = {
      // Full control: the effects' result; inverted: the untouched layer.
      {1, false, Px(255, 255, 255, 255), Px(255, 200, 0, 0), Px(255, 0, 0, 200),
       Px(255, 200, 0, 0)},
      {1, true, Px(255, 255, 255, 255), Px(255, 200, 0, 0), Px(255, 0, 0, 200), Px(255, 0, 0, 200)},
      // N = 128: 200 x 128 / 255 and 100 x 127 / 255, truncated.
      {1, false, Px(128, 0, 0, 0), Px(255, 200, 0, 0), Px(255, 0, 0, 100), Px(255, 100, 0, 49)},
      // Luminance 102 over a transparent untouched side: its colour counts for nothing.
      {2, false, Px(255, 51, 102, 153), Px(255, 255, 255, 255), Px(0, 9, 9, 9),
       Px(102, 255, 255, 255)},
      // Brightness: 200 x 128 / 255 = 100.
      {3, false, Px(128, 10, 200, 30), Px(255, 255, 0, 0), Px(255, 0, 0, 255),
       Px(255, 100, 0, 155)},
      {4, false, Px(255, 51, 0, 0), Px(255, 255, 0, 0), Px(255, 0, 0, 255), Px(255, 51, 0, 204)},
      {5, false, Px(255, 0, 51, 0), Px(255, 255, 0, 0), Px(255, 0, 0, 255), Px(255, 51, 0, 204)},
      {6, false, Px(255, 0, 0, 51), Px(255, 255, 0, 0), Px(255, 0, 0, 255), Px(255, 51, 0, 204)},
      {1, false, Px(128, 0, 0, 0), Px(0, 1, 2, 3), Px(0, 4, 5, 6), Px(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    Mixer m(3, 3, 1);
    m.control.Fill(c.control);
    m.h.input.Fill(c.result);
    m.source.Fill(c.untouched);
    m.h.Set([&](TestHost& host) {
      host.SetPopup(kChannel, c.channel);
      host.SetCheckbox(kInvert, c.invert);
    });
    ASSERT_EQ(m.h.Render(), PF_Err_NONE);
    EXPECT_EQ(m.h.output.At(1, 0), c.want) << "channel " << c.channel << " " << c.control;
  }
}

TEST(Resultmix, NoControlLayerOrAFullBlendGivesTheInput) {
  for (bool layer : {false, true}) {
    Mixer m(4, 4, 1);
    m.h.input.Generate([](int x, int) { return Px(255, uint8_t(x * 50), 7, 9); });
    m.control.Fill(Px(0, 0, 0, 0));
    m.h.Set([&](TestHost& host) {
      if (!layer) host.SetLayerFrame(kControlLayer, 0, nullptr);
      host.SetFixed(kBlend, layer ? 1.0 : 0.0);
    });
    ASSERT_EQ(m.h.Render(), PF_Err_NONE);
    EXPECT_EQ(m.h.output.Bytes(), m.h.input.Bytes()) << layer;
  }
}

TEST(Resultmix, WhereThePreEffectSourceDoesNotReachItIsTransparent) {
  // No control anywhere (a transparent layer): the untouched side alone, shifted by the origin.
  Mixer m(6, 6, 1);
  m.control.Fill(Px(0, 0, 0, 0));
  m.h.input.Fill(Px(255, 9, 9, 9));
  TestWorld small(3, 1);
  small.Generate([](int x, int) { return Px(255, uint8_t(100 + x), 0, 0); });
  m.h.Set([&](TestHost& host) {
    host.SetLayerFrame(0, 0, &small);
    host.InData().pre_effect_source_origin_x = 2;
  });
  ASSERT_EQ(m.h.Render(), PF_Err_NONE);
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(m.h.output.At(x, 0),
              x >= 2 && x < 5 ? Px(255, uint8_t(98 + x), 0, 0) : Px(0, 0, 0, 0))
        << x;
}

TEST(Resultmix, AnUnstretchedControlSitsInTheCentre) {
  // A 2 x 1 white control over 6 pixels covers x = 2, 3; elsewhere the empty area reads 0. A 1 x 1
  // control stretched covers everything.
  for (bool stretch : {false, true}) {
    Mixer m(6, stretch ? 1 : 2, 1);
    m.control.Fill(Px(255, 255, 255, 255));
    m.h.input.Fill(Px(255, 200, 0, 0));
    m.source.Fill(Px(255, 0, 0, 200));
    m.h.Set([&](TestHost& host) { host.SetCheckbox(kStretch, stretch); });
    ASSERT_EQ(m.h.Render(), PF_Err_NONE);
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(m.h.output.At(x, 0),
                stretch || x == 2 || x == 3 ? Px(255, 200, 0, 0) : Px(255, 0, 0, 200))
          << "stretch " << stretch << " x " << x;
  }
}

TEST(Resultmix, EveryWayOutChecksBothLayersBackIn) {
  // Render checks the balance after each: a cancel, then each allocation refused in turn.
  Mixer cancel(4, 4, 300, 300);
  cancel.h.host.CancelAtProgressCall(2);
  EXPECT_EQ(cancel.h.Render(), PF_Interrupt_CANCEL);
  Mixer good(4, 2, 1);
  const int before = good.h.host.Allocations();
  ASSERT_EQ(good.h.Render(), PF_Err_NONE);
  const int count = good.h.host.Allocations() - before;
  EXPECT_GE(count, 1);
  for (int n = 1; n <= count; ++n) {
    Mixer f(4, 2, 1);
    f.h.host.FailAllocation(n);
    EXPECT_EQ(f.h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
