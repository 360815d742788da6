// Replace Color: the selection tables, the hue distance round the circle, and the three views.
#include "plugins/single/Huesubstitute/RecolorRender.h"
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

enum {
  kView = 1,
  kKeySel,
  kKey,
  kHueTol,
  kLightTol,
  kSatTol,
  kSoft,
  kInvert,
  kHueT,
  kLightT,
  kSatT,
  kBlend
};

// Negative angles wrap upwards: -725 plus three turns is 355, and a whole number of turns gives 0,
// not 360.
TEST(ReplaceColor, HueTransformAngleIsBroughtIntoOneTurn) {
  const struct {
    double in, out;
  } cases[] = {{0, 0}, {359, 359}, {360, 0}, {725, 5}, {-10, 350}, {-720, 0}, {-725, 355}};
  for (const auto& c : cases)
    EXPECT_EQ(recolor::NormalizeAngle(PF_Fixed(c.in * 65536)), PF_Fixed(c.out * 65536)) << c.in;
}

TEST(ReplaceColor, TablesAtTheirEnds) {
  recolor::RecolorState s{};
  s.tolH = 0, s.tolL = 65536 / 5, s.tolS = 65536 / 5, s.softness = 0;
  recolor::BuildSelectionTables(s);
  EXPECT_EQ(s.hueWeight[0], 256);
  EXPECT_EQ(s.hueWeight[1], 0) << "tolerance 0: only the exact hue";
  // 65536 / 5 is 13107, and the shift by 8 turns that 16.16 tolerance into table index 51.
  const int t = (65536 / 5) >> 8;  // 51
  EXPECT_EQ(s.lightWeight[0], 255);
  // The lightness weight falls only to half at the tolerance and then drops to 0, whereas the
  // saturation weight has already reached 0 there.
  EXPECT_EQ(s.lightWeight[t], 128);
  EXPECT_EQ(s.lightWeight[t + 1], 0);
  EXPECT_EQ(s.satWeight[0], 256);
  EXPECT_EQ(s.satWeight[t], 0);
  EXPECT_EQ(s.selection[127], 0) << "softness 0: a hard step";
  EXPECT_EQ(s.selection[128], 255);
  s.softness = 65536;
  s.invert = true;
  recolor::BuildSelectionTables(s);
  // Steps of 17 hit both ends exactly, since 15 * 17 = 255.
  for (int i = 0; i < 256; i += 17)
    EXPECT_EQ(s.selection[i], 255 - i) << "full softness, inverted identity";
}

TEST(ReplaceColor, HueDistanceGoesTheShortWayRound) {
  recolor::RecolorState s{};
  s.tolH = s.tolL = s.tolS = 65536;
  // Full softness makes the selection table an identity, so SelectionOf returns the bare product
  // of the weights.
  s.softness = 65536;
  recolor::BuildSelectionTables(s);
  s.keyH = 350 << 16, s.keyL = 32768, s.keyS = 65536;
  const PF_HLS_Pixel near = {10 << 16, 32768, 65536};
  // 350 to 170 is exactly half a turn, the greatest distance possible. Its index is (180 * 65536 /
  // 180) >> 8 = 256, so the hue table needs 257 entries.
  const PF_HLS_Pixel far = {170 << 16, 32768, 65536};
  // 20 degrees: index (20 * 65536 / 180) >> 8 = 28.
  EXPECT_EQ(recolor::SelectionOf(s, near), (s.hueWeight[28] * 256 * 255) >> 16);
  // Lightness and saturation equal the key's, so they add only the weights at distance 0: 255 for
  // lightness and 256 for saturation.
  EXPECT_EQ(recolor::SelectionOf(s, far), (s.hueWeight[256] * 256 * 255) >> 16);
}

TEST(ReplaceColor, RecolourWithoutTransformsGivesTheInputOrOneLess) {
  EffectHarness h(16, 16);
  h.input.Generate([](int x, int y) {
    return Px(uint8_t(x * 16), uint8_t(x * 16 + y), uint8_t(255 - y * 16), uint8_t(x * y));
  });
  h.Set([](TestHost& host) {
    // Tolerances of 100 bring pixels of all hues into the selection, so they pass through the
    // colour conversion and back instead of being copied.
    host.SetFixed(kHueTol, 100), host.SetFixed(kLightTol, 100), host.SetFixed(kSatTol, 100);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const PF_Pixel in = h.input.At(x, y), out = h.output.At(x, y);
      EXPECT_EQ(out.alpha, in.alpha);
      for (auto c : {&PF_Pixel::red, &PF_Pixel::green, &PF_Pixel::blue}) {
        EXPECT_LE(out.*c, in.*c) << x << "," << y;
        // The sum is computed as int, so an output of 255 doesn't wrap to 0.
        EXPECT_GE(out.*c + 1, in.*c) << x << "," << y;
      }
    }
}

TEST(ReplaceColor, UnselectedPixelIsCopiedExactly) {
  EffectHarness h(1, 1);
  // Real transforms are set, so the red pixel can only come back unchanged by not being selected.
  h.Set([](TestHost& host) { host.SetFixed(kLightT, 80), host.SetAngle(kHueT, 120); });
  const PF_Pixel red = Px(77, 250, 10, 10);  // far from the blue key
  EXPECT_EQ(h.RenderPixel(red), red);
  const PF_Pixel blue = h.RenderPixel(Px(77, 0, 0, 255));
  EXPECT_NE(blue, Px(77, 0, 0, 255)) << "the key colour itself moves";
}

TEST(ReplaceColor, KeySelectionAndMaskViews) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetCheckbox(kKeySel, true); });
  EXPECT_EQ(h.RenderPixel(Px(9, 0, 0, 255)), Px(255, 0, 0, 255)) << "the key colour is opaque";
  EXPECT_EQ(h.RenderPixel(Px(9, 255, 255, 0)), Px(0, 255, 255, 0));
  // Settings accumulate in the harness: Key Selection is still on here, and both it and Invert are
  // on for the mask below.
  h.Set([](TestHost& host) { host.SetCheckbox(kInvert, true); });
  EXPECT_EQ(h.RenderPixel(Px(9, 0, 0, 255)).alpha, 0) << "inverted: the key is keyed out";
  h.Set([](TestHost& host) { host.SetPopup(kView, 2); });
  // Yellow is the opposite of the blue key, so it is unselected and Invert turns it to full white.
  EXPECT_EQ(h.RenderPixel(Px(9, 255, 255, 0)), Px(255, 255, 255, 255))
      << "the mask ignores Key Selection";
}

TEST(ReplaceColor, GreyPixelsMatchOnLightnessAndSaturationOnly) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) {
    // A grey has no meaningful hue. The key and the pixel are the same grey, so the mask must
    // reach 255 whatever hue the conversion assigns.
    host.Param(kKey).u.cd.value = Px(255, 128, 128, 128), host.SetPopup(kView, 2);
  });
  EXPECT_EQ(h.RenderPixel(Px(255, 128, 128, 128)).red, 255);
}

}  // namespace
