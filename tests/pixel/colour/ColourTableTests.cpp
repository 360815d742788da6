// Brightness and contrast tables: worked values and the clamps at both ends.
#include <gtest/gtest.h>

#include <cstdint>

#include "pixel/colour/ColourTables.h"

namespace {

TEST(ColourTables, ContrastSpreadsAndGathersAboutTheMiddle) {
  const struct {
    int32_t contrast, in, out;
  } cases[] = {
      {64, 100, 72},   {64, 128, 128}, {64, 200, 255},  {64, 40, 0},
      {-64, 100, 114}, {-64, 0, 64},   {-128, 0, 128},  {-128, 255, 128},
      {127, 129, 255}, {127, 127, 0},  {300, 129, 255},  // clamped to 127
      {0, 77, 77},
  };
  for (const auto& c : cases) {
    colour::ByteTable table;
    colour::IdentityTable(table);
    colour::BuildContrastTable(table, c.contrast);
    EXPECT_EQ(table[c.in], c.out) << "contrast " << c.contrast << " at " << c.in;
  }
}

TEST(ColourTables, BrightnessClampsAtBothEnds) {
  colour::ByteTable table;
  colour::BuildBrightnessTable(table, 50);
  EXPECT_EQ(table[0], 50);
  EXPECT_EQ(table[210], 255);
  colour::BuildBrightnessTable(table, -255);
  EXPECT_EQ(table[255], 0);
  colour::BuildBrightnessTable(table, 0);
  EXPECT_EQ(table[123], 123);
}

TEST(ColourTables, LevelsRampBetweenThePoints) {
  const struct {
    colour::LevelsSettings settings;
    int in, out;
  } cases[] = {
      {{10, 200, 0, 255, 100}, 10, 0},    {{10, 200, 0, 255, 100}, 200, 255},
      {{10, 200, 0, 255, 100}, 105, 127}, {{0, 255, 255, 0, 100}, 0, 255},    // inverted
      {{0, 255, 255, 0, 100}, 64, 190},   {{0, 255, 0, 255, 200}, 128, 64},   // gamma 2 darkens
      {{0, 255, 0, 255, 50}, 64, 127},    {{50, 50, 30, 220, 100}, 51, 220},  // no ramp
      {{0, 255, 20, 255, 100}, 255, 255},
  };
  for (const auto& c : cases) {
    colour::ByteTable table;
    colour::BuildLevelsTable(c.settings, table);
    EXPECT_EQ(table[c.in], c.out) << c.settings.inputBlack << " " << c.settings.inputWhite << " "
                                  << c.settings.gamma << " at " << c.in;
  }
}

TEST(ColourTables, GammaSliderMapsTenthsToTenfold) {
  const struct {
    int32_t position;
    int16_t gamma;
  } cases[] = {{0, 10}, {100, 100}, {200, 1000}, {130, 199}};
  for (const auto& c : cases) EXPECT_EQ(colour::GammaFromSlider(c.position), c.gamma) << c.position;
  EXPECT_EQ(colour::SliderFromGamma(100), 100);
  EXPECT_EQ(colour::SliderFromGamma(1000), 200);
}

}  // namespace
