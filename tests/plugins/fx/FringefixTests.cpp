// "Fringe Fix": spill above the limits pulled down; everything else, and alpha, kept.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kScreen = 1, kLower, kUpper, kTarget, kSuppression, kBlend };

struct Case {
  int32_t screen;
  double lower, upper, target, suppression;
  PF_Pixel in, out;
};

const Case kCases[] = {
    // Defaults on green spill: G above max(R, B) becomes max(4 max(R, B) - 3 G, 0).
    {2, 1, 1, 0, 1, Px(200, 100, 150, 80), Px(200, 100, 0, 80)},
    {2, 1, 1, 0, 1, Px(200, 100, 110, 80), Px(200, 100, 70, 80)},
    {2, 1, 1, 0, 1, Px(9, 100, 100, 80), Px(9, 100, 100, 80)},
    // At or below Lower Limit x max(P, Q): kept exactly.
    {2, 1, 1, 0, 1, Px(255, 100, 90, 80), Px(255, 100, 90, 80)},
    {2, 0.5, 1, 0, 1, Px(255, 100, 49, 80), Px(255, 100, 49, 80)},
    // Half the limit: e = 60 - 50, 60 - 10 x 4 = 20.
    {2, 0.5, 1, 0, 1, Px(255, 100, 60, 80), Px(255, 100, 20, 80)},
    // Target holds a floor: 0.5 x 100.
    {2, 1, 1, 0.5, 1, Px(255, 100, 150, 80), Px(255, 100, 50, 80)},
    // Half the suppression: 150 - 50 x 2.
    {2, 1, 1, 0, 0.5, Px(255, 100, 150, 80), Px(255, 100, 50, 80)},
    // Upper Limit 0: only pixels not above max(P, Q) are treated; above it nothing changes.
    {2, 0.5, 0, 0, 1, Px(255, 100, 150, 80), Px(255, 100, 150, 80)},
    {2, 0.5, 0, 0, 1, Px(255, 100, 90, 80), Px(255, 100, 0, 80)},
    // Red and blue screens key their own channel.
    {1, 1, 1, 0, 1, Px(255, 150, 100, 80), Px(255, 0, 100, 80)},
    {3, 1, 1, 0, 1, Px(255, 80, 100, 110), Px(255, 80, 100, 70)},
};

class FringefixCase : public ::testing::TestWithParam<Case> {};

TEST_P(FringefixCase, Pixel) {
  const Case& c = GetParam();
  FxHarness h("Fringefix", 1, 1);
  h.Set([&](TestHost& host) {
    host.SetPopup(kScreen, c.screen);
    host.SetFixed(kLower, c.lower);
    host.SetFixed(kUpper, c.upper);
    host.SetFixed(kTarget, c.target);
    host.SetFixed(kSuppression, c.suppression);
  });
  EXPECT_EQ(h.RenderPixel(c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, FringefixCase, ::testing::ValuesIn(kCases));

TEST(Fringefix, Parameters) {
  FxHarness h("Fringefix", 1, 1);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_STREQ(d[0].name, "Screen Color");
  EXPECT_EQ(h.host.NamesText(0), "Red|Green|Blue");
  EXPECT_EQ(d[0].u.pd.dephault, 2);
  EXPECT_EQ(d[0].u.pd.num_choices, 3);
  EXPECT_STREQ(d[4].name, "Color Supression");
  EXPECT_EQ(d[4].u.fd.dephault, 0x10000);
  EXPECT_EQ(d[4].u.fd.precision, 1);
}

TEST(Fringefix, OnlyTheExtentHintIsWorkedOn) {
  FxHarness h("Fringefix", 6, 4);
  h.input.Fill(Px(255, 100, 150, 80));
  h.Set([](TestHost& host) { host.InData().extent_hint = PF_Rect{1, 2, 3, 5}; });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = y >= 1 && y < 3 && x >= 2 && x < 5;
      EXPECT_EQ(h.output.At(x, y), inside ? Px(255, 100, 0, 80) : Px(255, 100, 150, 80))
          << x << "," << y;
    }
}

TEST(Fringefix, BlendTowardsTheOriginal) {
  FxHarness h("Fringefix", 2, 2);
  h.input.Fill(Px(255, 100, 150, 80));
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 1), Px(255, 100, 150, 80));
  EXPECT_EQ(h.host.IterateCalls(), 0);  // all of the original: nothing computed
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 0.5); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 1), Px(255, 100, 75, 80));
}

}  // namespace
