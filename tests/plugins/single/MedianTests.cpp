/*
 * Renders small frames through the median effect and compares the output with the medians they
 * must give. Apply hands the settings to an EffectHarness, the test fills the harness's input, and
 * Render produces the output. The larger cases are checked byte for byte against BruteForce, which
 * sorts every window; the others use pixels small enough to work out by hand. Both follow one
 * rule: windows are cut off at the frame's edge, and the value at index n / 2 wins.
 */
#include "tests/plugins/single/SingleTestSupport.h"

#include <algorithm>

using namespace pftest;

namespace {

// The popup entry counts from 1 and selects the channels; with link set, h serves for both
// directions and v is ignored.
struct Radii {
  int32_t channel;
  bool link;
  int32_t h, v;
};

// The lambda captures by value, so it does not depend on the caller's Radii, often a temporary,
// still being alive.
void Apply(EffectHarness& m, const Radii& r) {
  m.Set([=](TestHost& host) {
    host.SetPopup(1, r.channel);
    host.SetCheckbox(2, r.link);
    host.SetSlider(3, r.h);
    host.SetSlider(4, r.v);
  });
}

// Rank n / 2 of every window, found by sorting: what the running histograms must reproduce.
std::vector<uint8_t> BruteForce(const TestWorld& in, int rx, int ry, unsigned mask) {
  TestWorld out(in.Width(), in.Height());
  for (int y = 0; y < in.Height(); ++y)
    for (int x = 0; x < in.Width(); ++x) {
      const PF_Pixel s = in.At(x, y);
      uint8_t bytes[4] = {s.alpha, s.red, s.green, s.blue};
      for (int c = 0; c < 4; ++c) {
        // Bit 0 is alpha, 1 red, 2 green and 3 blue, the order of the byte array; a channel whose
        // bit is clear keeps its source byte.
        if (!(mask & (1u << c))) continue;
        std::vector<uint8_t> window;
        // Clamping the bounds makes the window smaller at the edges instead of repeating pixels:
        // radius 1 gives 9 values inside, 6 at an edge and 4 in a corner.
        for (int yy = std::max(0, y - ry); yy <= std::min(in.Height() - 1, y + ry); ++yy)
          for (int xx = std::max(0, x - rx); xx <= std::min(in.Width() - 1, x + rx); ++xx) {
            const PF_Pixel p = in.At(xx, yy);
            const uint8_t b[4] = {p.alpha, p.red, p.green, p.blue};
            window.push_back(b[c]);
          }
        std::sort(window.begin(), window.end());
        // With an even count this is the upper of the two middle values: index 2 of 4.
        bytes[c] = window[window.size() / 2];
      }
      out.At(x, y) = Px(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
  return out.Bytes();
}

class MedianSweep : public ::testing::TestWithParam<Radii> {};

TEST_P(MedianSweep, MatchesSortedWindows) {
  const Radii r = GetParam();
  EffectHarness m(17, 11);
  uint32_t s = 12345;
  m.input.Generate([&](int, int) {
    // A fixed start value and wrapping unsigned arithmetic give the same picture on each run, so a
    // failure can be repeated.
    s = s * 1103515245u + 12345u;
    return Px(uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s >> 3));
  });
  Apply(m, r);
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  // Indexed by the popup entry, hence the unused first element; 0xE is the three colours and 0xF
  // adds alpha.
  static const unsigned kMasks[7] = {0, 0xE, 0xF, 0x2, 0x4, 0x8, 0x1};
  EXPECT_EQ(m.output.Bytes(), BruteForce(m.input, r.h, r.link ? r.h : r.v, kMasks[r.channel]));
}

// Radius 0 in both directions must return the input, the linked cases must ignore v, and radius 10
// on a 17 by 11 frame reaches past its edges everywhere.
INSTANTIATE_TEST_SUITE_P(Windows, MedianSweep,
                         ::testing::Values(Radii{1, false, 0, 0}, Radii{1, false, 1, 1},
                                           Radii{2, false, 2, 1}, Radii{3, false, 0, 3},
                                           Radii{4, true, 3, 0}, Radii{5, false, 10, 10},
                                           Radii{6, false, 1, 4}, Radii{2, true, 10, 2}));

// Red holds 1 to 9 once each, so its median is 5. Blue has a single 200 among eight 40s, which
// sorts to the end and never reaches the middle.
TEST(Median, ThreeByThreeOfOneToNineIsFiveAndASpeckVanishes) {
  EffectHarness m(3, 3);
  const uint8_t values[9] = {7, 2, 9, 4, 1, 8, 3, 6, 5};
  m.input.Generate([&](int x, int y) {
    return Px(0, values[y * 3 + x], 40, uint8_t(x == 1 && y == 1 ? 200 : 40));
  });
  Apply(m, {1, true, 1, 0});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  EXPECT_EQ(m.output.At(1, 1), Px(0, 5, 40, 40));
}

TEST(Median, CornerAndEdgeWindowsShrinkToWhatExists) {
  EffectHarness m(3, 3);
  const uint8_t values[9] = {10, 20, 90, 30, 40, 70, 50, 60, 80};
  m.input.Generate([&](int x, int y) { return Px(255, values[y * 3 + x], 0, 0); });
  Apply(m, {3, true, 1, 0});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  EXPECT_EQ(m.output.At(0, 0).red, 30) << "10, 20, 30, 40: the upper middle";
  EXPECT_EQ(m.output.At(0, 1).red, 40) << "six pixels 10 20 30 40 50 60: the fourth smallest";
}

TEST(Median, WindowAsWideAsTheFrame) {
  EffectHarness m(5, 1);
  const uint8_t values[5] = {50, 10, 40, 20, 30};
  m.input.Generate([&](int x, int) { return Px(0, values[x], 0, 0); });
  Apply(m, {3, false, 2, 0});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  EXPECT_EQ(m.output.At(4, 0).red, 30) << "columns 2 to 4: 40, 20, 30";
  EXPECT_EQ(m.output.At(0, 0).red, 40) << "columns 0 to 2: 50, 10, 40";
}

TEST(Median, RadiiScaleByDownsampleAndAspect) {
  EffectHarness m(5, 5);
  // Red changes only along x and green only along y, so any horizontal radius above 0 would show
  // in red.
  m.input.Generate([](int x, int y) { return Px(0, uint8_t(x * 50), uint8_t(y * 50), 0); });
  Apply(m, {1, true, 3, 0});
  m.host.SetDownsample(1, 2, 1, 1);
  m.host.SetPixelAspect(10, 11);
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  // rx = (3 * 1 / 2) * 10 / 11 = 0: columns untouched, ry = 3 smooths rows.
  EXPECT_EQ(m.output.Bytes(), BruteForce(m.input, 0, 3, 0xE));
}

TEST(Median, AlphaOnlyAndRGBKeepTheOtherBytes) {
  EffectHarness m(6, 4);
  m.input.Generate([](int x, int y) {
    return Px(uint8_t(x * 40 + y), uint8_t(y * 60), uint8_t(x * 7), uint8_t(255 - x));
  });
  Apply(m, {6, true, 1, 0});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(m.output.At(x, y).red, m.input.At(x, y).red);
      EXPECT_EQ(m.output.At(x, y).blue, m.input.At(x, y).blue);
    }
}

// The output starts with a colour the input does not have, so finding it afterwards rules out both
// filtering and a plain copy.
TEST(Median, ChannelOutsideTheListRendersNothing) {
  EffectHarness m(4, 4);
  m.input.Fill(Px(1, 2, 3, 4));
  m.output.Fill(Px(9, 9, 9, 9));
  Apply(m, {8, true, 1, 0});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  EXPECT_EQ(m.output.At(2, 2), Px(9, 9, 9, 9));
}

}  // namespace
