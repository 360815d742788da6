// "Hem Fade": the edge at a threshold traced, its path smoothed, a feather profile stamped around
// it.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cmath>
#include <vector>

using namespace pftest;

namespace {

enum { kPreBlur = 1, kSmoothing, kThreshold, kWidth, kSlope, kPostBlur, kPreview, kBlend };

// An opaque block [5, 25) x [4, 20) of 30 x 24, or the left half [0, 15) of it, full height.
void Block(TestWorld& w, bool half = false) {
  w.Generate([half](int x, int y) {
    const bool inside = half ? x < 15 : x >= 5 && x < 25 && y >= 4 && y < 20;
    return Px(inside ? 255 : 0, uint8_t(x * 8), 40, uint8_t(y * 9));
  });
}

// The settings that leave the feather alone: no blurs, no smoothing.
void Sharp(TestHost& host, double width, double slope) {
  host.SetFixed(kPreBlur, 0);
  host.SetFixed(kPostBlur, 0);
  host.SetSlider(kSmoothing, 0);
  host.SetFixed(kWidth, width);
  host.SetFixed(kSlope, slope);
}

// The profile at quarter-pixel distance d of a feather of R pixels, from 0 at the edge to 255.
int Profile(int d, int R, double slope) {
  auto h = [&](int i) { return int(std::trunc(128 * std::pow(double(i) / (2 * R), slope))); };
  if (d == 2 * R) return 127;
  return d < 2 * R ? h(d) : 255 - h(4 * R - d);
}

TEST(Hemfade, Parameters) {
  FxHarness h("Hemfade", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_STREQ(d[0].name, "Edge Pre-blur");
  EXPECT_EQ(d[0].u.fd.slider_max, 20 << 16);
  EXPECT_EQ(d[0].u.fd.dephault, 1 << 16);
  EXPECT_STREQ(d[1].name, "Edge Smoothing");
  EXPECT_EQ(d[1].u.sd.valid_max, 63);
  EXPECT_EQ(d[1].u.sd.dephault, 5);
  EXPECT_EQ(d[2].u.fd.dephault, 1 << 15);
  EXPECT_EQ(d[3].u.fd.valid_max, 200 << 16);
  EXPECT_EQ(d[3].u.fd.precision, 0);
  EXPECT_EQ(d[4].u.fd.valid_min, 1 << 16);
  EXPECT_EQ(d[4].u.fd.valid_max, 8 << 16);
  EXPECT_STREQ(d[5].name, "Edge Post-blur");
  EXPECT_EQ(h.host.NamesText(6), "Alpha Only");
}

// Without smoothing the stamps sit on the edge pixels: those vanish, and alpha comes back along
// the profile to full at R pixels inside, whether the edge is a closed block's or runs off the
// layer at its top and bottom.
TEST(Hemfade, TheFeatherFollowsTheProfileInward) {
  struct Case {
    double width, slope;
    bool half;
  } cases[] = {{1, 2, false}, {2, 1, false}, {3.5, 2.5, false}, {3, 2, true}};
  for (const Case& c : cases) {
    FxHarness h("Hemfade", 30, 24);
    Block(h.input, c.half);
    h.Set([&](TestHost& host) { Sharp(host, c.width, c.slope); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const int R = int(std::ceil(c.width));
    const int edge = c.half ? 14 : 5, inward = c.half ? -1 : 1;
    for (int k = 0; k <= R; ++k) {
      const int x = edge + inward * k, E = 255 - Profile(4 * k, R, c.slope);
      const int want = E == 255 ? 0 : ((256 - E) * 255) >> 8;
      const PF_Pixel in = h.input.At(x, 12);
      EXPECT_EQ(h.output.At(x, 12), Px(uint8_t(want), in.red, in.green, in.blue))
          << c.width << " " << c.slope << " " << c.half << " at " << k;
    }
    EXPECT_EQ(h.output.At(edge, 12).alpha, 0);
    EXPECT_EQ(h.output.At(edge + inward * R, 12).alpha, 255);
    EXPECT_EQ(h.output.At(edge + inward * (R + 1), 12), h.input.At(edge + inward * (R + 1), 12));
    EXPECT_EQ(h.output.At(c.half ? 20 : 2, 12), h.input.At(c.half ? 20 : 2, 12));
  }
}

// Alpha below the threshold (after the pre-blur) goes; above it only the edge band fades.
TEST(Hemfade, AlphaBelowTheThresholdVanishes) {
  struct Case {
    double threshold;
    uint8_t left, right;  // at the middle of each half
  } cases[] = {{0.3, 100, 200}, {0.5, 0, 200}, {0.9, 0, 0}};
  for (const Case& c : cases) {
    FxHarness h("Hemfade", 40, 20);
    h.input.Generate([](int x, int) { return Px(x < 20 ? 100 : 200, 10, 20, 30); });
    h.Set([&](TestHost& host) {
      Sharp(host, 1, 2);
      host.SetFixed(kThreshold, c.threshold);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(8, 10), Px(c.left, 10, 20, 30)) << c.threshold;
    EXPECT_EQ(h.output.At(30, 10), Px(c.right, 10, 20, 30)) << c.threshold;
  }
}

// The chain around the block starts at its top-left corner, runs clockwise and ends just below
// it. Smoothing cuts the corners it turns, but the ring starts full of the first pixel and the
// flush fills it with the last, so both ends are still reached.
TEST(Hemfade, SmoothingRoundsTheCornersTurnedButReachesBothEnds) {
  struct Case {
    int smoothing;
    bool cornersKept;
  } cases[] = {{0, false}, {8, true}, {63, true}};
  for (const Case& c : cases) {
    FxHarness h("Hemfade", 30, 24);
    Block(h.input);
    h.Set([&](TestHost& host) {
      Sharp(host, 2, 1);
      host.SetSlider(kSmoothing, c.smoothing);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(5, 4).alpha, 0) << c.smoothing << ": the chain's first pixel";
    EXPECT_EQ(h.output.At(5, 5).alpha, 0) << c.smoothing << ": its last";
    for (const auto& [x, y] : {std::pair{24, 4}, {24, 19}, {5, 19}})
      EXPECT_EQ(h.output.At(x, y).alpha > 0, c.cornersKept) << c.smoothing << " " << x << "," << y;
  }
}

TEST(Hemfade, WithoutAWidthOnlyTheThresholdActs) {
  FxHarness h("Hemfade", 30, 24);
  Block(h.input);
  h.Set([](TestHost& host) { Sharp(host, 0, 2); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// Widths, the pre-blur and the smoothing follow the render's size; the post-blur stays in
// full-resolution pixels.
TEST(Hemfade, AHalfResolutionRenderHalvesAllButThePostBlur) {
  FxHarness full("Hemfade", 30, 24), half("Hemfade", 30, 24);
  Block(full.input);
  Block(half.input);
  full.Set([](TestHost& host) {
    host.SetFixed(kWidth, 2);
    host.SetFixed(kPreBlur, 1);
    host.SetSlider(kSmoothing, 3);
    host.SetFixed(kPostBlur, 1.5);
  });
  half.Set([](TestHost& host) {
    host.SetFixed(kWidth, 4);
    host.SetFixed(kPreBlur, 2);
    host.SetSlider(kSmoothing, 6);
    host.SetFixed(kPostBlur, 1.5);
    host.SetDownsample(1, 2, 1, 2);
  });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

TEST(Hemfade, AlphaOnlyWhitensEvenTransparentPixelsAndAFullBlendIsTheInput) {
  FxHarness white("Hemfade", 30, 24), blended("Hemfade", 30, 24);
  Block(white.input);
  Block(blended.input);
  white.Set([](TestHost& host) { host.SetCheckbox(kPreview, true); });
  blended.Set([](TestHost& host) {
    host.SetCheckbox(kPreview, true);
    host.SetFixed(kBlend, 1);
  });
  ASSERT_EQ(white.Render(), PF_Err_NONE);
  ASSERT_EQ(blended.Render(), PF_Err_NONE);
  EXPECT_EQ(white.output.At(0, 0), Px(0, 255, 255, 255));
  EXPECT_EQ(white.output.At(15, 12), Px(255, 255, 255, 255));
  EXPECT_EQ(blended.output.Bytes(), blended.input.Bytes());
}

}  // namespace
