// The generator, the noise tables and the shaping curves: exact values, the same on every build.
#include "plugins/AELib/MersenneTwister.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Shaping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MersenneTwister, SeedsGiveTheirSequences) {
  struct Case {
    uint32_t seed;
    uint32_t first[3];
    uint32_t at623, at624, at699;  // the last of the first state, the first of the next
  };
  // 4357 is the classic seed of the 69069 initialisation: its first word is 3510405877.
  const Case cases[] = {
      {1, {0xe2450886, 0xf94c56fa, 0x81f0eeaf}, 0x2ccb41a4, 0x440f69ed, 0xcfe2ca80},
      {4357, {0xd13c8af5, 0xffc27482, 0x82a6958b}, 0x2b9061bd, 0x8472d5cf, 0x5df857eb},
      {0xFABE77D1, {0x40e359bd, 0x4e41fd47, 0x6a1eaa40}, 0x4fb3fa65, 0x26e26be5, 0x8d4487a3},
  };
  for (const Case& c : cases) {
    aelib::MersenneTwister mt;
    mt.Seed(c.seed);
    uint32_t v[700];
    for (uint32_t& x : v) x = mt.Next();
    EXPECT_EQ(v[0], c.first[0]) << c.seed;
    EXPECT_EQ(v[1], c.first[1]) << c.seed;
    EXPECT_EQ(v[2], c.first[2]) << c.seed;
    EXPECT_EQ(v[623], c.at623) << c.seed;
    EXPECT_EQ(v[624], c.at624) << c.seed;
    EXPECT_EQ(v[699], c.at699) << c.seed;
  }
  // The lowest bit of the seed is forced on: 2k and 2k + 1 give one sequence.
  aelib::MersenneTwister a, b;
  a.Seed(4356);
  b.Seed(4357);
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(a.Next(), b.Next());
}

TEST(PerlinNoise, TablesAndValues) {
  const aelib::NoiseTables& t = aelib::Noise();
  const int32_t first[8] = {32, 110, 165, 100, 144, 17, 81, 93};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(t.permutation[k], first[k]);
  for (int k = 0; k < 258; ++k) ASSERT_EQ(t.permutation[256 + k], t.permutation[k]);
  // Zero at every lattice point.
  for (double x : {0.0, 1.0, -3.0, 255.0})
    for (double y : {0.0, 7.0, -1.0}) EXPECT_EQ(aelib::PerlinNoise3(x, y, 2.0), 0.0);
  EXPECT_DOUBLE_EQ(aelib::PerlinNoise3(0.5, 0.5, 0.5), 0.11645457628299047);
  EXPECT_DOUBLE_EQ(aelib::PerlinNoise3(1.25, -3.5, 7.75), 0.2846650742782043);
  EXPECT_DOUBLE_EQ(aelib::PerlinNoise3(-10.1, 0.3, 2.9), 0.10416697523789376);
  EXPECT_EQ(aelib::Noise1D(4.0), 0.0);
  EXPECT_DOUBLE_EQ(aelib::Noise1D(0.5), -0.20144786080345511);
  EXPECT_DOUBLE_EQ(aelib::Noise1D(-2.25), 0.18005697053376934);
}

TEST(Shaping, BiasAndGain) {
  EXPECT_DOUBLE_EQ(aelib::BiasSchlick(0.25, 0.5), 0.25);
  // 0.5 / ((1 / 0.25 - 2)(1 - 0.5) + 1).
  EXPECT_DOUBLE_EQ(aelib::BiasSchlick(0.5, 0.25), 0.25);
  EXPECT_DOUBLE_EQ(aelib::BiasSchlick(0.25, 0.25), 0.1);
  EXPECT_DOUBLE_EQ(aelib::BiasSchlick(0.5, 0.995), aelib::BiasSchlick(0.5, 0.99));
  EXPECT_DOUBLE_EQ(aelib::BiasSchlick(0.5, std::nan("")), aelib::BiasSchlick(0.5, 0.01));
  EXPECT_DOUBLE_EQ(aelib::Bias(0.5, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(aelib::Bias(0.7, 0.5), 0.7);
  EXPECT_DOUBLE_EQ(aelib::Gain(0.5, 0.8), 0.5);
  EXPECT_EQ(aelib::Gain(0.0005, 0.8), 0.0);
  EXPECT_EQ(aelib::Gain(0.9995, 0.8), 1.0);
  EXPECT_DOUBLE_EQ(aelib::SchlickGain(0.3, 0.5), 0.3);
  EXPECT_DOUBLE_EQ(aelib::SchlickGain(0.3, 1.0), aelib::SchlickGain(0.3, 0.999));
}

}  // namespace
