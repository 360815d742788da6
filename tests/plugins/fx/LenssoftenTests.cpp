// "Lens Soften": one iris kernel over the whole layer, colours through the lens gamma, the iris
// views, the sub-pixel blend.
#include "pixel/common/RowBands.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/fx/Lenssoften/LensBlur.h"
#include "tests/plugins/fx/FxCases.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace pftest;

namespace {

enum {
  kShow = 1,
  kBlurAmount,
  kBlurAlpha,
  kAspect,
  kBlades,
  kAngle,
  kSoftness,
  kEdge,
  kGamma,
  kBlend
};
enum { kShowBlur = 1, kShowIris1x, kShowIris10x };
constexpr int kRound = 11;

void Pattern(TestWorld& w) {
  w.Generate([](int x, int y) {
    const uint8_t a = (x + y) % 5 == 0 ? 0 : uint8_t(120 + x * 9);
    return Px(a, uint8_t(x * 23), uint8_t(y * 19), uint8_t((x * y * 7) & 255));
  });
}

// The large kernels' blur by spans of one weight against every kernel pixel a term: seeded
// kernels (solid discs, soft rims, single pixels, a gap that ends a row's first run), layers with
// transparent pixels, areas past the layer where the edge pixels repeat, alpha blurred or kept.
TEST(LensBlur, TheSpansGiveTheDirectSumsToTheBit) {
  TestHost host(64, 48);
  TestWorld scratch(4, 4);
  FrameworkScope scope(host, scratch.World());
  aelib::ProportionalValue silent;
  silent.Suppress(true);
  uint32_t seed = 0x9E3779B9u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return seed;
  };
  struct Case {
    int side;      // of the square kernel
    int style;     // 0 disc, 1 disc with a soft rim, 2 random runs with gaps
    double gamma;  // of the tables
    bool blurAlpha;
    PF_Rect area;
  } cases[] = {
      {23, 0, 1.0, true, {0, 0, 48, 64}},   {23, 1, 0.5, false, {0, 0, 40, 50}},
      {27, 2, 1.8, true, {3, 5, 44, 60}},   {31, 1, 1.0, true, {0, 0, 48, 64}},
      {25, 2, 0.7, false, {10, 0, 20, 56}}, {19, 0, 1.3, false, {0, 20, 44, 21}},
  };
  for (const Case& c : cases) {
    aelib::ChannelBuffer kernel(c.side, c.side);
    const double mid = (c.side - 1) / 2.0, r = mid + 0.3;
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x) {
        const double d = std::hypot(x - mid, y - mid);
        int w = d <= r ? 255 : 0;
        if (c.style == 1 && d > r - 2.5 && w) w = int(16 * (1 + next() % 15));
        if (c.style == 2) w = (next() % 7 == 0) ? 0 : (next() % 3 == 0 ? int(next() % 256) : 200);
        kernel.At(x, y) = uint8_t(w);
      }
    uint64_t sum = 0;
    for (int y = 0; y < c.side; ++y)
      for (int x = 0; x < c.side; ++x) sum += kernel.At(x, y);
    ASSERT_GT(sum, 65280u) << "a kernel the 32-bit sums take";
    TestWorld input(56, 44);
    input.Generate([&](int, int) {
      const uint32_t v = next();
      return Px(v % 5 == 0 ? 0 : uint8_t(v >> 24), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v));
    });
    const fx::LensGammaTables tables(c.gamma);
    TestWorld fast(64, 48), slow(64, 48);
    aelib::FrameBuffer fastOut(*fast.World()), slowOut(*slow.World());
    fx::LensBlurDirect(fx::LensBlurJob{kernel, tables, input.World(), slowOut, c.area, c.blurAlpha},
                       silent);
    EXPECT_NE(slow.Bytes(), TestWorld(64, 48).Bytes());
    // The same bytes on one thread and on several, the host asked only from the calling one.
    for (int threads : {1, 3}) {
      pixel::SetRowThreads(threads);
      fast.Fill(Px(0, 0, 0, 0));
      const int asked = host.AbortCalls();
      fx::LensBlur(fx::LensBlurJob{kernel, tables, input.World(), fastOut, c.area, c.blurAlpha},
                   silent);
      EXPECT_EQ(fast.Bytes(), slow.Bytes())
          << "side " << c.side << " style " << c.style << " threads " << threads;
      EXPECT_GT(host.AbortCalls(), asked);
      EXPECT_EQ(host.AbortCallsFromOtherThreads(), 0);
    }
    pixel::SetRowThreads(1);
  }
}

