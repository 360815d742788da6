/*
 * Checks that each slider adds its percentage of 255 to its own channel, truncated to a whole
 * number and limited to the byte range.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

struct OffsetCase {
  double red;
  int added;  // to a red of 100 (limited to the byte)
};

class ColorBalanceRGB : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ColorBalanceRGB, AddsTheTruncatedOffset) {
  const OffsetCase c = GetParam();
  EffectHarness h(1, 1);
  h.Set([&](TestHost& host) { host.SetFixed(1, c.red); });
  const PF_Pixel out = h.RenderPixel(Px(9, 100, 50, 200));
  EXPECT_EQ(out, Px(9, frame::ClampByte(100 + c.added), 50, 200)) << c.red;
}

// Truncation goes toward zero: 50 is 127.5 and adds 127, 0.4 is 1.02 and adds 1, and -0.3 is
// -0.765 and adds 0, where rounding down would give -1.
INSTANTIATE_TEST_SUITE_P(Offsets, ColorBalanceRGB,
                         ::testing::Values(OffsetCase{100, 255}, OffsetCase{-100, -255},
                                           OffsetCase{50, 127}, OffsetCase{0.4, 1},
                                           OffsetCase{-0.3, 0}, OffsetCase{-50, -127}));

TEST(ColorBalanceRGBChannels, EachSliderMovesItsChannelOnly) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) {
    host.SetFixed(2, 10);   // +25
    host.SetFixed(3, -20);  // -51
  });
  // 240 + 25 is limited to 255 and 40 - 51 to 0; red has no setting and stays 7.
  EXPECT_EQ(h.RenderPixel(Px(0, 7, 240, 40)), Px(0, 7, 255, 0));
}

}  // namespace
