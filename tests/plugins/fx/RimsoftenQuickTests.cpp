// "Rim Soften Quick": the rim is the blurred alpha itself.
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kBlurAmount = 1, kAlphaOnly, kBlend };

TEST(RimsoftenQuick, Parameters) {
  FxHarness h("RimsoftenQuick", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_STREQ(d[0].name, "Blur Amount");
  EXPECT_EQ(d[0].u.fd.valid_max, 200 << 16);
  EXPECT_EQ(d[0].u.fd.dephault, 4 << 16);
  EXPECT_STREQ(d[1].name, "Preview");
  EXPECT_EQ(h.host.NamesText(1), "Alpha Only");
}

TEST(RimsoftenQuick, OpaqueBlurredPixelsKeepTheSharpColours) {
  FxHarness h("RimsoftenQuick", 30, 24);
  h.input.Generate([](int x, int y) {
    const bool inside = x >= 6 && x < 24 && y >= 5 && y < 19;
    return Px(inside ? 255 : 0, (x + y) & 1 ? 250 : 10, 40, 90);
  });
  // Radius 1 weighs exactly (1, 2, 1): the inside's blurred alpha stays 255.
  h.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 1); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  TestWorld blurred(30, 24);
  {
    FrameworkScope scope(h.host, blurred.World());
    aelib::FrameBuffer b(*blurred.World());
    b.TentBlur(1 << 16, h.input.World());
  }
  int sharp = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const PF_Pixel out = h.output.At(x, y), b = blurred.At(x, y);
      ASSERT_EQ(out.alpha, b.alpha);
      if (b.alpha == 255) {
        ASSERT_EQ(out.red, h.input.At(x, y).red);
        ++sharp;
      } else if (b.alpha <= 128) {
        ASSERT_EQ(out.red, b.red);
      }
    }
  EXPECT_GT(sharp, 0);
}

}  // namespace