// A cancel asked between rows ends the blur on any count of threads.
TEST(LensBlur, ACancelBetweenRowsEndsTheBlur) {
  TestHost host(64, 48);
  TestWorld scratch(4, 4), input(60, 40), output(60, 40);
  FrameworkScope scope(host, scratch.World());
  aelib::ProportionalValue silent;
  silent.Suppress(true);
  aelib::ChannelBuffer kernel(21, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) kernel.At(x, y) = 255;
  Pattern(input);
  const fx::LensGammaTables tables(1.0);
  aelib::FrameBuffer out(*output.World());
  for (int threads : {1, 4}) {
    pixel::SetRowThreads(threads);
    host.CancelAtAbortCall(host.AbortCalls() + 2);
    PF_Err caught = 0;
    try {
      fx::LensBlur(fx::LensBlurJob{kernel, tables, input.World(), out, {0, 0, 40, 60}, true},
                   silent);
    } catch (PF_Err e) {
      caught = e;
    }
    EXPECT_EQ(caught, PF_Interrupt_CANCEL) << threads;
    host.CancelAtAbortCall(0);
  }
  pixel::SetRowThreads(1);
}

// The large kernel's render through the entry, on one thread and on four, to the bytes every
// build keeps (the DLL under Wine is held to the same).
TEST(Lenssoften, ALargeKernelGivesTheKeptBytesOnAnyCountOfThreads) {
  UseDeliverablePiPL("Lenssoften");
  for (int threads : {1, 4}) {
    pixel::SetRowThreads(threads);
    EXPECT_EQ(RenderLargeLensHash(EffectMain), kLargeLensHash) << threads;
  }
  pixel::SetRowThreads(1);
}

