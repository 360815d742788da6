// "Fringe Fix Quick": the key channel pulled to a level between the other two.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kScreen = 1, kRange, kTolerance, kSuppression, kBlend };

struct Case {
  int32_t screen;
  double range, tolerance, suppression;
  PF_Pixel in, out;
};

const Case kCases[] = {
    // Suppression 100 % sets K to the level exactly: with Range 100 % the larger other channel.
    {2, 1, 1, 1, Px(200, 100, 150, 80), Px(200, 100, 100, 80)},
    // Range 50 %: level 80 + 20 x 0.5 = 90.
    {2, 0.5, 1, 1, Px(200, 100, 150, 80), Px(200, 100, 90, 80)},
    // Suppression 0 % changes nothing; 50 % goes half way: 100 + 50 / 2.
    {2, 1, 1, 0, Px(200, 100, 150, 80), Px(200, 100, 150, 80)},
    {2, 1, 1, 0.5, Px(200, 100, 150, 80), Px(200, 100, 125, 80)},
    // Below the level: kept.
    {2, 1, 1, 1, Px(200, 100, 90, 80), Px(200, 100, 90, 80)},
    // Tolerance 0: only a key at the level itself is treated.
    {2, 1, 0, 1, Px(200, 100, 150, 80), Px(200, 100, 150, 80)},
    {1, 1, 1, 1, Px(7, 150, 100, 80), Px(7, 100, 100, 80)},
    {3, 1, 1, 1, Px(7, 80, 100, 150), Px(7, 80, 100, 100)},
};

class FringefixQuickCase : public ::testing::TestWithParam<Case> {};

TEST_P(FringefixQuickCase, Pixel) {
  const Case& c = GetParam();
  FxHarness h("FringefixQuick", 1, 1);
  h.Set([&](TestHost& host) {
    host.SetPopup(kScreen, c.screen);
    host.SetFixed(kRange, c.range);
    host.SetFixed(kTolerance, c.tolerance);
    host.SetFixed(kSuppression, c.suppression);
  });
  EXPECT_EQ(h.RenderPixel(c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, FringefixQuickCase, ::testing::ValuesIn(kCases));

TEST(FringefixQuick, OutsideTheExtentHintIsTransparent) {
  FxHarness h("FringefixQuick", 6, 4);
  h.input.Fill(Px(255, 100, 150, 80));
  h.output.Fill(Px(1, 2, 3, 4));
  h.Set([](TestHost& host) { host.InData().extent_hint = PF_Rect{1, 2, 3, 5}; });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = y >= 1 && y < 3 && x >= 2 && x < 5;
      EXPECT_EQ(h.output.At(x, y), inside ? Px(255, 100, 100, 80) : Px(0, 0, 0, 0))
          << x << "," << y;
    }
}

}  // namespace
