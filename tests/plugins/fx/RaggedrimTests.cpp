// "Ragged Rim": an outward blur of the alpha, the inside pulled back to the original, and noise
// with a contrast stretch on every partly transparent pixel.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cmath>

using namespace pftest;

namespace {

enum { kRate = 1, kScale, kSharpness, kGain, kBlend };

// An opaque disc on a transparent ground, and a band of alpha 128 across the bottom.
PF_Pixel Shape(int x, int y) {
  if (y >= 26) return Px(128, 40, 50, 60);
  const int dx = x - 15, dy = y - 12;
  return dx * dx + dy * dy < 49 ? Px(255, 200, 100, 50) : Px(0, 0, 0, 0);
}

TEST(Raggedrim, Parameters) {
  FxHarness h("Raggedrim", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].u.fd.dephault, 0x8000);
  EXPECT_EQ(d[1].u.fd.valid_min, 1 << 16);
  EXPECT_EQ(d[3].u.fd.dephault, 8 << 16);
}

// Opaque and transparent pixels keep their alpha through the noise; far inside the disc and far
// outside it the blur and recombination give back the input exactly.
TEST(Raggedrim, OpaqueAndTransparentPixelsAreNeverTouched) {
  FxHarness h("Raggedrim", 40, 30);
  h.input.Generate(Shape);
  h.Set([](TestHost& host) {
    host.SetFixed(kGain, 2);
    host.SetFixed(kSharpness, 1.0);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(15, 12), Shape(15, 12));
  EXPECT_EQ(h.output.At(35, 3), Px(0, 0, 0, 0));
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t a = h.output.At(x, y).alpha;
      changed += a != 0 && a != 255 && a != h.input.At(x, y).alpha;
    }
  EXPECT_GT(changed, 0) << "the rim is roughened";
}

// Without blur (gain x downsample at most 0.01) only soft pixels of the input change; with
// sharpness 0 the alpha only goes through a / 255 x 255, truncated.
TEST(Raggedrim, NoBlurAndNoSharpnessOnlyRoundTheAlpha) {
  for (double gain : {0.0, 0.02}) {
    FxHarness h("Raggedrim", 40, 30);
    h.input.Generate([](int x, int y) { return Px(uint8_t(x * 6 + y), 10, 20, 30); });
    h.host.SetDownsample(1, 2, 1, 2);
    h.Set([=](TestHost& host) {
      host.SetFixed(kGain, gain);
      host.SetFixed(kSharpness, 0);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int a = h.input.At(x, y).alpha;
        const int want = a == 0 || a == 255 ? a : int(255.0 * (a / 255.0));
        ASSERT_EQ(h.output.At(x, y), Px(uint8_t(want), 10, 20, 30)) << gain << " " << x << "," << y;
      }
  }
}

// With the noise off (sharpness 0) the recombination shows: where the blurred alpha is 255 and the
// original at least 253 the original returns; at a blurred 128 the blur stays.
TEST(Raggedrim, TheRecombinationKeepsTheInsideAndTheOutwardBlur) {
  FxHarness h("Raggedrim", 40, 30);
  h.input.Generate([](int x, int) { return x < 20 ? Px(254, 90, 90, 90) : Px(0, 0, 0, 0); });
  h.Set([](TestHost& host) {
    host.SetFixed(kGain, 3);
    host.SetFixed(kSharpness, 0);
  });
  TestWorld blurred(40, 30);
  h.host.BuildParams(h.input);
  {
    FrameworkScope scope(h.host, blurred.World());
    aelib::FrameBuffer out(*blurred.World());
    out.TentBlur(3 << 16, h.input.World());
  }
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  bool sawInside = false, sawOutward = false;
  for (int x = 0; x < 40; ++x) {
    const PF_Pixel f = blurred.At(x, 15), o = h.output.At(x, 15);
    if (f.alpha > 128 && h.input.At(x, 15).alpha >= f.alpha - 2) {
      sawInside = true;
      if (f.alpha >= 254) {
        EXPECT_EQ(o.alpha, 254) << x;  // wF = 2 fa (255 - fa), small or none
      }
    } else if (f.alpha > 0 && f.alpha <= 128) {
      sawOutward = true;
      EXPECT_EQ(o.alpha, f.alpha == 255 ? 255 : int(255.0 * (f.alpha / 255.0))) << x;
      EXPECT_EQ(o.red, f.red) << x;
    }
  }
  EXPECT_TRUE(sawInside);
  EXPECT_TRUE(sawOutward);
}

// The evolution starts at e^(5 x rate) - 1 at time 0 and adds the rate's history; after the last
// step the remainder takes the last sampled rate, not the current one.
TEST(Raggedrim, TheEvolutionStartsAtTheCurrentRatesGrowth) {
  auto render = [](int32_t time, double current, double sampled) {
    FxHarness h("Raggedrim", 40, 30);
    h.input.Generate(Shape);
    h.host.InData().current_time = time;
    h.Set([=](TestHost& host) {
      host.SetFixed(kRate, current);
      host.SetParamTimeline(
          kRate, [=](int32_t, PF_ParamDef& d) { d.u.fd.value = PF_Fixed(sampled * 65536); });
    });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
    return h.output.Bytes();
  };
  const auto atZero = render(0, 0.5, 0.5);
  EXPECT_NE(atZero, render(0, 0.25, 0.25)) << "the growth at time 0 is not 0";
  // Rates sampled at 0 grow nothing, and the remainder takes them too: the current rate's growth
  // alone, as at time 0.
  EXPECT_EQ(render(128, 0.5, 0), atZero);
  EXPECT_EQ(render(192, 0.5, 0), atZero);
  EXPECT_NE(render(128, 0.5, 0.5), atZero);
}

TEST(Raggedrim, AFullBlendCopies) {
  FxHarness h("Raggedrim", 40, 30);
  h.input.Generate(Shape);
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

}  // namespace
