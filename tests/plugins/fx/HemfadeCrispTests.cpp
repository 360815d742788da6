// "Hem Fade Crisp": the edge faded inward along the framework's edge ramp through an S-curve.
#include "plugins/AELib/ChannelBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cmath>

using namespace pftest;

namespace {

enum { kWidth = 1, kSlope, kBlur, kPreview, kBlend };

void Block(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x >= 5 && x < 25 && y >= 4 && y < 20;
    return Px(inside ? 255 : 0, uint8_t(x * 8), 40, uint8_t(y * 9));
  });
}

TEST(HemfadeCrisp, Parameters) {
  FxHarness h("HemfadeCrisp", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_STREQ(d[0].name, "Feather Width");
  EXPECT_EQ(d[0].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(d[0].u.fd.dephault, 8 << 16);
  EXPECT_EQ(d[1].u.fd.valid_min, 1 << 16);
  EXPECT_EQ(d[1].u.fd.valid_max, 10 << 16);
  EXPECT_EQ(d[1].u.fd.dephault, 2 << 16);
  EXPECT_EQ(d[2].u.fd.slider_max, 10 << 16);
  EXPECT_EQ(h.host.NamesText(3), "Alpha Only");
}

TEST(HemfadeCrisp, WidthZeroReturnsTheInputWhateverTheBlend) {
  FxHarness h("HemfadeCrisp", 30, 24);
  Block(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kWidth, 0);
    host.SetFixed(kBlend, 0.5);
    host.SetCheckbox(kPreview, true);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// The ramp through the S-curve, computed from the framework's edge ramp.
TEST(HemfadeCrisp, AlphaIsTheRampThroughTheCurve) {
  struct Case {
    double width, slope;
  } cases[] = {{4, 2}, {2.5, 1}, {6, 5}};
  for (const Case& c : cases) {
    FxHarness h("HemfadeCrisp", 30, 24);
    Block(h.input);
    h.Set([&](TestHost& host) {
      host.SetFixed(kWidth, c.width);
      host.SetFixed(kSlope, c.slope);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    TestWorld scratch(30, 24);
    FrameworkScope scope(h.host, scratch.World());
    aelib::ChannelBuffer ramp(30, 24);
    ramp.CopyFromAlpha(h.input.World());
    ramp.EdgeRamp(PF_Fixed(c.width * 65536));
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x) {
        const PF_Pixel in = h.input.At(x, y);
        if (in.alpha == 0) {
          ASSERT_EQ(h.output.At(x, y), in);
          continue;
        }
        const int r = ramp.At(x, y), i = r < 128 ? r : 255 - r;
        const int hgt = int(std::trunc(128 * std::pow(i * 2 / 255.0, c.slope)));
        const int t = r < 128 ? hgt : 255 - hgt;
        ASSERT_EQ(h.output.At(x, y),
                  Px(uint8_t((in.alpha * (t + 1)) >> 8), in.red, in.green, in.blue))
            << c.width << " " << c.slope << " at " << x << "," << y;
      }
    EXPECT_EQ(h.output.At(15, 12).alpha, 255) << "deep inside an opaque matte stays opaque";
    EXPECT_LT(h.output.At(5, 12).alpha, 128) << "the edge pixel fades";
  }
}

TEST(HemfadeCrisp, AlphaOnlyLeavesTransparentPixelsAsTheyWere) {
  FxHarness h("HemfadeCrisp", 30, 24);
  Block(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kWidth, 3);
    host.SetCheckbox(kPreview, true);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), h.input.At(0, 0));
  EXPECT_EQ(h.output.At(15, 12), Px(255, 255, 255, 255));
}

TEST(HemfadeCrisp, AHalfResolutionPreviewHalvesTheWidth) {
  FxHarness full("HemfadeCrisp", 30, 24), half("HemfadeCrisp", 30, 24);
  Block(full.input);
  Block(half.input);
  full.Set([](TestHost& host) { host.SetFixed(kWidth, 3); });
  half.Set([](TestHost& host) {
    host.SetFixed(kWidth, 6);
    host.SetDownsample(1, 2, 1, 2);
  });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

}  // namespace
