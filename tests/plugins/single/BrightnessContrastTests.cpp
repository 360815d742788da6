/*
 * Renders a 256-pixel ramp through the effect and reads the result back as a 256-entry lookup
 * table. The helper that renders also checks that the three colour channels share this table and
 * that alpha passes through. The parameterised cases compare the whole table with a formula at
 * chosen settings, and the last test spot-checks three levels on a steeper line.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

// Every level once in red, green and blue (reversed in green), alpha = level.
std::vector<uint8_t> MapLevels(double brightness, double contrast) {
  EffectHarness h(256, 1);
  h.input.Generate(
      [](int x, int) { return Px(uint8_t(x), uint8_t(x), uint8_t(255 - x), uint8_t(x)); });
  h.Set([=](TestHost& host) {
    host.SetFixed(1, brightness);
    host.SetFixed(2, contrast);
  });
  // EXPECT rather than ASSERT, because googletest's fatal checks need a void function and this one
  // returns the table.
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  std::vector<uint8_t> table(256);
  for (int x = 0; x < 256; ++x) {
    const PF_Pixel p = h.output.At(x, 0);
    EXPECT_EQ(p.alpha, x) << "alpha is never changed";
    EXPECT_EQ(p.blue, p.red) << x;
    table[size_t(x)] = p.red;
    // Green holds level x at pixel 255 - x, so for x = 10 this reads pixel 245.
    EXPECT_EQ(h.output.At(255 - x, 0).green, p.red) << "one table for every colour channel";
  }
  return table;
}

struct TableCase {
  double brightness, contrast;
  std::function<int(int)> expected;
  const char* what;
};

class BrightnessContrastTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(BrightnessContrastTable, MapsEveryLevel) {
  const TableCase& c = GetParam();
  const std::vector<uint8_t> table = MapLevels(c.brightness, c.contrast);
  for (int h = 0; h < 256; ++h) ASSERT_EQ(table[size_t(h)], c.expected(h)) << c.what << " at " << h;
}

// The pivot 127.5 lies between two levels, so contrast +100 sends 127 to 0 and 128 to 255. With
// brightness +50, level 10 becomes 137.5 and rounds up to 138; from 127 upwards the result is 255.
INSTANTIATE_TEST_SUITE_P(
    Endpoints, BrightnessContrastTable,
    ::testing::Values(TableCase{0, 0, [](int h) { return h; }, "identity"},
                      TableCase{100, 0, [](int) { return 255; }, "brightness +100"},
                      TableCase{-100, 0, [](int) { return 0; }, "brightness -100"},
                      // The slope is 2.2e-8, not 0: every x rounds to 127.5, which rounds up.
                      TableCase{0, -100, [](int) { return 128; }, "contrast -100"},
                      TableCase{0, 100, [](int h) { return h < 128 ? 0 : 255; }, "contrast +100"},
                      TableCase{50, 0, [](int h) { return std::min(255, h + 128); },
                                "brightness +50 adds 127.5"}));

TEST(BrightnessContrast, PositiveContrastDoublesTheSlopeAtHalf) {
  const std::vector<uint8_t> table = MapLevels(0, 50);
  EXPECT_EQ(table[127], 127);  // (127 - 127.5) * 1.99 + 127.5 = 126.5 -> 127
  EXPECT_EQ(table[100], 73);   // -27.5 * 1.99 + 127.5 = 72.77 -> 73
  EXPECT_EQ(table[64], 1);     // -63.5 * 1.9922 + 127.5 = 1.0
}

}  // namespace
