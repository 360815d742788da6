// "Hem Fade Quick": the edge faded inward from a blurred hard mask of the matte.
#include "plugins/AELib/ChannelBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kSize = 1, kPreview, kBlend };

void Block(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x >= 5 && x < 25 && y >= 4 && y < 20;
    return Px(inside ? 200 : 0, uint8_t(x * 8), 40, uint8_t(y * 9));
  });
}

TEST(HemfadeQuick, Parameters) {
  FxHarness h("HemfadeQuick", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_STREQ(d[0].name, "Feather Size");
  EXPECT_EQ(d[0].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(d[0].u.fd.slider_max, 20 << 16);
  EXPECT_EQ(d[0].u.fd.dephault, 0);
  EXPECT_EQ(d[0].u.fd.precision, 1);
  EXPECT_EQ(h.host.NamesText(1), "Alpha Only");
}

TEST(HemfadeQuick, SizeZeroOrAFullBlendReturnTheInput) {
  for (double blend : {0.0, 1.0}) {
    FxHarness h("HemfadeQuick", 30, 24);
    Block(h.input);
    h.Set([&](TestHost& host) {
      host.SetFixed(kBlend, blend);
      host.SetCheckbox(kPreview, true);
      if (blend == 1.0) host.SetFixed(kSize, 3);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << blend;
  }
}

TEST(HemfadeQuick, AlphaFallsByTheInnerHalfOfTheBlurredMask) {
  FxHarness h("HemfadeQuick", 30, 24);
  Block(h.input);
  h.Set([](TestHost& host) { host.SetFixed(kSize, 3); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  TestWorld scratch(30, 24);
  FrameworkScope scope(h.host, scratch.World());
  aelib::ChannelBuffer mask(30, 24);
  mask.ThresholdFromAlpha(h.input.World(), 5);
  mask.Blur(3 << 16);
  int faded = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const int m = mask.At(x, y), f = m >= 128 ? 2 * m - 254 : 0;
      const PF_Pixel in = h.input.At(x, y);
      ASSERT_EQ(h.output.At(x, y), Px(uint8_t(in.alpha * f / 256), in.red, in.green, in.blue))
          << x << "," << y;
      faded += in.alpha && h.output.At(x, y).alpha < in.alpha;
    }
  EXPECT_GT(faded, 0);
  // Deep inside alpha stays within the blur's rounding of a full mask.
  EXPECT_GE(h.output.At(15, 12).alpha, 198);
  // The edge pixel's mask is about half, so it keeps well under half its alpha.
  EXPECT_LT(h.output.At(5, 12).alpha, 100);
}

TEST(HemfadeQuick, TheMaskCountsAlphaAboveFive) {
  // The framework's blur gives 254 on a field of 255, so a full mask keeps 254 / 256 of alpha.
  struct Case {
    uint8_t alpha, want;
  } cases[] = {{5, 0}, {6, 5}, {255, 253}};
  for (const Case& c : cases) {
    FxHarness h("HemfadeQuick", 12, 10);
    h.input.Fill(Px(c.alpha, 1, 2, 3));
    h.Set([](TestHost& host) { host.SetFixed(kSize, 2); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(6, 5), Px(c.want, 1, 2, 3)) << int(c.alpha);
  }
}

TEST(HemfadeQuick, AlphaOnlyWhitensEvenTransparentPixels) {
  FxHarness h("HemfadeQuick", 30, 24);
  Block(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kSize, 2);
    host.SetCheckbox(kPreview, true);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(0, 255, 255, 255));
  EXPECT_EQ(h.output.At(15, 12), Px(198, 255, 255, 255));
}

TEST(HemfadeQuick, AHalfResolutionPreviewBlursByHalfTheSize) {
  FxHarness full("HemfadeQuick", 30, 24), half("HemfadeQuick", 30, 24);
  Block(full.input);
  Block(half.input);
  full.Set([](TestHost& host) { host.SetFixed(kSize, 2); });
  half.Set([](TestHost& host) {
    host.SetFixed(kSize, 4);
    host.SetDownsample(1, 2, 1, 2);
  });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

}  // namespace
