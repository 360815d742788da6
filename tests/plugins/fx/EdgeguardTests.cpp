// "Edge Guard": the alpha's region grown (or the transparent one grown into it) on the pixel grid,
// its boundary traced and smoothed, discs stamped along it, the stamps blurred and composited in
// one colour; the output grows when asked so an outside outline is not cut off.
#include "tests/plugins/fx/ExpandedRender.h"

using namespace pftest;

namespace {

enum { kSmoothing = 1, kDistance, kWidth, kColor, kBlur, kMode, kAvoidClipping, kBlend };
enum { kReplace = 1, kOver, kUnder, kOn, kMask, kStencil };
constexpr int kW = 40, kH = 30;

// An opaque block, columns 14 to 25 and rows 10 to 19, on transparent black.
PF_Pixel Block(int x, int y) {
  const bool in = x >= 14 && x < 26 && y >= 10 && y < 20;
  return in ? Px(255, 200, 40, 60) : Px(0, 0, 0, 0);
}

// A plain outline: no smoothing, no blur, white over the layer.
std::function<void(TestHost&)> Outline(double distance, double width) {
  return [=](TestHost& host) {
    host.SetSlider(kSmoothing, 0);
    host.SetFixed(kDistance, distance);
    host.SetFixed(kWidth, width);
    host.SetFixed(kBlur, 0);
  };
}

TEST(Edgeguard, Parameters) {
  FxHarness h("Edgeguard", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_STREQ(d[kSmoothing - 1].name, "Edge Smoothing");
  EXPECT_EQ(d[kSmoothing - 1].u.sd.dephault, 5);
  EXPECT_EQ(d[kDistance - 1].u.fd.valid_min, -10000 * 65536);
  EXPECT_EQ(d[kWidth - 1].u.fd.dephault, 10 << 16);
  EXPECT_EQ(d[kBlur - 1].u.fd.dephault, 1 << 16);
  EXPECT_EQ(h.host.NamesText(kMode - 1), "Replace|Over|Under|On|Mask|Stencil");
  EXPECT_EQ(d[kMode - 1].u.pd.dephault, kOver);
  EXPECT_EQ(h.host.RegisteredEvents(), 0);
}

// The outline's inner edge follows the grown region: R whole pixels out from the pixels next to
// the block (column 13), or R less a 65536th in from the block's edge (column 14) for an inside
// outline. A 2-pixel outline is fully opaque on the contour's own pixels.
TEST(Edgeguard, TheOutlineLiesAtTheDistanceGrownOrShrunkOnTheGrid) {
  struct Case {
    double distance;
    int column;  // the first white pixel from the left on row 15 (outside), or the last (inside)
  } cases[] = {{0, 13}, {2.5, 11}, {3, 10}, {3.9, 10}, {-2, 15}, {-2.5, 16}, {-3, 16}, {-3.1, 17}};
  for (const Case& c : cases) {
    FxHarness h("Edgeguard", kW, kH);
    h.input.Generate(Block);
    h.Set(Outline(c.distance, 2));
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const PF_Pixel white = Px(255, 255, 255, 255);
    if (c.distance >= 0) {
      int first = -1;
      for (int x = 0; x < kW && first < 0; ++x)
        if (h.output.At(x, 15) == white) first = x;
      EXPECT_EQ(first, c.column) << c.distance;
      EXPECT_EQ(h.output.At(20, 15), Block(20, 15)) << "the block's inside stays";
    } else {
      int last = -1;
      for (int x = 14; x < 20; ++x)
        if (h.output.At(x, 15) == white) last = x;
      EXPECT_EQ(last, c.column) << c.distance;
      EXPECT_EQ(h.output.At(5, 15), Block(5, 15)) << "nothing outside an inside outline";
    }
  }
}

// A fully opaque layer at distance 0 in an output grown round it: the outline runs along the
// layer's border. Mask keeps only the outlined border, Stencil cuts it away. (Inside the layer's
// own frame its border pixels are the contour, but points on the frame's edge are not stamped.)
TEST(Edgeguard, AnOpaqueLayerIsOutlinedAlongItsBorder) {
  struct Case {
    int mode;
    uint8_t borderAlpha, insideAlpha;
    bool white;
  } cases[] = {{kOver, 255, 255, true}, {kMask, 255, 0, false}, {kStencil, 0, 255, false}};
  for (const Case& c : cases) {
    TestWorld input(kW, kH);
    input.Fill(Px(255, 30, 60, 90));
    const Expanded e = RenderExpanded("Edgeguard", input, [&](TestHost& host) {
      Outline(0, 4)(host);
      host.SetPopup(kMode, c.mode);
      host.SetCheckbox(kAvoidClipping, true);
    });
    ASSERT_EQ(e.err, PF_Err_NONE);
    ASSERT_EQ(e.originX, 8);  // 4 + a tenth of 40
    EXPECT_EQ(e.output->At(8, 8 + 15).alpha, c.borderAlpha) << c.mode;
    EXPECT_EQ(e.output->At(8 + 20, 8).alpha, c.borderAlpha) << c.mode;
    EXPECT_EQ(e.output->At(8 + 20, 8 + 15), Px(c.insideAlpha, 30, 60, 90)) << c.mode;
    if (c.white) {
      EXPECT_EQ(e.output->At(8, 8 + 15), Px(255, 255, 255, 255));
    }
  }
  FxHarness h("Edgeguard", kW, kH);
  h.input.Fill(Px(255, 30, 60, 90));
  h.Set(Outline(0, 4));
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// Edge Smoothing longer than a contour drops it; 0 stamps the raw pixels. An outline narrower
// than a quarter pixel ends the render with the input copied, mode and blend left undone.
TEST(Edgeguard, ShortContoursAndThinOutlinesDrawNothing) {
  const auto dot = [](int x, int y) {
    return x == 20 && y == 15 ? Px(255, 9, 9, 9) : Px(0, 0, 0, 0);
  };
  struct Case {
    int smoothing;
    double width;
    int mode;
    bool drawn;
  } cases[] = {{0, 2, kOver, true}, {32, 2, kOver, false}, {0, 0.2, kReplace, false}};
  for (const Case& c : cases) {
    FxHarness h("Edgeguard", kW, kH);
    h.input.Generate(dot);
    h.Set(Outline(0, c.width));
    h.Set([&](TestHost& host) {
      host.SetSlider(kSmoothing, c.smoothing);
      host.SetPopup(kMode, c.mode);
      host.SetFixed(kBlend, c.drawn ? 0 : 0.5);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    if (c.drawn) {
      EXPECT_EQ(h.output.At(19, 15), Px(255, 255, 255, 255));
    } else {
      EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << c.smoothing << " " << c.width;
    }
  }
}

// A distance far beyond the layer grows over all of it (the disc held to what the buffer can
// show, so the render stays quick): the contour is the frame's edge, where nothing is stamped.
TEST(Edgeguard, AHugeDistanceCoversTheLayer) {
  FxHarness h("Edgeguard", kW, kH);
  h.input.Generate(Block);
  h.Set(Outline(10000, 2));
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// Avoid Clipping grows the output on every side by the width, the blur and an outside distance
// (rounded up, at the resolution's scale) plus a tenth of the layer's longer side.
TEST(Edgeguard, AvoidingClippingGrowsTheOutputEvenly) {
  struct Case {
    double distance, width, blur;
    int exponent;
    int grow;
  } cases[] = {
      {0, 10, 1, 0, 15}, {5.5, 10, 1, 0, 21}, {-5, 10, 1, 0, 15},
      {0, 10, 1, 1, 10}, {0, 0.4, 0.3, 0, 5},
  };
  for (const Case& c : cases) {
    TestWorld input(kW, kH);
    input.Generate(Block);
    const Expanded e = RenderExpanded(
        "Edgeguard", input,
        [&](TestHost& host) {
          host.SetFixed(kDistance, c.distance);
          host.SetFixed(kWidth, c.width);
          host.SetFixed(kBlur, c.blur);
          host.SetCheckbox(kAvoidClipping, true);
        },
        c.exponent);
    ASSERT_EQ(e.err, PF_Err_NONE);
    EXPECT_EQ(e.rect.right - e.rect.left, kW + 2 * c.grow) << c.distance;
    EXPECT_EQ(e.rect.bottom - e.rect.top, kH + 2 * c.grow) << c.distance;
    EXPECT_EQ(e.originX, c.grow);
    EXPECT_EQ(e.originY, c.grow);
  }
}

// An opaque layer outlined 5 pixels out: the outline lies in the grown part, not cut off.
TEST(Edgeguard, TheGrownOutputHoldsTheOutlinePastTheLayer) {
  TestWorld input(kW, kH);
  input.Fill(Px(255, 30, 60, 90));
  const Expanded e = RenderExpanded("Edgeguard", input, [](TestHost& host) {
    Outline(5, 2)(host);
    host.SetCheckbox(kAvoidClipping, true);
  });
  ASSERT_EQ(e.err, PF_Err_NONE);
  ASSERT_EQ(e.originX, 11);  // ceil(2 + 0 + 5) + 4
  // Pixels next to the layer at column 10, grown 5 to column 5; a 1-pixel disc round it.
  EXPECT_EQ(e.output->At(5, 11 + 15), Px(255, 255, 255, 255));
  EXPECT_LT(e.output->At(4, 11 + 15).alpha, 255);
  EXPECT_EQ(e.output->At(3, 11 + 15), Px(0, 0, 0, 0));
  EXPECT_EQ(e.output->At(11 + 20, 11 + 15), Px(255, 30, 60, 90));
}

}  // namespace
