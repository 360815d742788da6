/*
 * Recomputes the noise with a model of the generator and compares every output pixel with the
 * effect's. Because one random sequence runs through the whole frame, the model must draw in the
 * same order as the effect: row by row, and within a pixel red, green, blue, alpha. A single draw
 * too many or too few shifts everything after it.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

struct NoiseRun {
  double red, green, blue, alpha;
  int32_t seed;
  bool channelNoise, clipping;
};

class ChannelNoiseModel : public ::testing::TestWithParam<NoiseRun> {};

TEST_P(ChannelNoiseModel, FollowsTheGeneratorPerChannel) {
  const NoiseRun r = GetParam();
  EffectHarness h(9, 5);
  h.input.Generate([](int x, int y) {
    return Px(uint8_t(x * 31), uint8_t(255 - y * 9), uint8_t(x * y * 7), uint8_t(x + 250));
  });
  h.Set([&](TestHost& host) {
    host.SetFixed(1, r.red);
    host.SetFixed(2, r.green);
    host.SetFixed(3, r.blue);
    host.SetFixed(4, r.alpha);
    host.SetSlider(5, r.seed);
    host.SetCheckbox(6, r.channelNoise);
    host.SetCheckbox(7, r.clipping);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);

  uint32_t state = uint32_t(r.seed);
  auto draw = [&] {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Seed 0 gives state
    // 2531011 and a first draw of 38.
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
  };
  // Percent to a whole amplitude, cut down in 16.16: 200 gives 255, 50 gives 63 (from 63.75) and
  // 10 gives 12.
  auto amp = [](double v) { return int32_t((int64_t(v * 65536.0) * 255 / 200) >> 16); };
  const int32_t amps[4] = {amp(r.red), amp(r.green), amp(r.blue), amp(r.alpha)};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      const PF_Pixel in = h.input.At(x, y);
      const uint8_t bytes[4] = {in.red, in.green, in.blue, in.alpha};
      // No draw is spent here when every channel has its own.
      const int32_t shared = r.channelNoise ? 0 : draw();
      uint8_t out[4];
      for (int c = 0; c < 4; ++c) {
        const int32_t d = r.channelNoise ? draw() : shared;
        // The offset runs from -amp to +amp. With the first draw of 38, amplitude 63 gives 38 %
        // 127 - 63 = -25, so green 255 becomes 230. Amplitude 0 gives 38 % 1 - 0 = 0, leaving the
        // byte alone.
        const int32_t s = bytes[c] + d % (2 * amps[c] + 1) - amps[c];
        // Without clipping the sum wraps: -25 becomes 231 instead of 0.
        out[c] = r.clipping ? frame::ClampByte(s) : uint8_t(s & 255);
      }
      ASSERT_EQ(h.output.At(x, y), Px(out[3], out[0], out[1], out[2])) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, ChannelNoiseModel,
                         ::testing::Values(NoiseRun{200, 50, 0, 10, 0, false, true},
                                           NoiseRun{200, 50, 0, 10, 1, true, true},
                                           NoiseRun{30, 200, 120, 200, 9999, false, false},
                                           NoiseRun{30, 200, 120, 200, 42, true, false}));

TEST(ChannelNoise, TwoHundredPercentReachesTheWholeByteRange) {
  EffectHarness h(64, 64);
  h.input.Fill(Px(128, 128, 128, 128));
  h.Set([](TestHost& host) {
    host.SetFixed(1, 200);
    host.SetCheckbox(7, false);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  int lo = 255, hi = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      lo = std::min<int>(lo, h.output.At(x, y).red);
      hi = std::max<int>(hi, h.output.At(x, y).red);
      // Only the red slider was set, so green must not pick up noise.
      ASSERT_EQ(h.output.At(x, y).green, 128);
    }
  EXPECT_LT(lo, 10);
  EXPECT_GT(hi, 245);
}

}  // namespace
