// "Vortex Way": the noise tube through its gradient, its fade about the centre, its time
// integrations and the high-quality edge pass.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

enum {
  kGrade = 1,
  kMode,
  kAppearance,
  kDetail,
  kScale,
  kBias,
  kGain,
  kBlackClip,
  kWhiteClip,
  kFadeInner,
  kFadeWidth,
  kZoom,
  kTwist,
  kRotation,
  kVelocity,
  kZPosition,
  kPosition,
  kBlend
};

struct Tube {
  FxHarness h{"Vortexway", 32, 24};
  explicit Tube(PF_Quality quality = PF_Quality_LO) {
    h.input.Fill(Px(255, 40, 80, 120));
    h.host.SetQuality(quality);
    h.Set([](TestHost& host) {
      host.Param(kPosition).u.td.x_value = 16 << 16;
      host.Param(kPosition).u.td.y_value = 12 << 16;
    });
  }
  std::vector<uint8_t> At(int frame) {
    h.host.InData().current_time = 128 * frame;
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  }
};

TEST(Vortexway, TheFadeAroundTheCentreTakesTheTablesFirstEntry) {
  // Within "Fade Inner Radius" (25 % of the height = 6 pixels) the noise value is 0: S[0] = 0,
  // which the clip (black 0.5) takes below 0, so the fire's first entry (transparent black)
  // replaces the layer there.
  Tube t;
  t.h.Set([](TestHost& host) { host.SetFixed(kFadeInner, 0.25); });
  t.At(0);
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      if (dx * dx + dy * dy < 25) {
        ASSERT_EQ(t.h.output.At(16 + dx, 12 + dy), Px(0, 0, 0, 0));
      }
  // The centre pixel itself is computed (at distance 0.00001) like its neighbours.
  Tube plain;
  plain.At(0);
  EXPECT_EQ(plain.h.output.At(16, 12), Px(0, 0, 0, 0));
}

TEST(Vortexway, VelocityAndRotationMoveTheWallsExponentially) {
  Tube still;
  still.h.Set([](TestHost& host) {
    host.SetFixed(kVelocity, 0);
    host.SetFixed(kRotation, 0);
  });
  EXPECT_EQ(still.At(8), still.At(0));
  Tube moving;
  EXPECT_NE(moving.At(8), moving.At(0));
  // Travel sums -0.5 sgn(v) (e^(5|v|) - 1) per second; "Z Position" subtracts from it: a still
  // tube at a Z position equal to the moving tube's travel matches it only when the sum is the
  // same, so here two velocities of opposite sign differ.
  Tube back;
  back.h.Set([](TestHost& host) { host.SetFixed(kVelocity, -0.1); });
  EXPECT_NE(back.At(8), moving.At(8));
  // Sampled history: velocity 0 until frame 4 gives another picture at frame 8.
  Tube late;
  late.h.host.SetParamTimeline(kVelocity, [](int32_t time, PF_ParamDef& def) {
    def.u.fd.value = time < 4 * 128 ? 0 : 6554;
  });
  const std::vector<uint8_t> lateEight = late.At(8);
  EXPECT_NE(lateEight, moving.At(8));
  late.At(2);
  EXPECT_EQ(late.At(8), lateEight);
}

TEST(Vortexway, HighQualitySupersamplesOnlyEdges) {
  Tube draft(PF_Quality_LO), high(PF_Quality_HI);
  const std::vector<uint8_t> d = draft.At(3), h = high.At(3);
  ASSERT_EQ(d.size(), h.size());
  int changed = 0;
  for (size_t i = 0; i < d.size(); i += 4) changed += std::memcmp(&d[i], &h[i], 4) != 0 ? 1 : 0;
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, int(d.size() / 4));
  // A flat picture (everything clipped to the first entry) has no edge to refine.
  Tube flatDraft(PF_Quality_LO), flatHigh(PF_Quality_HI);
  for (Tube* t : {&flatDraft, &flatHigh})
    t->h.Set([](TestHost& host) {
      host.SetFixed(kBlackClip, 1.0);
      host.SetFixed(kWhiteClip, 1.0);
    });
  EXPECT_EQ(flatDraft.At(3), flatHigh.At(3));
}

TEST(Vortexway, TransferModesAndTheBlend) {
  // "Behind" keeps the opaque layer in front.
  Tube behind;
  behind.h.Set([](TestHost& host) { host.SetPopup(kMode, 2); });
  EXPECT_EQ(behind.At(2), behind.h.input.Bytes());
  Tube full;
  full.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  EXPECT_EQ(full.At(2), full.h.input.Bytes());
}

}  // namespace

namespace {

// The gradient row's events: a drag that moves a key marks the blend's row changed, so the host
// renders again (the gradient has no value of its own); a click that only adds a key on the ramp
// (no colour changes) marks nothing.
struct GradientEvent {
  PF_ContextRecord record{};
  PF_ContextRecord* recordPtr = &record;
  PF_EventExtra e{};
  GradientEvent(PF_EventType type, int16_t x, int16_t y) {
    record.w_type = PF_Window_EFFECT;
    e.contextH = &recordPtr;
    e.e_type = type;
    e.effect_win.index = kGrade;
    e.effect_win.area = PF_EA_CONTROL;
    e.effect_win.current_frame = PF_Rect{20, 10, 90, 210};
    e.u.do_click.screen_point = PF_Point{y, x};
  }
};

TEST(Vortexway, AnEditOfTheGradientMarksTheBlendRow) {
  FxHarness h("Vortexway", 4, 4);
  auto send = [&](GradientEvent& ev) {
    h.host.BuildParams(h.input);
    EXPECT_EQ(h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &ev.e), PF_Err_NONE);
    EXPECT_EQ(h.host.Param(kGrade).uu.change_flags, 0);
    return h.host.Param(kBlend).uu.change_flags;
  };
  GradientEvent click(PF_Event_DO_CLICK, 110, 28);
  EXPECT_EQ(send(click), 0);
  GradientEvent press(PF_Event_DO_CLICK, 110, 40);
  send(press);
  ASSERT_EQ(press.e.u.do_click.send_drag, 1);
  GradientEvent drag(PF_Event_DRAG, 30, 40);
  std::memcpy(drag.e.u.do_click.continue_refcon, press.e.u.do_click.continue_refcon,
              sizeof drag.e.u.do_click.continue_refcon);
  drag.e.u.do_click.last_time = 1;
  EXPECT_EQ(send(drag), PF_ChangeFlag_CHANGED_VALUE);
}

}  // namespace
