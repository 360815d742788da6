/*
 * Runs a 16 by 16 test frame or single pixels through the hue, lightness and saturation controls
 * and checks results that follow from the HLS model. Some tests compare two whole renders that
 * should agree, such as angles a full turn apart. Others look for fixed outcomes at the ends of
 * the sliders, or for exact bytes where truncation on the way back to RGB shows.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

struct Settings {
  double hue, lightness, saturation;
};

std::vector<uint8_t> Balance(const Settings& s, const std::function<PF_Pixel(int, int)>& frame) {
  EffectHarness h(16, 16);
  h.input.Generate(frame);
  h.Set([=](TestHost& host) {
    host.SetAngle(1, s.hue);
    host.SetFixed(2, s.lightness);
    host.SetFixed(3, s.saturation);
  });
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  return h.output.Bytes();
}

PF_Pixel Varied(int x, int y) {
  return Px(uint8_t(x * 16), uint8_t(x * 17), uint8_t(y * 16 + 3), uint8_t((x * y) & 255));
}

TEST(ColorBalanceHLS, ZeroKeepsPixelsExceptTheRoundTripsTruncation) {
  EffectHarness h(1, 1);
  // Grey 128 loses one level in the conversion even at zero settings, while pure red survives
  // exactly.
  EXPECT_EQ(h.RenderPixel(Px(77, 128, 128, 128)), Px(77, 127, 127, 127));
  EXPECT_EQ(h.RenderPixel(Px(77, 255, 0, 0)), Px(77, 255, 0, 0));
}

TEST(ColorBalanceHLS, FullTurnsAndNegativeAnglesMeetTheSameHue) {
  EXPECT_EQ(Balance({360, 0, 0}, Varied), Balance({0, 0, 0}, Varied));
  EXPECT_EQ(Balance({-90, 0, 0}, Varied), Balance({270, 0, 0}, Varied));
  EXPECT_EQ(Balance({720 + 45, 0, 0}, Varied), Balance({45, 0, 0}, Varied));
  // Guards the equalities above, which would also hold if the angle had no effect.
  EXPECT_NE(Balance({120, 0, 0}, Varied), Balance({0, 0, 0}, Varied));
}

TEST(ColorBalanceHLS, LightnessEndsAreWhiteAndBlack) {
  // Hue 30 and saturation 20 are set as well, to show that full lightness or darkness overrides
  // them.
  const std::vector<uint8_t> white = Balance({30, 100, 20}, Varied),
                             black = Balance({30, -100, 20}, Varied);
  // Four bytes a pixel with alpha first, so c starts at 1 to skip it.
  for (size_t i = 0; i < white.size(); i += 4) {
    for (size_t c = 1; c < 4; ++c) {
      ASSERT_EQ(white[i + c], 255) << i;
      ASSERT_EQ(black[i + c], 0) << i;
    }
  }
}

TEST(ColorBalanceHLS, NoSaturationGivesGreyAtEachLightness) {
  const std::vector<uint8_t> grey = Balance({0, 0, -100}, Varied);
  for (size_t i = 0; i < grey.size(); i += 4) {
    EXPECT_EQ(grey[i + 1], grey[i + 2]) << i;
    EXPECT_EQ(grey[i + 2], grey[i + 3]) << i;
  }
}

TEST(ColorBalanceHLS, FullSaturationAtHalfLightnessGivesThePureHue) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetFixed(3, 100); });
  // (191, 64, 64): hue 0, lightness 0.5, saturation 0.5.
  EXPECT_EQ(h.RenderPixel(Px(5, 191, 64, 64)), Px(5, 255, 0, 0));
}

TEST(ColorBalanceHLS, BlackBecomesTheLighteningFloor) {
  for (const double l : {-40.0, 0.0, 25.0, 60.0}) {
    EffectHarness h(1, 1);
    h.Set([=](TestHost& host) { host.SetFixed(2, l); });
    // Kept in float and truncated: 25 gives 63.75 and so 63. At 60 the product lies right at 153,
    // where the last bits of the float decide the byte, so reordering the factors or using double
    // can change the expected value. Zero and negative lightness leave black as it is.
    const int grey = l > 0 ? int(float(l * 65536.0) / 65536.0f * 0.01f * 255.0f) : 0;
    EXPECT_EQ(h.RenderPixel(Px(1, 0, 0, 0)), Px(1, uint8_t(grey), uint8_t(grey), uint8_t(grey)))
        << l;
  }
}

TEST(ColorBalanceHLS, HueTurnsPrimariesRound) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetAngle(1, 120); });
  const PF_Pixel green = h.RenderPixel(Px(0, 255, 0, 0));
  EXPECT_EQ(green.green, 255);
  // Red may keep one level from rounding in the conversion.
  EXPECT_LE(green.red, 1);
  EXPECT_EQ(green.blue, 0);
}

}  // namespace
