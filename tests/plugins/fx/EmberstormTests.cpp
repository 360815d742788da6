// "Ember Storm": the flame's shape, its paint modes, the fuel cut-off and its time integration.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum {
  kGrade = 1,
  kTexture,
  kPaintMode,
  kSmokiness,
  kDetail,
  kScale,
  kVelocity,
  kMutationRate,
  kMutationOffset,
  kDirection,
  kFuel = 23,
  kBlend
};

struct Flame {
  FxHarness h{"Emberstorm", 40, 40};
  Flame() { h.input.Fill(Px(255, 20, 200, 20)); }
  std::vector<uint8_t> At(int frame) {
    h.host.InData().current_time = 128 * frame;
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  }
  // Pixels of the flame: any that is not the transparent black outside it.
  int Lit(int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 40; ++x) n += h.output.At(x, y).alpha != 0 ? 1 : 0;
    return n;
  }
};

TEST(Emberstorm, AFlameStandsOnTheBaseAndReplaceClearsTheRest) {
  Flame f;
  f.At(6);
  // The corners at the top are outside the flame: transparent with "Replace".
  EXPECT_EQ(f.h.output.At(0, 0), Px(0, 0, 0, 0));
  EXPECT_EQ(f.h.output.At(39, 0), Px(0, 0, 0, 0));
  // The flame burns at the bottom middle.
  EXPECT_GT(f.Lit(30, 40), 40);
  // "Over" leaves the layer unchanged outside the flame.
  Flame over;
  over.h.Set([](TestHost& host) { host.SetPopup(kPaintMode, 2); });
  over.At(6);
  EXPECT_EQ(over.h.output.At(0, 0), Px(255, 20, 200, 20));
}

TEST(Emberstorm, CuttingTheFuelDetachesTheFlame) {
  Flame burning, cut;
  cut.h.Set([](TestHost& host) {
    host.SetCheckbox(kFuel, true);
    host.SetFixed(kVelocity, 1.0);
  });
  burning.h.Set([](TestHost& host) { host.SetFixed(kVelocity, 1.0); });
  burning.At(24);
  cut.At(24);
  // After a second of travel with the fuel cut at time 0, the bottom rows are out.
  EXPECT_GT(burning.Lit(34, 40), 0);
  EXPECT_EQ(cut.Lit(34, 40), 0);
}

TEST(Emberstorm, TimeMovesItAndDirectionBelowAHundredthOfARadianIsNone) {
  Flame f;
  const std::vector<uint8_t> a = f.At(3);
  EXPECT_NE(f.At(9), a);
  EXPECT_EQ(f.At(3), a);  // in any order
  Flame turned;
  turned.h.Set([](TestHost& host) { host.SetAngle(kDirection, 0.5); });  // 0.0087 rad
  EXPECT_EQ(turned.At(3), a);
  Flame frozen;
  frozen.h.Set([](TestHost& host) {
    host.SetFixed(kVelocity, 0);
    host.SetFixed(kMutationRate, 0);
  });
  EXPECT_EQ(frozen.At(9), frozen.At(1));
  Flame full;
  full.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  EXPECT_EQ(full.At(3), full.h.input.Bytes());
}

TEST(Emberstorm, SmokeDarkensWithoutLosingOpacity) {
  Flame clear, smoky;
  smoky.h.Set([](TestHost& host) { host.SetFixed(kSmokiness, 1.0); });
  clear.At(5);
  smoky.At(5);
  int darker = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const PF_Pixel c = clear.h.output.At(x, y), s = smoky.h.output.At(x, y);
      EXPECT_GE(s.alpha, c.alpha);
      darker += s.alpha > c.alpha ? 1 : 0;
    }
  EXPECT_GT(darker, 0);
}

}  // namespace

namespace {

// Every click on the gradient row marks the blend's row changed, whether it edits or not.
TEST(Emberstorm, EveryClickOnTheGradientMarksTheBlendRow) {
  FxHarness h("Emberstorm", 4, 4);
  PF_ContextRecord record{};
  record.w_type = PF_Window_EFFECT;
  PF_ContextRecord* recordPtr = &record;
  PF_EventExtra e{};
  e.contextH = &recordPtr;
  e.e_type = PF_Event_DO_CLICK;
  e.effect_win.index = kGrade;
  e.effect_win.area = PF_EA_CONTROL;
  e.effect_win.current_frame = PF_Rect{20, 10, 90, 210};
  e.u.do_click.screen_point = PF_Point{28, 110};
  h.host.BuildParams(h.input);
  ASSERT_EQ(h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &e), PF_Err_NONE);
  EXPECT_EQ(h.host.Param(kBlend).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
  EXPECT_EQ(h.host.Param(kGrade).uu.change_flags, 0);
}

}  // namespace
