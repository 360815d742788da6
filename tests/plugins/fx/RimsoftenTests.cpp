// "Rim Soften": the interior of the matte stays sharp, the rim goes soft, the alpha is the blurred
// alpha; "Alpha Only" shows it in white.
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kBlurAmount = 1, kEdgeWidth, kAlphaOnly, kBlend };

// An opaque square with a checker of colours on a transparent ground.
void Square(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x >= 6 && x < 24 && y >= 5 && y < 19;
    const bool odd = (x + y) & 1;
    return Px(inside ? 255 : 0, odd ? 250 : 10, odd ? 20 : 200, uint8_t(x * 8));
  });
}

TEST(Rimsoften, InsideSharpRimSoftAlphaBlurred) {
  FxHarness h("Rimsoften", 30, 24);
  Square(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 2);
    host.SetFixed(kEdgeWidth, 1.5);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  TestWorld blurred(30, 24);
  std::vector<uint8_t> rim;
  {
    FrameworkScope scope(h.host, blurred.World());
    aelib::FrameBuffer b(*blurred.World());
    b.TentBlur(2 << 16, h.input.World());
    aelib::ChannelBuffer c(h.input.World());
    c.Blur(3 << 16);
    rim.assign(c.Data(), c.Data() + 30 * 24);
  }
  int sharp = 0, soft = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const PF_Pixel out = h.output.At(x, y), b = blurred.At(x, y), in = h.input.At(x, y);
      ASSERT_EQ(out.alpha, b.alpha) << x << "," << y;
      const int c = rim[size_t(y * 30 + x)];
      if (c == 255) {
        ASSERT_EQ(out.red, in.red);
        ASSERT_EQ(out.green, in.green);
        ++sharp;
      } else if (c <= 128) {
        ASSERT_EQ(out.red, b.red);
        ASSERT_EQ(out.blue, b.blue);
        ++soft;
      }
    }
  EXPECT_GT(sharp, 50);
  EXPECT_GT(soft, 50);
}

TEST(Rimsoften, EdgeWidthZeroTakesTheInputsOwnAlpha) {
  struct Case {
    uint8_t alpha;
    bool sharp;  // the sharp colour kept, else the blurred one
  };
  // 128 keeps the blurred colour, 255 the sharp one.
  for (const Case& c : {Case{128, false}, Case{255, true}, Case{100, false}}) {
    FxHarness h("Rimsoften", 9, 9);
    h.input.Generate([&](int x, int y) { return Px(c.alpha, (x + y) & 1 ? 255 : 0, 0, 0); });
    h.Set([](TestHost& host) {
      host.SetFixed(kBlurAmount, 1);
      host.SetFixed(kEdgeWidth, 0);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const PF_Pixel out = h.output.At(4, 4);
    EXPECT_EQ(out.alpha, c.alpha);
    if (c.sharp)
      EXPECT_EQ(out.red, h.input.At(4, 4).red) << int(c.alpha);
    else
      EXPECT_NE(out.red, h.input.At(4, 4).red) << int(c.alpha);
  }
  // Between them the colour is mixed: at 192, ws = 129 sharp and wb = 126 blurred.
  FxHarness h("Rimsoften", 9, 9);
  h.input.Generate([](int x, int y) { return Px(192, (x + y) & 1 ? 255 : 0, 0, 0); });
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 1);
    host.SetFixed(kEdgeWidth, 0);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  // The tent of radius 1 over the checker gives 127 (a 0 pixel) and 127 (a 255 pixel) blurred.
  const uint8_t blurredOdd = 127;
  EXPECT_EQ(h.output.At(4, 5).red, uint8_t((129 * 255 + 126 * blurredOdd + 128 +
                                            ((129 * 255 + 126 * blurredOdd + 128) >> 8)) >>
                                           8));
}

TEST(Rimsoften, AlphaOnlyShowsTheMatteInWhiteEvenUnblurred) {
  FxHarness h("Rimsoften", 30, 24);
  Square(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 0);
    host.SetCheckbox(kAlphaOnly, true);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(h.output.At(x, y), Px(h.input.At(x, y).alpha, 255, 255, 255)) << x << "," << y;
}

TEST(Rimsoften, AmountZeroOrAllOriginalCopiesTheInput) {
  FxHarness h("Rimsoften", 30, 24);
  Square(h.input);
  h.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 3);
    host.SetFixed(kBlend, 1.0);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
  EXPECT_EQ(h.host.ProgressCalls(), 0);
}

TEST(Rimsoften, NoMemoryForTheRimChannel) {
  FxHarness h("Rimsoften", 30, 24);
  Square(h.input);
  h.host.FailAllocation(1);
  EXPECT_EQ(h.Render(), PF_Err_OUT_OF_MEMORY);
  EXPECT_STREQ(h.host.OutData().return_msg, "Out of memory");
}

}  // namespace
