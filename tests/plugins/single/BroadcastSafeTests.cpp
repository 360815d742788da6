/*
 * Checks how the effect tells broadcast-safe colours from unsafe ones and what it does to the
 * unsafe ones. The safety verdict cannot be read directly, so a one-pixel render in a keying mode
 * turns it into alpha, and the table and sweep tests build on that. The reducing modes are judged
 * with an independent luma and chroma calculation in double precision. A three-pixel row checks
 * that repeated colours give the same result while each pixel keeps its own alpha.
 */
#include "tests/plugins/single/SingleTestSupport.h"

#include <cmath>

using namespace pftest;

namespace {

struct Safety {
  int32_t format;  // 1 NTSC, 2 PAL
  double ire;
  PF_Pixel colour;
  bool safe;
};

// "Key Out Unsafe" shows the test as alpha: 255 safe, 0 unsafe.
bool IsSafe(int32_t format, double ire, PF_Pixel p) {
  // A new harness for each call, so neither settings nor a remembered colour can pass from one
  // query to the next.
  EffectHarness h(1, 1);
  h.Set([=](TestHost& host) {
    host.SetPopup(1, format);
    host.SetPopup(2, 4);
    host.SetFixed(3, ire);
  });
  const PF_Pixel out = h.RenderPixel(p);
  // Keying may change alpha only; the colour has to come through as it went in.
  EXPECT_EQ(out.red, p.red);
  EXPECT_EQ(out.blue, p.blue);
  return out.alpha == 255;
}

class BroadcastSafety : public ::testing::TestWithParam<Safety> {};

TEST_P(BroadcastSafety, KeyOutUnsafeShowsTheTest) {
  const Safety& s = GetParam();
  EXPECT_EQ(IsSafe(s.format, s.ire, s.colour), s.safe)
      << s.format << " " << s.ire << " " << s.colour;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, BroadcastSafety,
    ::testing::Values(
        Safety{1, 100, Px(0, 0, 0, 0), true}, Safety{2, 100, Px(0, 0, 0, 0), true},
        Safety{1, 100, Px(0, 200, 200, 200), true}, Safety{2, 120, Px(17, 254, 254, 254), true},
        // White: chroma^2 9 (NTSC) or 8 (PAL) from the rounded tables, luma one below 8192.
        Safety{1, 100, Px(0, 255, 255, 255), false}, Safety{2, 100, Px(0, 255, 255, 255), false},
        Safety{1, 110, Px(0, 255, 255, 255), true}, Safety{2, 110, Px(0, 255, 255, 255), true},
        Safety{1, 110, Px(0, 0, 0, 255), true}, Safety{2, 110, Px(0, 0, 0, 255), true},
        Safety{1, 110, Px(0, 255, 255, 0), false}, Safety{1, 110, Px(0, 255, 0, 0), false},
        // Other formats are NTSC.
        Safety{3, 110, Px(0, 255, 0, 0), false}, Safety{0, 110, Px(0, 0, 0, 255), true}));

TEST(BroadcastSafe, KeyOutSafeIsTheOpposite) {
  EffectHarness h(2, 1);
  h.input.At(0, 0) = Px(10, 255, 255, 0);
  h.input.At(1, 0) = Px(10, 90, 90, 90);
  // Yellow is unsafe and grey 90 is safe. The input alpha of 10 is not blended in: the results are
  // exactly 255 and 0.
  h.Set([](TestHost& host) { host.SetPopup(2, 5); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(255, 255, 255, 0));
  EXPECT_EQ(h.output.At(1, 0), Px(0, 90, 90, 90));
}

TEST(BroadcastSafe, LowerMaximumMakesMoreColoursUnsafe) {
  int unsafe120 = 0, unsafe100 = 0;
  // 16 reds by 6 greens by 6 blues: 576 colours, each rendered once per limit.
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 51)
      for (int b = 0; b < 256; b += 51) {
        const PF_Pixel p = Px(255, uint8_t(r), uint8_t(g), uint8_t(b));
        const bool safe120 = IsSafe(1, 120, p), safe100 = IsSafe(1, 100, p);
        unsafe120 += !safe120;
        unsafe100 += !safe100;
        // Fails only for a colour that is unsafe at 120 yet safe at 100, which would mean the
        // limit is not monotonic.
        EXPECT_TRUE(safe120 || !safe100) << p << " unsafe at 120 must stay unsafe at 100";
      }
  // Strictly more, since equal counts would also pass if the limit were ignored.
  EXPECT_GT(unsafe100, unsafe120);
}

// The gamma-corrected signal of a colour, in double precision.
void Signal(PF_Pixel p, double& y, double& chroma) {
  const double r = std::pow(p.red / 255.0, 1 / 2.2), g = std::pow(p.green / 255.0, 1 / 2.2),
               b = std::pow(p.blue / 255.0, 1 / 2.2);
  y = 0.2989 * r + 0.5866 * g + 0.1144 * b;
  const double i = 0.5959 * r - 0.2741 * g - 0.3218 * b, q = 0.2113 * r - 0.5227 * g + 0.3113 * b;
  chroma = std::hypot(i, q);
}

TEST(BroadcastSafe, ReduceSaturationKeepsLumaAndReduceLuminanceKeepsHue) {
  const PF_Pixel yellow = Px(200, 255, 255, 0);
  // `lum` gets no settings, so it runs with the default method, which lowers luminance.
  EffectHarness sat(1, 1), lum(1, 1);
  sat.Set([](TestHost& host) { host.SetPopup(2, 2); });
  const PF_Pixel s = sat.RenderPixel(yellow), l = lum.RenderPixel(yellow);
  EXPECT_EQ(s.alpha, 200);
  EXPECT_EQ(l.alpha, 200);
  double y0, c0, ys, cs, yl, cl;
  Signal(yellow, y0, c0);
  Signal(s, ys, cs);
  Signal(l, yl, cl);
  // The result is stored in bytes, so luma can only match within a small tolerance.
  EXPECT_NEAR(ys, y0, 0.01) << s;
  EXPECT_LT(cs, c0) << s;
  EXPECT_LT(yl, y0) << l;
  EXPECT_EQ(l.red, l.green) << "the hue stays yellow";
  EXPECT_EQ(l.blue, 0);
}

TEST(BroadcastSafe, RepeatedColourTakesTheCachedResultAndTheSeparatorReducesLuminance) {
  EffectHarness cached(3, 1), separator(3, 1);
  for (EffectHarness* h : {&cached, &separator}) {
    // Same colour, different alpha: a cached result must supply the colour only, never the alpha
    // of the pixel it came from.
    h->input.At(0, 0) = Px(1, 255, 0, 0);
    h->input.At(1, 0) = Px(2, 255, 0, 0);
    h->input.At(2, 0) = Px(3, 255, 0, 0);
  }
  separator.Set([](TestHost& host) { host.SetPopup(2, 3); });
  ASSERT_EQ(cached.Render(), PF_Err_NONE);
  ASSERT_EQ(separator.Render(), PF_Err_NONE);
  EXPECT_EQ(cached.output.At(1, 0), Px(2, cached.output.At(0, 0).red, 0, 0));
  EXPECT_EQ(cached.output.At(2, 0), Px(3, cached.output.At(0, 0).red, 0, 0));
  // Without a real reduction the two comparisons above would also hold for an effect that copies
  // its input.
  EXPECT_LT(cached.output.At(0, 0).red, 255);
  EXPECT_EQ(separator.output.Bytes(), cached.output.Bytes());
}

}  // namespace