TEST(Lenssoften, Parameters) {
  FxHarness h("Lenssoften", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(h.host.NamesText(0), "Blur|Iris 1x|Iris 10x");
  EXPECT_EQ(d[1].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(d[1].u.fd.precision, 2);
  EXPECT_EQ(h.host.NamesText(2), "Blur Alpha");
  EXPECT_EQ(d[3].u.fd.valid_min, -(4 << 16));
  EXPECT_EQ(h.host.NamesText(4), "3|4|5|6|7|8|9|10|11|12|Round");
  EXPECT_EQ(d[4].u.pd.dephault, 3);
  EXPECT_EQ(d[5].param_type, PF_Param_ANGLE);
  EXPECT_EQ(d[5].flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(d[6].u.fd.valid_max, 100 << 16);
  EXPECT_EQ(d[7].u.fd.display_flags, PF_ValueDisplayFlag_PERCENT);
  EXPECT_EQ(d[8].u.fd.dephault, 1 << 16);
  EXPECT_EQ(d[8].u.fd.valid_max, 2 << 16);
}

TEST(Lenssoften, TheIrisViewShowsTheKernel) {
  // A one-pixel radius opens to 1.5 pixels: 4 x 4 subsamples of 16 each, peak stretched to 255,
  // shown as white coverage in the middle of a transparent output.
  struct Case {
    int blades;
    double aspect;
    std::vector<std::vector<int>> rows;  // the kernel's inner rows, its empty border left out
  } cases[] = {
      {kRound, 0, {{96, 192, 144}, {192, 255, 255}, {144, 255, 208}}},
      {3 /* five */, 0, {{48, 128, 80}, {160, 255, 224}, {80, 240, 128}}},
      // Aspect 1: twice as wide; the outer columns reach the kernel's edge.
      {kRound,
       1,
       {{0, 96, 192, 192, 192, 128, 16},
        {64, 255, 255, 255, 255, 255, 128},
        {16, 160, 255, 255, 255, 192, 48}}},
  };
  for (const Case& c : cases) {
    FxHarness h("Lenssoften", 11, 9);
    Pattern(h.input);
    h.Set([&](TestHost& host) {
      host.SetPopup(kShow, kShowIris1x);
      host.SetFixed(kBlurAmount, 1);
      host.SetPopup(kBlades, c.blades);
      host.SetFixed(kAspect, c.aspect);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    // The kernel (one empty pixel round these rows) sits in the middle of the output.
    const int w = int(c.rows[0].size());
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        const int ky = y - 3, kx = x - (w == 3 ? 4 : 2);
        const bool in = ky >= 0 && ky < 3 && kx >= 0 && kx < w;
        const int v = in ? c.rows[size_t(ky)][size_t(kx)] : 0;
        const PF_Pixel want = v ? Px(uint8_t(((v + 1) * 255) >> 8), 255, 255, 255) : Px(0, 0, 0, 0);
        ASSERT_EQ(h.output.At(x, y), want)
            << "blades " << c.blades << " aspect " << c.aspect << " at " << x << "," << y;
      }
  }
}

TEST(Lenssoften, TheTenfoldIrisIsADiscOfTenTimesTheRadius) {
  FxHarness h("Lenssoften", 40, 40);
  Pattern(h.input);
  h.Set([](TestHost& host) {
    host.SetPopup(kShow, kShowIris10x);
    host.SetFixed(kBlurAmount, 1);
    host.SetPopup(kBlades, kRound);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  // Radius 10.5 about the middle of the 23 x 23 kernel, at (19.5, 19.5) of the output; a pixel's
  // subsamples lie 0 to 3/4 of a pixel from its corner.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const double d = std::hypot(x + 0.375 - 19.5, y + 0.375 - 19.5);
      if (d < 9.9) {
        ASSERT_EQ(h.output.At(x, y), Px(255, 255, 255, 255)) << x << "," << y;
      }
      if (d > 11.1) {
        ASSERT_EQ(h.output.At(x, y), Px(0, 0, 0, 0)) << x << "," << y;
      }
    }
}

TEST(Lenssoften, AWhitePointSpreadsByTheKernel) {
  // One white pixel on opaque black, round iris of one pixel, plain gamma: each neighbour gets
  // display[255 x k x 257 >> 16 x 65535 / (255 x 1741)] for its kernel weight k (sum 1741).
  FxHarness h("Lenssoften", 9, 9);
  h.input.Generate(
      [](int x, int y) { return x == 4 && y == 4 ? Px(255, 255, 255, 255) : Px(255, 0, 0, 0); });
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 1);
    host.SetPopup(kBlades, kRound);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  struct Case {
    int dx, dy, red;
  } cases[] = {{0, 0, 37},   {1, 0, 28},  {-1, 0, 37}, {0, 1, 28}, {1, 1, 14},
               {-1, -1, 30}, {0, -1, 37}, {1, -1, 21}, {2, 0, 0},  {-2, 2, 0}};
  for (const Case& c : cases) {
    const PF_Pixel p = h.output.At(4 + c.dx, 4 + c.dy);
    EXPECT_EQ(p, Px(255, uint8_t(c.red), uint8_t(c.red), uint8_t(c.red))) << c.dx << "," << c.dy;
  }
}

TEST(Lenssoften, AmountZeroIsTheInputAndAHalfPixelHalfTheOnePixelBlur) {
  FxHarness zero("Lenssoften", 12, 10), one("Lenssoften", 12, 10), half("Lenssoften", 12, 10);
  for (FxHarness* h : {&zero, &one, &half}) Pattern(h->input);
  one.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 1); });
  half.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 0.5); });
  ASSERT_EQ(zero.Render(), PF_Err_NONE);
  EXPECT_EQ(zero.output.Bytes(), zero.input.Bytes());
  ASSERT_EQ(one.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  {
    FrameworkScope scope(one.host, one.output.World());
    aelib::FrameBuffer w(*one.output.World());
    w.BlendWith(one.input.World(), 0x8000);
  }
  EXPECT_EQ(half.output.Bytes(), one.output.Bytes());
}

