// "Swirl Warp Quick": one noise group displacing both axes.
#include "tests/plugins/fx/FxTestSupport.h"

#include <set>
#include <tuple>

using namespace pftest;

namespace {

enum { kDetail = 1, kScale, kGain, kAspect, kPosition, kRate, kRateOffset, kBlend };

PF_Pixel Gradient(int x, int y) { return Px(255, uint8_t(x * 8), uint8_t(y * 8), 7); }

TEST(SwirlwarpQuick, Parameters) {
  FxHarness h("SwirlwarpQuick", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_STREQ(d[kPosition - 1].name, "Position");
  EXPECT_EQ(d[kRateOffset - 1].flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(d[kRate - 1].flags, 0);
  EXPECT_EQ(d[kGain - 1].u.fd.dephault, 0x8000);
  EXPECT_EQ(h.host.RegisteredEvents(), 0);
}

TEST(SwirlwarpQuick, AGainBelowAThousandthMovesNothing) {
  for (double gain : {0.0, 0.0009}) {
    FxHarness h("SwirlwarpQuick", 24, 20);
    h.input.Generate(Gradient);
    h.Set([=](TestHost& host) { host.SetFixed(kGain, gain); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << gain;
  }
}

// Draft reads whole pixels of the layer, never past its edges; both axes move.
TEST(SwirlwarpQuick, DraftMovesBothAxesByWholePixelsOnTheLayer) {
  FxHarness h("SwirlwarpQuick", 24, 20);
  h.input.Generate(Gradient);
  h.host.SetQuality(PF_Quality_LO);
  h.Set([](TestHost& host) { host.SetFixed(kGain, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  bool columns = false, rows = false, edge = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const PF_Pixel p = h.output.At(x, y);
      ASSERT_EQ(p.red % 8, 0);
      ASSERT_EQ(p.green % 8, 0);
      ASSERT_LE(p.red, 23 * 8);
      ASSERT_LE(p.green, 19 * 8);
      columns |= p.red != x * 8, rows |= p.green != y * 8;
      edge |= p.red == 0 || p.red == 23 * 8 || p.green == 0 || p.green == 19 * 8;
    }
  EXPECT_TRUE(columns);
  EXPECT_TRUE(rows);
  EXPECT_TRUE(edge);
}

TEST(SwirlwarpQuick, AStillRateKeepsThePattern) {
  auto render = [](int32_t time) {
    FxHarness h("SwirlwarpQuick", 24, 20);
    h.input.Generate(Gradient);
    h.host.InData().current_time = time;
    h.Set([](TestHost& host) {
      host.SetFixed(kRate, 0);
      host.SetParamTimeline(kRate, [](int32_t, PF_ParamDef& d) { d.u.fd.value = 0; });
    });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  };
  EXPECT_EQ(render(0), render(128 * 5));
}

// The aspect's factor is 10 at 0 %, 1 at 50 % and 0.1 at 100 %: the extremes stretch the
// pattern along one axis or the other, so they differ from each other and from the middle.
TEST(SwirlwarpQuick, TheAspectStretchesThePattern) {
  auto render = [](double aspect) {
    FxHarness h("SwirlwarpQuick", 24, 20);
    h.input.Generate(Gradient);
    h.Set([=](TestHost& host) { host.SetFixed(kAspect, aspect); });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  };
  const auto low = render(0), mid = render(0.5), high = render(1.0);
  EXPECT_NE(low, mid);
  EXPECT_NE(high, mid);
  EXPECT_NE(low, high);
}

}  // namespace
