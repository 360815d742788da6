// Brightness and contrast tables: worked values and the clamps at both ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

#include "pixel/colour/ColorMatrix.h"

namespace {

std::vector<int> Through(int32_t saturation, int32_t hue, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t p[4] = {b, g, r, 77};
  colour::ApplyColorMatrixToRow(p, colour::HueSaturationMatrix(saturation, hue), 1);
  EXPECT_EQ(p[3], 77);  // alpha kept
  return {p[2], p[1], p[0]};
}

TEST(ColorMatrix, SaturationAndHueAboutTheGreyAxis) {
  // Saturation 0: every channel the weighted grey 0.3086 r + 0.6094 g + 0.082 b, truncated.
  const std::vector<int> grey = Through(0, 0, 200, 100, 50);
  EXPECT_NEAR(grey[0], 0.3086 * 200 + 0.6094 * 100 + 0.082 * 50, 1.0);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
  // Unchanged settings keep a colour within the truncation of single-precision entries.
  const std::vector<int> same = Through(100, 0, 200, 100, 50);
  EXPECT_NEAR(same[0], 200, 1);
  EXPECT_NEAR(same[1], 100, 1);
  EXPECT_NEAR(same[2], 50, 1);
  // A grey stays grey under any turn of the hue; a third of a turn takes red toward green.
  for (int hue : {90, 120, 270}) {
    const std::vector<int> g = Through(100, hue, 128, 128, 128);
    for (int v : g) EXPECT_NEAR(v, 128, 1) << hue;
  }
  const std::vector<int> turned = Through(100, 120, 200, 20, 20);
  EXPECT_GT(turned[1], turned[0]);
  EXPECT_GT(turned[1], turned[2]);
  // Double saturation clamps at both ends.
  EXPECT_EQ(Through(200, 0, 250, 10, 10), (std::vector<int>{255, 0, 0}));
}

}  // namespace

#include "pixel/colour/DifferenceMatteRows.h"

namespace {

TEST(DifferenceMatte, TablesRampBelowTheThreshold) {
  uint8_t table[256];
  colour::BuildDifferenceTable(table, 10, 0);
  EXPECT_EQ(table[10], 0);
  EXPECT_EQ(table[11], 255);
  colour::BuildDifferenceTable(table, 100, 255);  // k = 100: the ramp fills 1 .. 100
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[1], 2);
  EXPECT_EQ(table[50], 127);
  EXPECT_GE(table[100], 254);
  EXPECT_EQ(table[101], 255);
  colour::BuildDifferenceTable(table, 3, 50);  // k = 0: no ramp
  EXPECT_EQ(table[3], 0);
}

