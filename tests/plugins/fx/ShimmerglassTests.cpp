// "Shimmerglass": a band from a producer point, displaced by noise and cross-faded towards a
// blurred copy inside, with handles dragged in the composition and layer windows.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cmath>

using namespace pftest;

namespace {

enum {
  kView = 1,
  kGain,
  kDetail,
  kScale,
  kAspect,
  kBlur,
  kVelocity,
  kRate,
  kRateOffset,
  kProducer,
  kDirection,
  kLength,
  kWidth,
  kEdgeScale,
  kEdgeAmplitude,
  kSideFeather,
  kEndFeather,
  kBend,
  kBlend
};
constexpr int kW = 40, kH = 30;

PF_Pixel Stripes(int x, int y) { return Px(255, uint8_t((x % 4) * 60), uint8_t(y * 8), 30); }

// The producer point at (20, 25), the band running up from it; a scale whose base frequency
// stays below the octave limit of a layer this small (40 / 128).
struct Glass {
  FxHarness h{"Shimmerglass", kW, kH};
  Glass() {
    h.input.Generate(Stripes);
    h.host.SetQuality(PF_Quality_HI);
    h.Set([](TestHost& host) {
      host.SetFixed(kScale, 0.3);
      host.Param(kProducer).u.td.x_value = 20 << 16;
      host.Param(kProducer).u.td.y_value = 25 << 16;
    });
  }
};

TEST(Shimmerglass, ParametersAndTheWindowsItsHandlesLiveIn) {
  FxHarness h("Shimmerglass", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 19u);
  EXPECT_EQ(h.host.NamesText(0), "Normal|Distortion Field");
  EXPECT_STREQ(d[kProducer - 1].name, "Producer Point");
  EXPECT_EQ(d[kProducer - 1].u.td.y_dephault, 80 << 16) << "in per cent of the layer";
  EXPECT_EQ(d[kBend - 1].u.fd.valid_min, -10 * 65536);
  EXPECT_EQ(d[kRate - 1].flags, 0);
  EXPECT_EQ(d[kRateOffset - 1].flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(h.host.RegisteredEvents(),
            PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT);
}

TEST(Shimmerglass, AFullBlendCopiesWithoutComputing) {
  Glass g;
  g.h.host.InData().current_time = 5 * 128;
  g.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(g.h.Render(), PF_Err_NONE);
  EXPECT_EQ(g.h.output.Bytes(), g.h.input.Bytes());
  EXPECT_EQ(g.h.host.ProgressCalls(), 0);
}

// Behind the producer point (below it, as the band runs up) nothing moves or fades; inside the
// band the image fades towards its blur even without displacement.
TEST(Shimmerglass, BehindTheProducerThePixelsStay) {
  for (double gain : {0.25, 0.0}) {
    Glass g;
    g.h.Set([=](TestHost& host) { host.SetFixed(kGain, gain); });
    ASSERT_EQ(g.h.Render(), PF_Err_NONE);
    for (int y = 25; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ASSERT_EQ(g.h.output.At(x, y), Stripes(x, y)) << x << "," << y;
    EXPECT_NE(g.h.output.At(20, 15), Stripes(20, 15)) << "the blur shows inside, gain " << gain;
  }
}

// In the field view an undisplaced pixel fades towards (255, 128, 128, 0) by its amount: red
// and green stay equal over a black input. A gain of at most 0.001 / 0.15 moves nothing.
TEST(Shimmerglass, TheFieldViewShowsTheDisplacement) {
  struct Case {
    double gain;
    bool moves;
  } cases[] = {{0.0, false}, {0.006, false}, {1.0, true}};
  for (const Case& c : cases) {
    Glass g;
    g.h.input.Fill(Px(255, 0, 0, 200));
    g.h.Set([&](TestHost& host) {
      host.SetPopup(kView, 2);
      host.SetFixed(kGain, c.gain);
    });
    ASSERT_EQ(g.h.Render(), PF_Err_NONE);
    bool differ = false, faded = false;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const PF_Pixel p = g.h.output.At(x, y);
        ASSERT_EQ(p.alpha, 255);
        differ |= p.red != p.green;
        faded |= p.blue < 200;
        if (!c.moves) {
          ASSERT_NEAR(p.blue, 200 - 200 * p.red / 128, 2) << x << "," << y;
        }
      }
    EXPECT_EQ(differ, c.moves) << c.gain;
    EXPECT_TRUE(faded) << c.gain;
  }
}

// Travel and mutation at the first frame after 0: one sample at 0 plus the remainder, twice one
// step of the rate. 75 % for two steps of 1/24 s is 1/16, exactly the offset given at time 0.
TEST(Shimmerglass, TheFirstFrameAddsTwoStepsOfEachRate) {
  auto render = [](int32_t time, double rate, double sampledRate, double offset, double velocity,
                   double sampledVelocity) {
    Glass g;
    g.h.host.InData().current_time = time;
    g.h.Set([=](TestHost& host) {
      host.SetFixed(kGain, 1.0);
      host.SetFixed(kRate, rate);
      host.SetFixed(kRateOffset, offset);
      host.SetFixed(kVelocity, velocity);
      host.SetParamTimeline(
          kRate, [=](int32_t, PF_ParamDef& d) { d.u.fd.value = PF_Fixed(sampledRate * 65536); });
      host.SetParamTimeline(kVelocity, [=](int32_t, PF_ParamDef& d) {
        d.u.fd.value = PF_Fixed(sampledVelocity * 65536);
      });
    });
    EXPECT_EQ(g.h.Render(), PF_Err_NONE);
    EXPECT_EQ(g.h.host.OutstandingCheckouts(), 0);
    return g.h.output.Bytes();
  };
  const auto still = render(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(render(128, 0.75, 0.75, 0, 0, 0), render(0, 0, 0, 0.0625, 0, 0));
  EXPECT_NE(render(128, 0.75, 0.75, 0, 0, 0), still);
  // Velocity: 75 % sampled and current equals none sampled and 150 % for the remainder.
  EXPECT_EQ(render(128, 0, 0, 0, 0.75, 0.75), render(128, 0, 0, 0, 1.5, 0));
  EXPECT_NE(render(128, 0, 0, 0, 0.75, 0.75), still);
  EXPECT_EQ(render(0, 0, 0, 0, 0.75, 0.75), still) << "at frame 0 both sums are 0";
}

// A huge gain points far outside the layer: positions are held to its edges (the sanitizers
// would catch a read past them), at both qualities.
TEST(Shimmerglass, AHugeGainReadsOnlyTheLayer) {
  for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
    Glass g;
    g.h.host.SetQuality(quality);
    g.h.Set([](TestHost& host) {
      host.SetFixed(kGain, 100);
      host.SetFixed(kBlur, 0);
    });
    ASSERT_EQ(g.h.Render(), PF_Err_NONE);
  }
}

// ---- Handles --------------------------------------------------------------------------------

PF_Err PF_CALL Same(void*, PF_ContextH, int32_t, int32_t, PF_FixedPoint*) { return PF_Err_NONE; }
PF_Err PF_CALL SameFrame(void*, PF_ContextH, PF_FixedPoint*) { return PF_Err_NONE; }

struct Handles {
  Glass g;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = &context;
  PF_EventExtra event{};
  explicit Handles(int32_t window) {
    context.w_type = window;
    event.contextH = &contextPtr;
    event.cbs.layer_to_comp = event.cbs.comp_to_layer = Same;
    event.cbs.source_to_frame = event.cbs.frame_to_source = SameFrame;
    g.h.host.BuildParams(g.h.input);
    for (auto& fn : g.h.settings) fn(g.h.host);
  }
  PF_Err Send(int32_t type, int x, int y) {
    event.e_type = type;
    event.u.do_click.screen_point = PF_Point{int16_t(y), int16_t(x)};
    event.evt_out_flags = 0;
    return g.h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &event);
  }
  PF_ParamDef& P(int i) { return g.h.host.Param(i); }
};

// With the layer 40 wide, the default length 0.5 puts the end 20 pixels up from (20, 25): at
// (20, 5); the sides 10 pixels to either side.
TEST(Shimmerglass, DraggingTheEndSetsLengthAndDirection) {
  struct Case {
    int toX, toY;
    double length, direction;
  } cases[] = {
      {20, 9, 0.4, 0},  // straight down by 4
      {24, 5, std::hypot(4.0, 20.0) / 40,
       std::atan2(4.0, 20.0) * 45 / std::atan(1.0)},  // clockwise
  };
  for (int32_t window : {PF_Window_COMP, PF_Window_LAYER}) {
    for (const Case& c : cases) {
      Handles u(window);
      ASSERT_EQ(u.Send(PF_Event_DRAW, 0, 0), PF_Err_NONE);
      EXPECT_EQ(u.event.evt_out_flags, PF_EO_HANDLED_EVENT);
      ASSERT_EQ(u.Send(PF_Event_DO_CLICK, 21, 6), PF_Err_NONE);
      EXPECT_EQ(u.event.evt_out_flags, PF_EO_HANDLED_EVENT);
      EXPECT_EQ(u.event.u.do_click.send_drag, 1);
      u.event.u.do_click.last_time = 1;
      ASSERT_EQ(u.Send(PF_Event_DRAG, 21 + c.toX - 20, 6 + c.toY - 5), PF_Err_NONE);
      EXPECT_EQ(u.event.u.do_click.send_drag, 0) << "the last drag withdraws the request";
      EXPECT_NEAR(u.P(kLength).u.fd.value / 65536.0, c.length, 1e-4);
      EXPECT_NEAR(u.P(kDirection).u.ad.value / 65536.0, c.direction, 1e-3);
      EXPECT_EQ(u.P(kLength).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
      EXPECT_EQ(u.P(kDirection).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    }
  }
}

TEST(Shimmerglass, TheSidesSetTheWidthAndTheLinesMoveTheProducer) {
  Handles side(PF_Window_COMP);
  ASSERT_EQ(side.Send(PF_Event_DO_CLICK, 30, 25), PF_Err_NONE);  // the right side point
  ASSERT_EQ(side.Send(PF_Event_DRAG, 34, 25), PF_Err_NONE);
  EXPECT_NEAR(side.P(kWidth).u.fd.value / 65536.0, 2 * 14 / 40.0, 1e-4);

  Handles move(PF_Window_COMP);
  ASSERT_EQ(move.Send(PF_Event_DO_CLICK, 20, 15), PF_Err_NONE);  // on the band's axis
  ASSERT_EQ(move.Send(PF_Event_DRAG, 23, 13), PF_Err_NONE);
  EXPECT_EQ(move.P(kProducer).u.td.x_value, 23 << 16);
  EXPECT_EQ(move.P(kProducer).u.td.y_value, 23 << 16);
  EXPECT_EQ(move.P(kProducer).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);

  // Away from every handle, and in the effect window, a click is not taken.
  for (int32_t window : {PF_Window_COMP, PF_Window_EFFECT}) {
    Handles miss(window);
    ASSERT_EQ(miss.Send(PF_Event_DO_CLICK, window == PF_Window_COMP ? 3 : 20, 15), PF_Err_NONE);
    EXPECT_EQ(miss.event.evt_out_flags, 0) << window;
    EXPECT_EQ(miss.event.u.do_click.send_drag, 0) << window;
  }
}

}  // namespace
