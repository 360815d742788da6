// The colour-model conversions against worked values: the hue sectors and their ties, greys,
// the truncating way back, and the intensity-hue-saturation of the primaries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "pixel/common/ColourModels.h"

using namespace pixel;

namespace {

RGBColor Of(UInt16 r, UInt16 g, UInt16 b) { return RGBColor{r, g, b}; }

TEST(ColourModels, HSLOfColoursAndGreys) {
  const struct {
    RGBColor rgb;
    float hue, saturation, lightness;
    bool defined;
  } cases[] = {
      {Of(255, 0, 0), 0.0f, 1.0f, 0.5f, true},
      {Of(0, 255, 0), 120.0f, 1.0f, 0.5f, true},
      {Of(0, 0, 255), 240.0f, 1.0f, 0.5f, true},
      {Of(255, 0, 255), 300.0f, 1.0f, 0.5f, true},  // red is tested before blue
      {Of(255, 255, 0), 60.0f, 1.0f, 0.5f, true},   // red before green
      // Lightness under a half: (L - min) / L; over it: (max - L) / (1 - L).
      {Of(102, 51, 51), 0.0f, (0.3f - 0.2f) / 0.3f, 0.3f, true},
      {Of(204, 153, 153), 0.0f, (0.8f - 0.7f) / (1.0f - 0.7f), 0.7f, true},
      {Of(0, 0, 0), 0.0f, 0.0f, 0.0f, false},
      {Of(128, 128, 128), 0.0f, 0.0f, float(128.0 / 255.0), false},
      {Of(255, 255, 255), 0.0f, 0.0f, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgb.red << " " << c.rgb.green << " " << c.rgb.blue);
    float h = -1, s = -1, l = -1;
    EXPECT_EQ(RGBToHSL(c.rgb, h, s, l), c.defined);
    EXPECT_FLOAT_EQ(h, c.hue);
    EXPECT_NEAR(s, c.saturation, 1e-6);
    EXPECT_NEAR(l, c.lightness, 1e-6);
  }
}

TEST(ColourModels, HSLBackTruncatesAndGreysComeBackWhole) {
  RGBColor out{1, 1, 1};
  HSLToRGB(200.0f, 0.7f, 0.0f, out);
  EXPECT_EQ((std::array<UInt16, 3>{out.red, out.green, out.blue}), (std::array<UInt16, 3>{0, 0, 0}))
      << "lightness 0 is black";
  HSLToRGB(90.0f, 0.0f, 0.6f, out);
  EXPECT_EQ(out.red, UInt16(SInt32(255.0f * 0.6f)));
  EXPECT_EQ(out.red, out.green);
  EXPECT_EQ(out.green, out.blue);
  HSLToRGB(0.0f, 1.0f, 0.5f, out);
  EXPECT_EQ((std::array<UInt16, 3>{out.red, out.green, out.blue}),
            (std::array<UInt16, 3>{255, 0, 0}));
  HSLToRGB(360.0f, 1.0f, 0.5f, out);
  EXPECT_EQ(out.red, 255) << "hue 360 is hue 0";
  EXPECT_EQ(out.blue, 0);
  // Every grey and every colour goes there and back; a colour may come back lower, never higher,
  // and by at most one level.
  for (int k = 0; k < 256; ++k) {
    float h, s, l;
    RGBToHSL(Of(UInt16(k), UInt16(k), UInt16(k)), h, s, l);
    HSLToRGB(h, s, l, out);
    ASSERT_EQ(out.red, k);
    ASSERT_EQ(out.blue, k);
  }
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 51) {
        float h, s, l;
        RGBToHSL(Of(UInt16(r), UInt16(g), UInt16(b)), h, s, l);
        HSLToRGB(h, s, l, out);
        const int back[3] = {out.red, out.green, out.blue}, was[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
          ASSERT_LE(back[i], was[i]) << r << " " << g << " " << b;
          ASSERT_GE(back[i], was[i] - 1) << r << " " << g << " " << b;
        }
      }
  // A hue outside the sectors leaves the record as it was.
  RGBColor kept{7, 8, 9};
  HSVToRGB(-30.0f, 1.0f, 1.0f, kept);
  HSVToRGB(420.0f, 1.0f, 1.0f, kept);
  EXPECT_EQ((std::array<UInt16, 3>{kept.red, kept.green, kept.blue}),
            (std::array<UInt16, 3>{7, 8, 9}));
  HSVToRGB(999.0f, 1.0f, 0.5f, kept);
  EXPECT_EQ(kept.red, 127) << "an undefined hue is the grey of the value";
}

TEST(ColourModels, IHSOfPrimariesAndGreys) {
  const struct {
    SInt32 r, g, b;
    float intensity, hue, saturation;
  } cases[] = {
      {255, 0, 0, 1.0f / 3, 0.0f, 1.0f},         {0, 255, 0, 1.0f / 3, 1.0f / 3, 1.0f},
      {0, 0, 255, 1.0f / 3, 2.0f / 3, 1.0f},     {0, 0, 0, 0.0f, 0.0f, 0.0f},
      {200, 200, 200, 200.0f / 255, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
    float i = -1, h = -1, s = -1;
    RGBToIHS(c.r, c.g, c.b, i, h, s);
    EXPECT_NEAR(i, c.intensity, 1e-6);
    EXPECT_NEAR(h, c.hue, 1e-6);
    EXPECT_NEAR(s, c.saturation, 1e-6);
    EXPECT_GE(h, 0.0f);
    EXPECT_LT(h, 1.0f);
  }
}

}  // namespace
