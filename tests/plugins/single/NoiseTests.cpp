/*
 * Predicts the noise effect's output exactly and compares it with real renders. Model replays the
 * random generator from the seed, pixel by pixel along the rows, and adds each draw to byte, HLS
 * or YIQ values according to the popup entry. Since all pixels share one generator state, one draw
 * too many or too few shifts everything after it. The single tests below fix properties that need
 * no model, such as repeatability and entries that change nothing.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

// The C run time's generator, as the effect draws from it.
struct Lcg {
  uint32_t state;
  // The state wraps modulo 2^32 and 15 of its upper bits are returned, 0 to 32767.
  int32_t Short() {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
  }
  // The first draw is stored before the second is made, because C++ does not fix the order of two
  // calls within one sum. The largest result, 32767 * 65536 + 32767, still fits in int32_t.
  int32_t Long() {
    const int32_t high = Short();
    return high * 65536 + Short();
  }
};

// Both ends belong to the range, so the period is one more than hi - lo: with 0 to 65536, -1
// becomes 65536 and 65537 becomes 0. The 64-bit arguments let callers add noise without overflow.
int32_t Wrap(int64_t x, int64_t lo, int64_t hi) {
  const int64_t period = hi - lo + 1;
  if (x < lo) return int32_t(hi - (hi - x) % period);
  if (x > hi) return int32_t((x - lo) % period + lo);
  return int32_t(x);
}
int32_t Limit(int64_t x, int64_t lo, int64_t hi) { return int32_t(x < lo ? lo : x > hi ? hi : x); }

// Entries 1 to 6 work on bytes, 8 to 11 on HLS and 13 to 17 on YIQ; 7 and 12 separate the groups.
struct NoiseRun {
  int32_t channels;
  double noise;
  int32_t seed;
  bool channelNoise, clipping;
};

TestWorld Frame() {
  TestWorld w(11, 7);
  w.Generate([](int x, int y) {
    return Px(uint8_t(x * 23 + y), uint8_t(250 - x * 3), uint8_t(y * 37 + x),
              uint8_t((x * y * 29) & 255));
  });
  return w;
}

// The expected output, from the generator and the rules, pixel by pixel in iterate's order.
std::vector<uint8_t> Model(const NoiseRun& r, TestHost& host, const TestWorld& input) {
  // The amount in 16.16 fixed point; dividing by 200 turns 100 per cent into a swing of half the
  // range either way. At 100, v is 6553600, e is 32768, byteAmp is 127 and hueAmp is 180 degrees.
  const int64_t v = int64_t(r.noise * 65536.0), e = v / 200;
  const int32_t byteAmp = int32_t((v * 255 / 200) >> 16), hueAmp = int32_t(e * 360);
  const int32_t iAmp = int32_t((e * 39052) >> 16), qAmp = int32_t((e * 34255) >> 16),
                unit = int32_t(e);
  // Created once outside the loops, so its state runs on from pixel to pixel.
  Lcg g{uint32_t(r.seed)};
  const PF_ColorCallbacks& cb = host.Utils().colorCB;
  TestWorld out(input.Width(), input.Height());
  for (int y = 0; y < input.Height(); ++y) {
    for (int x = 0; x < input.Width(); ++x) {
      PF_Pixel in = input.At(x, y), o = in;
      const bool bytes = r.channels <= 6, hls = r.channels >= 8 && r.channels <= 11;
      // A shared value is drawn once per pixel. With channelNoise nothing is drawn here, as an
      // extra draw would put the sequence out of step. Bytes take one short draw, the other groups
      // a long one made of two.
      const int32_t shared = r.channelNoise ? 0 : (bytes ? g.Short() : g.Long());
      auto n = [&](int32_t amp) {
        // The remainder less amp lies in -amp to amp. An amplitude of 0 gives a remainder by 1, so
        // the result is 0 without a division by zero.
        return (r.channelNoise ? (bytes ? g.Short() : g.Long()) : shared) % (2 * amp + 1) - amp;
      };
      if (bytes) {
        static const unsigned kMasks[7] = {0, 0xE, 0xF, 0x2, 0x4, 0x8, 0x1};
        const unsigned m = kMasks[r.channels];
        auto apply = [&](uint8_t c) {
          const int32_t s = c + n(byteAmp);
          return r.clipping ? uint8_t(Limit(s, 0, 255)) : uint8_t(s & 255);
        };
        // With channelNoise each call draws anew, so this order of red, green, blue and alpha
        // decides which value each channel gets.
        if (m & 2) o.red = apply(in.red);
        if (m & 4) o.green = apply(in.green);
        if (m & 8) o.blue = apply(in.blue);
        if (m & 1) o.alpha = apply(in.alpha);
      } else if (hls) {
        PF_HLS_Pixel c;
        cb.RGBtoHLS(nullptr, &in, c);
        const bool all = r.channels == 8;
        // Hue is an angle and wraps even when clipping is set; lightness and saturation follow the
        // switch.
        if (all || r.channels == 9) c[0] = Wrap(int64_t(c[0]) + n(hueAmp), 0, 360 << 16);
        auto unitFit = [&](int64_t s) {
          return r.clipping ? Limit(s, 0, 65536) : Wrap(s, 0, 65536);
        };
        if (all || r.channels == 10) c[1] = unitFit(int64_t(c[1]) + n(unit));
        if (all || r.channels == 11) c[2] = unitFit(int64_t(c[2]) + n(unit));
        cb.HLStoRGB(nullptr, c, &o);
      } else {
        PF_YIQ_Pixel c;
        cb.RGBtoYIQ(nullptr, &in, c);
        auto fit = [&](int64_t s, int64_t lim_lo, int64_t lim_hi) {
          return r.clipping ? Limit(s, lim_lo, lim_hi) : Wrap(s, lim_lo, lim_hi);
        };
        const bool y_ = r.channels == 13 || r.channels == 14;
        const bool i_ = r.channels == 13 || r.channels == 15 || r.channels == 16;
        const bool q_ = r.channels == 13 || r.channels == 15 || r.channels == 17;
        if (y_) c[0] = fit(int64_t(c[0]) + n(unit), 0, 65536);
        if (i_) c[1] = fit(int64_t(c[1]) + n(iAmp), -39052, 39052);
        if (q_) c[2] = fit(int64_t(c[2]) + n(qAmp), -34255, 34255);
        cb.YIQtoRGB(nullptr, c, &o);
      }
      out.At(x, y) = o;
    }
  }
  return out.Bytes();
}

class NoiseModel : public ::testing::TestWithParam<NoiseRun> {};

TEST_P(NoiseModel, FollowsTheGeneratorInIterateOrder) {
  const NoiseRun r = GetParam();
  EffectHarness h(11, 7);
  h.input = Frame();
  h.Set([&](TestHost& host) {
    host.SetPopup(1, r.channels);
    host.SetFixed(2, r.noise);
    host.SetSlider(3, r.seed);
    host.SetCheckbox(4, r.channelNoise);
    host.SetCheckbox(5, r.clipping);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), Model(r, h.host, h.input));
}

// Fifteen entries with both switches in both positions make 60 runs; the amount and seed follow
// from the entry.
std::vector<NoiseRun> AllRuns() {
  std::vector<NoiseRun> runs;
  for (int32_t channels = 1; channels <= 17; ++channels) {
    if (channels == 7 || channels == 12) continue;
    for (bool channelNoise : {false, true})
      for (bool clipping : {false, true})
        runs.push_back(
            NoiseRun{channels, channels % 3 ? 100.0 : 37.5, 11 * channels, channelNoise, clipping});
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, NoiseModel, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<NoiseRun>& info) {
                           // GoogleTest needs unique names of letters, digits and underscores;
                           // entry and switches are enough to tell the runs apart.
                           return "Channels" + std::to_string(info.param.channels) +
                                  (info.param.channelNoise ? "_PerChannel" : "_Shared") +
                                  (info.param.clipping ? "_Clip" : "_Wrap");
                         });

// One draw moves all three colours by -89 and leaves alpha alone, with everything but the amount
// at its default.
TEST(Noise, SeedZeroFirstPixelMovesByMinus89) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetFixed(2, 100); });
  // The first value from state 0 is 38: 38 mod 255 - 127.
  EXPECT_EQ(h.RenderPixel(Px(9, 100, 150, 200)), Px(9, 11, 61, 111));
}

TEST(Noise, SameSeedRepeatsAndAnotherSeedDiffers) {
  auto render = [](int32_t seed) {
    EffectHarness h(11, 7);
    h.input = Frame();
    h.Set([=](TestHost& host) {
      host.SetFixed(2, 80);
      host.SetSlider(3, seed);
    });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  };
  EXPECT_EQ(render(5), render(5));
  EXPECT_NE(render(5), render(6));
}

TEST(Noise, ZeroNoiseLeavesThePixelsAlone) {
  EffectHarness h(11, 7);
  h.input = Frame();
  // Only the seed is set: without an amount, it must not change a byte.
  h.Set([](TestHost& host) { host.SetSlider(3, 999); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// At 50 per cent the byte amplitude is 63, so 128 stays within 65 to 191 and neither clipping nor
// wrapping can hide a difference between the channels.
TEST(Noise, SharedDrawMovesRedGreenAndBlueTogether) {
  EffectHarness h(11, 7);
  h.input.Fill(Px(255, 128, 128, 128));
  h.Set([](TestHost& host) {
    host.SetFixed(2, 50);
    host.SetSlider(3, 3);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  // Equal channels alone would also pass if nothing had been rendered.
  bool moved = false;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) {
      const PF_Pixel p = h.output.At(x, y);
      ASSERT_EQ(p.red, p.green);
      ASSERT_EQ(p.green, p.blue);
      moved |= p.red != 128;
    }
  EXPECT_TRUE(moved);
}

// Entries 0 and 18 lie just outside the list, 7 and 12 between its groups; full noise would show
// if any of them were processed.
TEST(Noise, SeparatorsLeaveThePixelsAlone) {
  for (int32_t channels : {0, 7, 12, 18}) {
    EffectHarness h(11, 7);
    h.input = Frame();
    h.Set([=](TestHost& host) {
      host.SetPopup(1, channels);
      host.SetFixed(2, 100);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << channels;
  }
}

}  // namespace
