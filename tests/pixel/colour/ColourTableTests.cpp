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

}  // namespace
