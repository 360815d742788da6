#include "paint/fxbrush/FXTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FXTables, CurvesHoldTheirWorkedValues) {
  uint8_t curve[256];
  BuildFXFeatherCurve(curve);
  EXPECT_EQ(curve[0], 7);
  EXPECT_EQ(curve[128], 107);
  EXPECT_EQ(curve[255], 255);
  int32_t speed[256];
  BuildFXSpeedTable(speed);
  EXPECT_EQ(speed[0], 1200);
  EXPECT_EQ(speed[128], 24298);
  EXPECT_EQ(speed[255], 65536);
  // Whole-table sums: a libm that rounds one entry differently on another build shows here.
  uint32_t curveSum = 0, speedSum = 0;
  for (int i = 0; i < 256; ++i) {
    curveSum += curve[i];
    speedSum += uint32_t(speed[i]);
    if (i > 0) {
      EXPECT_GE(curve[i], curve[i - 1]) << i;
      EXPECT_GE(speed[i], speed[i - 1]) << i;
    }
  }
  EXPECT_EQ(curveSum, 30547u);
  EXPECT_EQ(speedSum, 7403771u);
}

struct FeatherCase {
  int32_t type, row, column;
  uint8_t expected;
};

TEST(FXTables, FeatherProfiles) {
  uint8_t curve[256];
  BuildFXFeatherCurve(curve);
  const FeatherCase cases[] = {
      {0, 200, 0, 255},          // none: opaque everywhere
      {7, 200, 0, 255},          // unknown types read as none
      {1, 0, 0, 255},            // edge, h = 0: no division
      {1, 1, 0, 255},            // edge, h = 0
      {1, 100, 0, curve[0]},     // edge fades in from column 0
      {1, 100, 25, curve[128]},  // 25 * 256 / 50
      {1, 100, 50, 255},
      {1, 100, 230, curve[128]},  // r = 25 from the far edge
      {2, 100, 128, curve[0]},    // center: transparent on the centre line
      {2, 100, 103, curve[128]},  // 25 from the centre
      {2, 100, 153, curve[128]},
      {2, 100, 0, 255},
      {3, 100, 50, curve[128]},  // upper: 50 * 256 / 100
      {3, 100, 100, 255},
      {3, 0, 0, 255},
      {4, 100, 205, curve[128]},  // lower: r = 50
      {4, 100, 0, 255},
      {1, 255, 127, 255},  // 127 * 256 / 127 = 256, clamped to 255
  };
  std::vector<uint8_t> table(65536);
  for (const FeatherCase& c : cases) {
    BuildFXFeatherTable(c.type, table.data());
    EXPECT_EQ(table[size_t(c.row) * 256 + size_t(c.column)], c.expected)
        << "type " << c.type << " row " << c.row << " column " << c.column;
  }
}

TEST(FXTables, DivisionGivesBOverA) {
  std::vector<uint8_t> d(65536);
  BuildFXDivisionTable(d.data());
  EXPECT_EQ(d[1 * 256 + 0], 128);   // 1/2
  EXPECT_EQ(d[2 * 256 + 0], 85);    // 1/3
  EXPECT_EQ(d[63 * 256 + 23], 96);  // 24/64
  EXPECT_EQ(d[255 * 256 + 254], 255);
  EXPECT_EQ(d[5 * 256 + 5], 255);  // b >= a
  EXPECT_EQ(d[0], 255);
}

TEST(FXTables, GrainMasksCoverTheSpotOnce) {
  std::vector<FXGrainMask> masks(64);
  BuildFXGrainMaskTable(masks.data());
  std::vector<uint8_t> bits(65536);
  BuildFXBitCountTable(bits.data());
  EXPECT_EQ(bits[0xFFFF], 16);
  EXPECT_EQ(bits[0x8001], 2);
  // Offset 0, 0: the whole spot in the top-left pixel.
  const FXGrainMask& m0 = masks[0];
  const uint8_t spot[8] = {0x30, 0x78, 0xFC, 0xFC, 0x78, 0x30, 0, 0};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(m0.cells[0].rows[r], spot[r]) << r;
  EXPECT_EQ(m0.cells[0].count, 24u);
  for (int c = 1; c < 4; ++c) EXPECT_EQ(m0.cells[c].count, 0u) << c;
  for (int i = 0; i < 64; ++i) {
    uint32_t total = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t set = 0;
      for (int r = 0; r < 8; ++r) set += bits[masks[i].cells[c].rows[r]];
      EXPECT_EQ(set, masks[i].cells[c].count) << i << " " << c;
      total += set;
    }
    EXPECT_EQ(total, 24u) << i;
  }
  // Offset 7, 7: the spot's first row (columns 2, 3) lands in the top-right pixel's last row.
  EXPECT_EQ(masks[63].cells[1].rows[7], 0x60);
  EXPECT_EQ(masks[63].cells[0].count, 0u);
}

TEST(FXTables, RandomIsTheMinimalStandardGenerator) {
  FXRandom r;
  r.Seed(42);
  EXPECT_EQ(r.Next(), 705894u);
  EXPECT_EQ(r.Next(), uint32_t(uint64_t(705894) * 16807 % 2147483647));
  r.Seed(2147483646);  // the largest state stays in range
  EXPECT_EQ(r.Next(), uint32_t(uint64_t(2147483646) * 16807 % 2147483647));
}

}  // namespace
