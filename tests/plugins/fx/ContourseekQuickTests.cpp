// "Contour Seek Quick": the blurred alpha read as a band, white outside half, grey to black inside.
#include "plugins/AELib/ChannelBuffer.h"
#include "tests/plugins/fx/FxCases.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kWidth = 1, kBlend };

// What a blurred value e gives: from 128 on opaque grey 2 (255 - e), above 252 black; below 128
// white with alpha 2 e. The layer's colours never show.
PF_Pixel Band(int e) {
  if (e > 252) e = 255;
  if (e >= 128)
    return Px(255, uint8_t(2 * (255 - e)), uint8_t(2 * (255 - e)), uint8_t(2 * (255 - e)));
  return Px(uint8_t(2 * e), 255, 255, 255);
}

TEST(ContourseekQuick, Parameters) {
  FxHarness h("ContourseekQuick", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_STREQ(d[0].name, "Border Width");
  EXPECT_EQ(d[0].u.fd.valid_max, 100 << 16);
  EXPECT_EQ(d[0].u.fd.slider_max, 50 << 16);
  EXPECT_EQ(d[0].u.fd.dephault, 8 << 16);
  EXPECT_EQ(d[0].u.fd.precision, 1);
}

// Width 0 leaves the alpha unblurred, so each alpha is the value read.
TEST(ContourseekQuick, EachValueMapsToItsBandPixel) {
  struct Case {
    uint8_t alpha;
    PF_Pixel want;
  } cases[] = {{0, Px(0, 255, 255, 255)},     {64, Px(128, 255, 255, 255)},
               {127, Px(254, 255, 255, 255)}, {128, Px(255, 254, 254, 254)},
               {200, Px(255, 110, 110, 110)}, {252, Px(255, 6, 6, 6)},
               {253, Px(255, 0, 0, 0)},       {255, Px(255, 0, 0, 0)}};
  for (const Case& c : cases) {
    FxHarness h("ContourseekQuick", 6, 5);
    h.input.Fill(Px(c.alpha, 9, 99, 199));
    h.Set([](TestHost& host) { host.SetFixed(kWidth, 0); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(3, 2), c.want) << int(c.alpha);
    EXPECT_EQ(Band(c.alpha), c.want) << int(c.alpha);
  }
}

TEST(ContourseekQuick, TheBandIsTheBlurredAlpha) {
  FxHarness h("ContourseekQuick", 40, 30);
  FxCaseInput(h.input);
  h.Set([](TestHost& host) { host.SetFixed(kWidth, 3); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  TestWorld scratch(40, 30);
  FrameworkScope scope(h.host, scratch.World());
  aelib::ChannelBuffer A(40, 30);
  A.CopyFromAlpha(h.input.World());
  A.Blur(3 << 16);
  int white = 0, grey = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(h.output.At(x, y), Band(A.At(x, y))) << x << "," << y;
      white += A.At(x, y) > 0 && A.At(x, y) < 128;
      grey += A.At(x, y) >= 128 && A.At(x, y) <= 252;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(grey, 20);
}

TEST(ContourseekQuick, AHalfResolutionRenderHalvesTheWidthAndAFullBlendIsTheInput) {
  FxHarness full("ContourseekQuick", 40, 30), half("ContourseekQuick", 40, 30),
      blended("ContourseekQuick", 40, 30);
  FxCaseInput(full.input);
  FxCaseInput(half.input);
  FxCaseInput(blended.input);
  full.Set([](TestHost& host) { host.SetFixed(kWidth, 2.5); });
  half.Set([](TestHost& host) {
    host.SetFixed(kWidth, 5);
    host.SetDownsample(1, 2, 1, 2);
  });
  blended.Set([](TestHost& host) { host.SetFixed(kBlend, 1); });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  ASSERT_EQ(blended.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
  EXPECT_EQ(blended.output.Bytes(), blended.input.Bytes());
}

}  // namespace