TEST(DifferenceMatte, HsvBytesTruncateAsTheyAreComputed) {
  const struct {
    uint8_t r, g, b;
    uint16_t h, s, v;
  } cases[] = {{5, 1, 1, 0, 203, 5},      {0, 0, 0, 0, 0, 0},         {128, 128, 128, 0, 0, 128},
               {0, 255, 0, 85, 255, 255}, {0, 0, 255, 170, 255, 255}, {255, 0, 1, 254, 255, 255}};
  for (const auto& c : cases) {
    uint16_t h, s, v;
    colour::RGBToHSVBytes(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(s, c.s) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(v, c.v) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(DifferenceMatte, RowsAgreeOnlyWhenEveryComponentIsClose) {
  uint8_t tables[768];
  uint8_t* t = tables;
  colour::BuildDifferenceTable(*reinterpret_cast<uint8_t(*)[256]>(t), 10, 255);
  colour::BuildDifferenceTable(*reinterpret_cast<uint8_t(*)[256]>(t + 256), 10, 0);
  colour::BuildDifferenceTable(*reinterpret_cast<uint8_t(*)[256]>(t + 512), 10, 0);
  const uint16_t thresholds[3] = {10, 10, 10};
  const uint8_t plate[12] = {50, 50, 50, 9, 50, 50, 50, 9, 50, 50, 50, 9};
  const uint8_t frame[12] = {50, 50, 55, 1, 50, 50, 60, 1, 62, 50, 50, 1};
  uint8_t out[12];
  for (int i = 0; i < 12; ++i) out[i] = frame[i];
  colour::DifferenceMatteRow(plate, frame, out, true, 3, {thresholds, tables, false});
  // Red 5 apart: the ramp's entry 5 over three; red 10 apart and blue 12 apart: 255.
  EXPECT_EQ(out[3], tables[5] / 3);
  EXPECT_EQ(out[7], 255);
  EXPECT_EQ(out[11], 255);
  EXPECT_EQ(out[0], 50);  // colour bytes untouched
  uint8_t grey[3];
  colour::DifferenceMatteRow(plate, plate, grey, false, 3, {thresholds, tables, true});
  EXPECT_EQ(grey[0], 0);
}

}  // namespace

#include "pixel/colour/Histogram.h"

namespace {

TEST(Histogram, CountsStatisticsAndTheScaleCount) {
  // Two pixels: (B, G, R, A) = (0, 0, 10, 1) and (0, 0, 20, 3).
  const uint8_t pixels[8] = {0, 0, 10, 1, 0, 0, 20, 3};
  static colour::HistogramChannel channels[colour::kHistogramChannels];
  colour::ComputeHistogram(pixels, 8, 2, 1, channels);
  const colour::HistogramChannel& red = channels[1];
  EXPECT_EQ(red.total, 2);
  EXPECT_EQ(red.median, 20);  // the lowest level whose running count passes half
  EXPECT_FLOAT_EQ(red.mean, 15.0f);
  EXPECT_FLOAT_EQ(red.deviation, 5.0f);
  EXPECT_FLOAT_EQ(red.cumulative[10], 0.5f);
  EXPECT_FLOAT_EQ(red.cumulative[19], 0.5f);
  EXPECT_EQ(red.scaleCount, 1);
  // Luminance: 0.58 x 10 = 5.8 and 0.58 x 20 = 11.6, truncated.
  EXPECT_EQ(channels[0].counts[5], 1u);
  EXPECT_EQ(channels[0].counts[11], 1u);
  EXPECT_EQ(channels[4].counts[3], 1u);
  EXPECT_EQ(colour::HistogramBarHeight(red, 10, 90),
            30);  // a third of 90: the float factor rounds up

  // Every level filled: the scale count is the 230th smallest count.
  colour::HistogramChannel ramp{};
  for (int i = 0; i < 256; ++i) ramp.counts[i] = uint32_t(i + 1);
  ramp.total = 256 * 257 / 2;
  colour::ComputeHistogramStatistics(ramp);
  EXPECT_EQ(ramp.scaleCount, 230);
}

// Statistics of small frames, one row each, pixels (B, G, R, A).
TEST(Histogram, StatisticsOfSmallFrames) {
  struct Case {
    const char* what;
    std::vector<uint8_t> pixels;
    int channel;  // 0 luminance, 1 red, 2 green, 3 blue, 4 matte
    int32_t total;
    int16_t median;
    float mean, deviation;
    int32_t scaleCount;
    int lowLevel;  // cumulative fraction there
    float lowCumulative;
  };
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 256; ++i) ramp.insert(ramp.end(), {0, 0, uint8_t(i), 255});
  const Case cases[] = {
      // One level everywhere: the scale count is the total, the deviation 0.
      {"all one level",
       {7, 7, 40, 9, 7, 7, 40, 9, 7, 7, 40, 9},
       1,
       3,
       40,
       40.0f,
       0.0f,
       3,
       39,
       0.0f},
      // White counts at luminance 254: the weights sum to a little under 1.
      {"white luminance",
       {255, 255, 255, 255, 255, 255, 255, 255},
       0,
       2,
       254,
       254.0f,
       0.0f,
       2,
       253,
       0.0f},
      {"black luminance", {0, 0, 0, 0}, 0, 1, 0, 0.0f, 0.0f, 1, 0, 1.0f},
      // Two levels, three pixels at 100 and one at 200: the median passes half at 100; the
      // scale count is the smaller count.
      {"two levels",
       {0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 200, 0},
       1,
       4,
       100,
       125.0f,
       43.30127f,
       1,
       100,
       0.75f},
      // One pixel of each level: position 229 of the ascending counts, all 1.
      {"ramp", ramp, 1, 256, 128, 127.5f, 73.90027f, 1, 63, 0.25f},
      // The matte is byte 3 whatever the colours.
      {"matte",
       {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 255},
       4,
       3,
       255,
       170.0f,
       120.208153f,
       1,
       0,
       1.0f / 3.0f},
  };
  for (const Case& c : cases) {
    static colour::HistogramChannel channels[colour::kHistogramChannels];
    const int32_t width = int32_t(c.pixels.size() / 4);
    colour::ComputeHistogram(c.pixels.data(), ptrdiff_t(c.pixels.size()), width, 1, channels);
    const colour::HistogramChannel& h = channels[c.channel];
    EXPECT_EQ(h.total, c.total) << c.what;
    EXPECT_EQ(h.median, c.median) << c.what;
    EXPECT_FLOAT_EQ(h.mean, c.mean) << c.what;
    EXPECT_NEAR(h.deviation, c.deviation, 1e-4) << c.what;
    EXPECT_EQ(h.scaleCount, c.scaleCount) << c.what;
    EXPECT_FLOAT_EQ(h.cumulative[c.lowLevel], c.lowCumulative) << c.what;
    EXPECT_FLOAT_EQ(h.cumulative[255], 1.0f) << c.what;
  }
}

// The scale count sits nine tenths of the way from the smallest non-zero count to the largest.
TEST(Histogram, ScaleCountSkipsTheEmptyLevels) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint32_t>> counts;  // level, count
    int32_t scaleCount;
  };
  const Case cases[] = {
      {"one level", {{9, 50}}, 50},
      // Ten levels 1..10: z = 246, position (246 + 2295) / 10 = 254, the ninth smallest of ten.
      {"ten levels",
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}},
       9},
      // Two levels: position (254 + 2295) / 10 = 254, the smaller.
      {"two levels", {{3, 100}, {200, 4}}, 4},
  };
  for (const Case& c : cases) {
    colour::HistogramChannel h{};
    for (const auto& [level, count] : c.counts) {
      h.counts[level] = count;
      h.total += int32_t(count);
    }
    colour::ComputeHistogramStatistics(h);
    EXPECT_EQ(h.scaleCount, c.scaleCount) << c.what;
  }
  // A uniform frame's bar in the 128-high pane: a third, truncated.
  colour::HistogramChannel uniform{};
  uniform.counts[77] = 1000;
  uniform.total = 1000;
  colour::ComputeHistogramStatistics(uniform);
  EXPECT_EQ(colour::HistogramBarHeight(uniform, 77, 128), 42);
  EXPECT_EQ(colour::HistogramBarHeight(uniform, 78, 128), 0);
}

}  // namespace
