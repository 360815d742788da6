// "Region Tone": hue, lightness and saturation per tonal region through the host's HLS.
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>
#include <cstdlib>

using namespace pftest;

namespace {

enum {
  kShadowHue = 1,
  kShadowLight,
  kShadowSat,
  kMidHue,
  kMidLight,
  kMidSat,
  kHighHue,
  kHighLight,
  kHighSat,
  kBlend
};

void Ramp(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(uint8_t(255 - y * 20), uint8_t(x * 16), uint8_t(255 - x * 12), uint8_t(y * 30));
  });
}

TEST(Regiontone, Parameters) {
  FxHarness h("Regiontone", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 10u);
  for (int k : {0, 3, 6}) {
    EXPECT_EQ(d[size_t(k)].param_type, PF_Param_ANGLE) << k;
    EXPECT_EQ(d[size_t(k)].flags, PF_ParamFlag_COLLAPSE_TWIRLY) << k;
  }
  EXPECT_STREQ(d[4].name, "Midtone Lightness");
  EXPECT_EQ(d[4].u.fd.valid_min, -(100 << 16));
  EXPECT_EQ(d[4].u.fd.slider_max, 100 << 16);
  EXPECT_EQ(d[8].u.fd.precision, 1);
  EXPECT_STREQ(d[9].name, "Blend With Input");
}

TEST(Regiontone, NothingSetIsTheHlsRoundTrip) {
  FxHarness h("Regiontone", 16, 8);
  Ramp(h.input);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const PF_Pixel a = h.output.At(x, y), b = h.input.At(x, y);
      ASSERT_EQ(a.alpha, b.alpha);
      ASSERT_LE(std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue),
                3)
          << x << "," << y;
    }
}

TEST(Regiontone, EachRegionsLightnessAndSaturation) {
  struct Case {
    const char* what;
    int index;
    double value;
    PF_Pixel input;
    PF_Pixel want;
  } cases[] = {
      // Brightness 0 is all shadow: +100 is white, and midtone lightness does not reach it.
      {"shadow +100", kShadowLight, 100, Px(200, 0, 0, 0), Px(200, 255, 255, 255)},
      {"mid +100 on black", kMidLight, 100, Px(200, 0, 0, 0), Px(200, 0, 0, 0)},
      // Brightness 255 is all highlight.
      {"highlight -100", kHighLight, -100, Px(9, 255, 255, 255), Px(9, 0, 0, 0)},
      {"shadow -100 on white", kShadowLight, -100, Px(9, 255, 255, 255), Px(9, 255, 255, 255)},
      // Brightness 127 and 128 are the midtone's own.
      {"mid -100", kMidLight, -100, Px(255, 127, 127, 127), Px(255, 0, 0, 0)},
      {"mid +100 at 128", kMidLight, 100, Px(255, 128, 128, 128), Px(255, 255, 255, 255)},
      // Half way from the midtone (127) to black, half the shadow's lightness: 64 + 191 x 0.5.
      {"shadow +100 at 63", kShadowLight, 100, Px(255, 63, 63, 63), Px(255, 158, 158, 158)},
  };
  for (const Case& c : cases) {
    FxHarness h("Regiontone", 2, 2);
    h.Set([&](TestHost& host) { host.SetFixed(c.index, c.value); });
    EXPECT_EQ(h.RenderPixel(c.input), c.want) << c.what;
  }
}

TEST(Regiontone, SaturationEmptiesOrFillsTheColour) {
  for (double s : {-100.0, 100.0}) {
    FxHarness h("Regiontone", 16, 8);
    Ramp(h.input);
    h.Set([&](TestHost& host) {
      for (int k : {kShadowSat, kMidSat, kHighSat}) host.SetFixed(k, s);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const PF_Pixel p = h.output.At(x, y);
        const int hi = std::max({p.red, p.green, p.blue}), lo = std::min({p.red, p.green, p.blue});
        if (s < 0)
          ASSERT_LE(hi - lo, 1) << x << "," << y;
        else
          ASSERT_TRUE(hi >= 254 || lo <= 1) << x << "," << y << " " << p;
      }
  }
}

TEST(Regiontone, AShadowHueFadesOutByTheMidtone) {
  // (60, 0, 0) has brightness 20: a mix of the hue turned by 120 degrees (green) and unturned
  // (red) with the unturned share 20 / 127; the host's HLS gives the green back as 59, so
  // 59 x 107 / 127 and 60 x 20 / 127, truncated.
  FxHarness h("Regiontone", 2, 2);
  h.Set([](TestHost& host) { host.SetAngle(kShadowHue, 120); });
  EXPECT_EQ(h.RenderPixel(Px(255, 60, 0, 0)), Px(255, 9, 49, 0));
  // At 128 and above the shadow hue does nothing: the plain round trip.
  FxHarness plain("Regiontone", 2, 2);
  for (PF_Pixel p : {Px(255, 200, 100, 90), Px(255, 250, 250, 10)})
    EXPECT_EQ(h.RenderPixel(p), plain.RenderPixel(p)) << p;
  // A turn of 480 degrees is one of 120.
  FxHarness more("Regiontone", 2, 2);
  more.Set([](TestHost& host) { host.SetAngle(kShadowHue, 480); });
  EXPECT_EQ(more.RenderPixel(Px(255, 60, 0, 0)), Px(255, 9, 49, 0));
}

TEST(Regiontone, OnlyTheExtentHintAndAFullBlendGivesTheInput) {
  FxHarness h("Regiontone", 6, 4);
  Ramp(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kMidLight, -100);
    host.SetFixed(kShadowLight, -100);
    host.SetFixed(kHighLight, -100);
    host.InData().extent_hint = PF_Rect{0, 0, 2, 6};
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(3, 1), Px(h.input.At(3, 1).alpha, 0, 0, 0));
  EXPECT_EQ(h.output.At(3, 2), h.input.At(3, 2));
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

}  // namespace
