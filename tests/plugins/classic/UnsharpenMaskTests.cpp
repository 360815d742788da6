// "Unsharpen Mask": the comparison rule driven with chosen pixels, the kernels, and renders.
#include "tests/plugins/classic/ClassicTestSupport.h"

using namespace pftest;

namespace {

// Indices into the host's parameter list, where 0 is the input layer, so the order here must
// follow the order in which the effect adds its parameters.
enum { kChannels = 1, kAmount, kLink, kHorizontal, kVertical, kThreshold, kBlend };

// Gives each channel its own pattern, so a channel that is mixed up or wrongly processed shows in
// the bytes. Alpha varies too, falling by 9 per column.
void Patterned(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(uint8_t(255 - 9 * x), uint8_t((x * 37 + y * 11) % 256), uint8_t(x * y * 3),
              uint8_t((x * y * 11 + 5 * x) % 256));
  });
}

// Runs the render's comparison function on chosen (source, blurred) pairs: the host's iterate
// hands it over before visiting any pixel.
std::vector<PF_Pixel> Compare(double amount, int threshold,
                              const std::vector<std::pair<PF_Pixel, PF_Pixel>>& pairs) {
  FilterHarness f(4, 3);
  std::vector<PF_Pixel> results;
  int iterations = 0;
  f.host.SetIterateHook([&](void* refcon, PF_IteratePixelFunc fn) {
    if (++iterations != 1) return;  // the comparison pass; a later one is the blend
    // The pair is copied because the function works in place: out goes in holding the blurred
    // pixel and comes back holding the result.
    for (auto [source, out] : pairs) {
      fn(refcon, 0, 0, &source, &out);
      results.push_back(out);
    }
  });
  f.Set([=](TestHost& h) {
    h.SetFixed(kAmount, amount);
    h.SetSlider(kThreshold, threshold);
  });
  // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
  // returns a value.
  EXPECT_EQ(f.Render(), PF_Err_NONE);
  return results;
}

TEST(UnsharpenMask, PushesAwayFromTheBlurBeyondTheThreshold) {
  struct Case {
    double amount;
    int threshold;
    uint8_t source, blurred, expected;
  };
  // The difference d is (source - blurred) x amount, and only its part beyond the threshold is
  // added. For 180 over 150 at 50%, d = 15, and with threshold 10 the result is 180 + 5 = 185.
  // Negative differences mirror this: 120 over 150 gives d = -15 and 115.
  const Case cases[] = {
      {50, 0, 200, 150, 225},  {50, 0, 100, 150, 75},    // the step 100 to 200 blurred to 150
      {50, 10, 170, 150, 170}, {50, 10, 180, 150, 185},  // d = 10 is left alone, d = 15 adds 5
      {50, 10, 130, 150, 130}, {50, 10, 120, 150, 115},
      {400, 0, 250, 100, 255}, {400, 0, 10, 100, 0},  // clipped
      {0, 0, 250, 100, 250},
  };
  for (const Case& c : cases) {
    const std::vector<PF_Pixel> got = Compare(c.amount, c.threshold,
                                              {{Px(c.source, c.source, c.source, c.source),
                                                Px(c.blurred, c.blurred, c.blurred, c.blurred)}});
    // Stops before got[0] is read if the render never reached the comparison pass.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Px(c.expected, c.expected, c.expected, c.expected))
        << c.amount << "% threshold " << c.threshold << ": " << int(c.source) << " over "
        << int(c.blurred);
  }
}

TEST(UnsharpenMask, AmountZeroOrNoBlurLeaveTheInput) {
  for (auto setting : {std::pair<double, double>{0, 6}, std::pair<double, double>{80, 0}}) {
    FilterHarness f(9, 7);
    Patterned(f.input);
    f.Set([=](TestHost& h) {
      h.SetPopup(kChannels, 2);
      h.SetFixed(kAmount, setting.first);
      h.SetFixed(kHorizontal, setting.second);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(f.output.Bytes(), f.input.Bytes()) << setting.first << " " << setting.second;
  }
}

// The vertical blur is set to 40 only to be overridden: both handles must have the size that the
// horizontal 4 gives, 13 taps of 4 bytes. The link itself isn't set, so the test relies on its
// being on by default.
TEST(UnsharpenMask, LinkedKernelsHaveThirteenTapsAtHorizontalFour) {
  FilterHarness f(20, 20);
  Patterned(f.input);
  f.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 4);
    h.SetFixed(kVertical, 40);
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.host.HandleSizes(), (std::vector<PF_HandleSize>{13 * 4, 13 * 4}));
}

TEST(UnsharpenMask, SingleChannelSetsChangeOnlyTheirChannel) {
  for (int channels : {1, 3, 4, 5, 6}) {
    FilterHarness f(9, 7);
    Patterned(f.input);
    f.Set([=](TestHost& h) {
      h.SetPopup(kChannels, channels);
      h.SetFixed(kAmount, 200);
      h.SetFixed(kHorizontal, 3);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    const unsigned set = classic::ChannelSetFromPopup(channels);
    const std::vector<uint8_t> in = f.input.Bytes(), out = f.output.Bytes();
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i) {
      // Bit k of the set stands for byte k of a pixel, in the order alpha, red, green, blue. Byte
      // 6 is the second pixel's green, 6 % 4 = 2.
      if (set & (1u << (i % 4))) {
        changed |= in[i] != out[i];
      } else {
        ASSERT_EQ(in[i], out[i]) << channels << " byte " << i;
      }
    }
    // Without this, a render that merely copied its input would pass.
    EXPECT_TRUE(changed) << channels;
  }
}

TEST(UnsharpenMask, CancelInTheComparisonPassSkipsTheBlend) {
  FilterHarness f(9, 7);
  Patterned(f.input);
  f.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 3);
    // Asks for a blend, so that there is a second pass to skip. The cancel at the second progress
    // call falls within the first pass, which leaves one iterate call.
    h.SetFixed(kBlend, 100);
    h.CancelAtProgressCall(2);
  });
  EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(f.host.IterateCalls(), 1);
}

}  // namespace