TEST(Lenssoften, BlurAlphaOffKeepsTheOutline) {
  FxHarness h("Lenssoften", 12, 10);
  Pattern(h.input);
  h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 2);
    host.SetCheckbox(kBlurAlpha, false);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      if (h.input.At(x, y).alpha == 0)
        ASSERT_EQ(h.output.At(x, y), Px(0, 0, 0, 0)) << x << "," << y;
      else
        ASSERT_EQ(h.output.At(x, y).alpha, h.input.At(x, y).alpha) << x << "," << y;
    }
}

TEST(Lenssoften, TheEdgePixelsRepeatUnderTheKernel) {
  // The layer rendered alone equals the middle of it rendered with its edges repeated 4 pixels
  // out, farther than the kernel reaches.
  FxHarness small("Lenssoften", 8, 6), big("Lenssoften", 16, 14);
  Pattern(small.input);
  big.input.Generate([&](int x, int y) {
    return small.input.At(std::clamp(x - 4, 0, 7), std::clamp(y - 4, 0, 5));
  });
  for (FxHarness* h : {&small, &big})
    h->Set([](TestHost& host) {
      host.SetFixed(kBlurAmount, 1.5);
      host.SetFixed(kAngle, 20);
    });
  ASSERT_EQ(small.Render(), PF_Err_NONE);
  ASSERT_EQ(big.Render(), PF_Err_NONE);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(small.output.At(x, y), big.output.At(x + 4, y + 4)) << x << "," << y;
}

TEST(Lenssoften, ALowGammaMakesBrightSpotsBloom) {
  // A black and white checker through a 10-pixel blur: the plain average is mid grey, the lens
  // gamma's nearly white.
  int centre[2];
  for (int k = 0; k < 2; ++k) {
    FxHarness h("Lenssoften", 30, 30);
    h.input.Generate(
        [](int x, int y) { return (x + y) % 2 ? Px(255, 255, 255, 255) : Px(255, 0, 0, 0); });
    h.Set([&](TestHost& host) {
      host.SetFixed(kBlurAmount, 10);
      host.SetFixed(kGamma, k ? 0.0 : 1.0);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    centre[k] = h.output.At(15, 15).red;
  }
  EXPECT_NEAR(centre[0], 127, 3);
  EXPECT_GT(centre[1], 240);
}

TEST(Lenssoften, ARimAndSoftnessStillPeakAt255) {
  for (double soft : {0.0, 1.5}) {
    FxHarness h("Lenssoften", 21, 21);
    Pattern(h.input);
    h.Set([&](TestHost& host) {
      host.SetPopup(kShow, kShowIris1x);
      host.SetFixed(kBlurAmount, 5);
      host.SetFixed(kEdge, 0.5);
      host.SetFixed(kSoftness, soft);
      host.SetPopup(kBlades, 2);  // four blades
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    int peak = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) peak = std::max<int>(peak, h.output.At(x, y).alpha);
    EXPECT_EQ(peak, 255) << soft;
    // The rim is brighter than the middle.
    EXPECT_LT(h.output.At(10, 10).alpha, 255) << soft;
  }
}

TEST(Lenssoften, ACancelOrARefusedKernelEndsTheRender) {
  FxHarness h("Lenssoften", 30, 30);
  Pattern(h.input);
  h.Set([](TestHost& host) { host.SetFixed(kBlurAmount, 3); });
  h.host.CancelAtProgressCall(3);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  h.host.CancelAtProgressCall(0);
  h.host.FailAllocation(1);
  EXPECT_EQ(h.Render(), PF_Err_OUT_OF_MEMORY);
  EXPECT_STREQ(h.host.OutData().return_msg, "Out of memory");
}

}  // namespace
