// "Glow Hem": the background blurred, brightened, kept in a band inside the foreground's edge and
// composited onto it; the foreground keeps its alpha.
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>

using namespace pftest;

namespace {

enum { kBackground = 1, kBackgroundBlur, kMode, kWidth, kBrightness, kBlend };

// An opaque foreground over the top rows (y < 6), transparent below; the background behind it.
struct Hem {
  FxHarness h{"Glowhem", 16, 12};
  TestWorld background{16, 12};
  explicit Hem(uint8_t grey = 100) {
    h.input.Generate(
        [grey](int, int y) { return y < 6 ? Px(255, grey, grey, grey) : Px(0, 0, 0, 0); });
    background.Fill(Px(255, 200, 200, 200));
    h.Set([this](TestHost& host) {
      host.SetLayerFrame(kBackground, 0, &background);
      host.SetFixed(kBackgroundBlur, 0);
      host.SetFixed(kWidth, 3);
    });
  }
};

TEST(Glowhem, Parameters) {
  FxHarness h("Glowhem", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0].param_type, PF_Param_LAYER);
  EXPECT_STREQ(d[0].name, "Background Layer");
  EXPECT_EQ(d[1].u.fd.dephault, 10 << 16);
  EXPECT_EQ(d[1].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(h.host.NamesText(2),
            "Add|Multiply|Screen|Overlay|Soft Light|Hard Light|Darken|Lighten|Difference|Hue|"
            "Saturation|Color|Luminosity");
  EXPECT_EQ(d[2].u.pd.dephault, 1);
  EXPECT_EQ(d[3].u.fd.dephault, 10 << 16);
  EXPECT_EQ(d[4].u.fd.valid_min, -(1 << 16));
  EXPECT_EQ(d[4].u.fd.valid_max, 1 << 16);
}

TEST(Glowhem, NothingToWrapGivesTheInput) {
  struct Case {
    const char* what;
    std::function<void(TestHost&)> set;
  } cases[] = {
      {"no background", [](TestHost& host) { host.SetLayerFrame(kBackground, 0, nullptr); }},
      {"width 0", [](TestHost& host) { host.SetFixed(kWidth, 0); }},
      {"brightness -1", [](TestHost& host) { host.SetFixed(kBrightness, -1); }},
      {"full blend", [](TestHost& host) { host.SetFixed(kBlend, 1); }},
  };
  for (const Case& c : cases) {
    Hem hem;
    hem.h.Set(c.set);
    ASSERT_EQ(hem.h.Render(), PF_Err_NONE) << c.what;
    EXPECT_EQ(hem.h.output.Bytes(), hem.h.input.Bytes()) << c.what;
  }
}

TEST(Glowhem, OnlyTheHemChangesAndTheAlphaNever) {
  Hem hem;
  ASSERT_EQ(hem.h.Render(), PF_Err_NONE);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(hem.h.output.At(x, y).alpha, hem.h.input.At(x, y).alpha);
  // Deep inside (5 rows from the edge, farther than the width of 3) the colours stay; toward the
  // edge the added light grows.
  EXPECT_EQ(hem.h.output.At(8, 0), hem.h.input.At(8, 0));
  EXPECT_GT(hem.h.output.At(8, 5).red, hem.h.output.At(8, 4).red);
  EXPECT_GT(hem.h.output.At(8, 4).red, 100);
}

TEST(Glowhem, EachModeIsTheInterfacesModeThreeFurther) {
  // At the edge pixel, a 100 grey foreground under a 200 grey background.
  struct Case {
    int item;
    int sign;  // of the edge pixel's change
  } cases[] = {{1, 1}, {2, -1}, {3, 1}, {7, 0}, {8, 1}};
  for (const Case& c : cases) {
    Hem hem;
    hem.h.Set([&](TestHost& host) { host.SetPopup(kMode, c.item); });
    ASSERT_EQ(hem.h.Render(), PF_Err_NONE);
    const int change = hem.h.output.At(8, 5).red - 100;
    EXPECT_EQ((change > 0) - (change < 0), c.sign) << "item " << c.item << " change " << change;
  }
}

TEST(Glowhem, BrightnessLightsTheWrap) {
  int previous = -1;
  for (double b : {-0.5, 0.0, 0.5}) {
    Hem hem(0);
    hem.background.Fill(Px(255, 100, 100, 100));
    hem.h.Set([&](TestHost& host) { host.SetFixed(kBrightness, b); });
    ASSERT_EQ(hem.h.Render(), PF_Err_NONE);
    EXPECT_GT(hem.h.output.At(8, 5).red, previous) << b;
    previous = hem.h.output.At(8, 5).red;
  }
}

TEST(Glowhem, BlurZeroWrapsTheUnblurredBackground) {
  // Background columns alternate black and white: unblurred they show as stripes in the hem,
  // blurred they even out. A background of another size is stretched over the layer.
  for (int width : {16, 5}) {
    int spread[2];
    for (int blurred = 0; blurred < 2; ++blurred) {
      Hem hem(0);
      TestWorld stripes(width, 12);
      stripes.Generate(
          [](int x, int) { return x % 2 ? Px(255, 255, 255, 255) : Px(255, 0, 0, 0); });
      hem.h.Set([&](TestHost& host) {
        host.SetLayerFrame(kBackground, 0, &stripes);
        host.SetFixed(kBackgroundBlur, blurred ? 4 : 0);
      });
      ASSERT_EQ(hem.h.Render(), PF_Err_NONE);
      int lo = 255, hi = 0;
      for (int x = 3; x < 13; ++x) {
        lo = std::min<int>(lo, hem.h.output.At(x, 5).red);
        hi = std::max<int>(hi, hem.h.output.At(x, 5).red);
      }
      spread[blurred] = hi - lo;
    }
    EXPECT_GT(spread[0], 40) << width;
    EXPECT_LT(spread[1], spread[0] / 2) << width;
  }
}

TEST(Glowhem, EveryWayOutChecksTheBackgroundBackIn) {
  Hem cancel;
  cancel.h.host.CancelAtProgressCall(2);
  EXPECT_EQ(cancel.h.Render(), PF_Interrupt_CANCEL);
  Hem good;
  TestWorld small(5, 4);
  small.Fill(Px(255, 9, 9, 9));
  good.h.Set([&](TestHost& host) {
    host.SetLayerFrame(kBackground, 0, &small);
    host.SetFixed(kBackgroundBlur, 2);
  });
  const int before = good.h.host.Allocations();
  ASSERT_EQ(good.h.Render(), PF_Err_NONE);
  const int count = good.h.host.Allocations() - before;
  EXPECT_GE(count, 3);
  for (int n = 1; n <= count; ++n) {
    Hem f;
    f.h.Set([&](TestHost& host) {
      host.SetLayerFrame(kBackground, 0, &small);
      host.SetFixed(kBackgroundBlur, 2);
    });
    f.h.host.FailAllocation(n);
    EXPECT_EQ(f.h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
