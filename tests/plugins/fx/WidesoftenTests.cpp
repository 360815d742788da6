// "Wide Soften": the box and tent blurs of the whole layer, the sharp alpha, the preview scale.
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kBlurType = 1, kBlurAmount, kBlurAlpha, kBlend };

void Pattern(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x > 3 && x < 14 && y > 2 && y < 9;
    return Px(inside ? 255 : 0, uint8_t(x * 15), uint8_t(y * 20), uint8_t((x * y) & 255));
  });
}

TEST(Widesoften, Parameters) {
  FxHarness h("Widesoften", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_STREQ(d[0].name, "Blur Type");
  EXPECT_EQ(h.host.NamesText(0), "Faster|Better");
  EXPECT_EQ(d[0].u.pd.dephault, 2);
  EXPECT_STREQ(d[1].name, "Blur Amount");
  EXPECT_EQ(d[1].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(d[1].u.fd.slider_max, 100 << 16);
  EXPECT_EQ(d[1].u.fd.precision, 1);
  EXPECT_STREQ(d[2].name, "Alpha Channel");
  EXPECT_EQ(h.host.NamesText(2), "Blur Alpha");
  EXPECT_EQ(d[2].u.bd.dephault, 1);
}

TEST(Widesoften, AmountZeroReturnsTheInput) {
  FxHarness h("Widesoften", 18, 12);
  Pattern(h.input);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

TEST(Widesoften, FasterIsTheBoxAndBetterTheTent) {
  // A red line of one pixel in an opaque row: the box of radius 1 spreads it in thirds.
  FxHarness h("Widesoften", 5, 1);
  h.input.Generate([](int x, int) { return Px(255, x == 2 ? 255 : 0, 0, 0); });
  h.Set([](TestHost& host) {
    host.SetPopup(kBlurType, 1);
    host.SetFixed(kBlurAmount, 1);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(h.output.At(x, 0), Px(255, x >= 1 && x <= 3 ? 85 : 0, 0, 0)) << x;
  // The tent of radius 1 weighs 1, 2, 1.
  h.Set([](TestHost& host) { host.SetPopup(kBlurType, 2); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(2, 0).red, 127);
  EXPECT_EQ(h.output.At(1, 0).red, 63);
  EXPECT_EQ(h.output.At(0, 0).red, 0);
}

TEST(Widesoften, BlurAlphaOffKeepsTheOutline) {
  FxHarness h("Widesoften", 18, 12);
  Pattern(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 3.5);
    host.SetCheckbox(kBlurAlpha, false);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  bool coloursMoved = false;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 18; ++x) {
      ASSERT_EQ(h.output.At(x, y).alpha, h.input.At(x, y).alpha) << x << "," << y;
      coloursMoved |= h.output.At(x, y).alpha && h.output.At(x, y).red != h.input.At(x, y).red;
    }
  EXPECT_TRUE(coloursMoved);
}

TEST(Widesoften, AHalfResolutionPreviewBlursByHalfTheRadius) {
  for (int type : {1, 2}) {
    FxHarness full("Widesoften", 18, 12), half("Widesoften", 18, 12);
    Pattern(full.input);
    Pattern(half.input);
    full.Set([&](TestHost& host) {
      host.SetPopup(kBlurType, type);
      host.SetFixed(kBlurAmount, 2.5);
    });
    half.Set([&](TestHost& host) {
      host.SetPopup(kBlurType, type);
      host.SetFixed(kBlurAmount, 5);
      host.SetDownsample(1, 2, 1, 2);
    });
    ASSERT_EQ(full.Render(), PF_Err_NONE);
    ASSERT_EQ(half.Render(), PF_Err_NONE);
    EXPECT_EQ(half.output.Bytes(), full.output.Bytes()) << "type " << type;
  }
}

TEST(Widesoften, TheRenderIsTheFrameworksBlurThenTheBlend) {
  FxHarness h("Widesoften", 18, 12);
  Pattern(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 40);  // far larger than the layer
    host.SetFixed(kBlend, 1.0);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());  // all of the original
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  TestWorld want(18, 12);
  {
    FrameworkScope scope(h.host, want.World());
    aelib::FrameBuffer w(*want.World());
    w.TentBlur(40 << 16, h.input.World());
  }
  EXPECT_EQ(h.output.Bytes(), want.Bytes());
}

TEST(Widesoften, ACancelDuringTheBlurEndsTheRender) {
  FxHarness h("Widesoften", 18, 12);
  Pattern(h.input);
  h.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 3); });
  h.host.CancelAtProgressCall(5);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  h.host.FailAllocation(1);
  EXPECT_EQ(h.Render(), PF_Err_OUT_OF_MEMORY);
  EXPECT_STREQ(h.host.OutData().return_msg, "Out of memory");
}

}  // namespace
