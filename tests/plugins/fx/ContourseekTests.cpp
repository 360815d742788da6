// "Contour Seek": diamond cones of the border width around the matte's edge pixels, each centred
// where the edge pixels near it pull it, shown over the layer, alone or over the black matte.
#include "plugins/AELib/ChannelBuffer.h"
#include "tests/plugins/fx/FxCases.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstdlib>

using namespace pftest;

namespace {

enum { kView = 1, kThreshold, kWidth, kColor, kBlur, kBlend };
enum { kComposite = 1, kBorder, kBorderMask };

// Opaque pixels at the given places on a transparent 21 x 21 layer.
void Dots(TestWorld& w, std::initializer_list<std::pair<int, int>> dots) {
  w.Fill(Px(0, 0, 0, 0));
  for (const auto& [x, y] : dots) w.At(x, y) = Px(255, 90, 60, 30);
}

// The bare band: the Border view without its blur.
void Band(TestHost& host, int width) {
  host.SetPopup(kView, kBorder);
  host.SetSlider(kWidth, width);
  host.SetFixed(kBlur, 0);
}

TEST(Contourseek, Parameters) {
  FxHarness h("Contourseek", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(h.host.NamesText(0), "Composite|Border|Border Mask");
  EXPECT_EQ(d[0].u.pd.dephault, kBorderMask);
  EXPECT_EQ(d[1].u.fd.dephault, 1 << 15);
  EXPECT_EQ(d[2].u.sd.valid_min, 1);
  EXPECT_EQ(d[2].u.sd.valid_max, 100);
  EXPECT_EQ(d[2].u.sd.slider_max, 50);
  EXPECT_EQ(d[2].u.sd.dephault, 4);
  EXPECT_EQ(d[3].u.cd.dephault, Px(255, 255, 255, 255));
  EXPECT_EQ(d[4].u.fd.dephault, 1 << 16);
}

// A lone edge pixel's cone: c (u - |dx| - |dy|) 256 / 65536 with c = 0xFF0000 / (256 e) and
// u = e - 1, so a width of 1 (also when the downsampling brings it there) paints nothing.
TEST(Contourseek, ALoneEdgePixelsConeRisesToItsApex) {
  struct Case {
    int width, dsDen;
    int apex;
  } cases[] = {{1, 1, 0}, {2, 1, 127}, {4, 1, 191}, {2, 2, 0}, {8, 2, 191}, {10, 1, 229}};
  for (const Case& c : cases) {
    FxHarness h("Contourseek", 21, 21);
    Dots(h.input, {{10, 10}});
    h.Set([&](TestHost& host) {
      Band(host, c.width);
      host.SetDownsample(1, uint32_t(c.dsDen), 1, uint32_t(c.dsDen));
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const int e = c.width / c.dsDen, u = e - 1, k = 0xFF0000 / (e * 256);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) {
        const int reach = u - std::abs(x - 10) - std::abs(y - 10);
        const int b = reach > 0 ? k * reach * 256 / 65536 : 0;
        const PF_Pixel want = b ? Px(uint8_t(b), 255, 255, 255) : Px(0, 0, 0, 0);
        ASSERT_EQ(h.output.At(x, y), want) << c.width << "/" << c.dsDen << " at " << x << "," << y;
      }
    EXPECT_EQ(h.output.At(10, 10).alpha, c.apex) << c.width << "/" << c.dsDen;
  }
}

// Edge pixels within 2 columns pull each other's centre across; farther ones count as the pixel
// itself. Two side by side share the centre 10.5 (fraction 128): 159 on both, then 95 and 31.
TEST(Contourseek, NearEdgePixelsShareTheirCentre) {
  FxHarness pair("Contourseek", 21, 21), apart("Contourseek", 21, 21);
  Dots(pair.input, {{10, 10}, {11, 10}});
  Dots(apart.input, {{8, 10}, {12, 10}});
  pair.Set([](TestHost& host) { Band(host, 4); });
  apart.Set([](TestHost& host) { Band(host, 4); });
  ASSERT_EQ(pair.Render(), PF_Err_NONE);
  ASSERT_EQ(apart.Render(), PF_Err_NONE);
  for (const auto& [x, alpha] :
       {std::pair{7, 0}, {8, 31}, {9, 95}, {10, 159}, {11, 159}, {12, 95}, {13, 31}, {14, 0}})
    EXPECT_EQ(pair.output.At(x, 10).alpha, alpha) << x;
  EXPECT_EQ(pair.output.At(10, 11).alpha, pair.output.At(11, 11).alpha);
  // Four apart: each keeps its own apex; between them the two cones' 63 meet.
  for (const auto& [x, alpha] : {std::pair{8, 191}, {9, 127}, {10, 63}, {11, 127}, {12, 191}})
    EXPECT_EQ(apart.output.At(x, 10).alpha, alpha) << x;
}

// Edge pixels reach the threshold beside a side neighbour below it: at 50 % the 200 column beside
// the 100s, at 30 % the 100 column beside the transparent ones, at 90 % none.
TEST(Contourseek, EdgesLieAtTheThreshold) {
  struct Case {
    double threshold;
    int edgeColumn;  // -1: none
  } cases[] = {{0.5, 20}, {0.3, 10}, {0.9, -1}};
  for (const Case& c : cases) {
    FxHarness h("Contourseek", 30, 21);
    h.input.Generate([](int x, int) { return Px(x < 10 ? 0 : x < 20 ? 100 : 200, 1, 2, 3); });
    h.Set([&](TestHost& host) {
      Band(host, 2);
      host.SetFixed(kThreshold, c.threshold);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(h.output.At(x, 10).alpha, x == c.edgeColumn ? 127 : 0) << c.threshold << " " << x;
  }
}

// Without transparent pixels there is no edge: no band, so Border is empty, Composite the input
// and Border Mask the thresholded matte softened by e / 4, turned black.
TEST(Contourseek, AnOpaqueLayerHasNoBand) {
  for (int view : {kComposite, kBorder, kBorderMask}) {
    FxHarness h("Contourseek", 20, 16);
    h.input.Generate([](int x, int y) { return Px(255, uint8_t(x * 9), uint8_t(y * 11), 70); });
    h.Set([&](TestHost& host) { host.SetPopup(kView, view); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const PF_Pixel out = h.output.At(x, y);
        const PF_Pixel want = view == kComposite ? h.input.At(x, y)
                              : view == kBorder  ? Px(0, 0, 0, 0)
                                                 : Px(out.alpha, 0, 0, 0);
        ASSERT_EQ(out, want) << view << " at " << x << "," << y;
      }
  }
}

// The three views from one band: Border shows it in the colour; Composite lays it over the layer
// weighted by the squares of the two alphas; Border Mask lays it over the softened matte in black.
TEST(Contourseek, TheViewsMixTheBandByTheirRules) {
  const PF_Pixel colour = Px(255, 250, 120, 10);
  auto render = [&](FxHarness& h, int view) {
    FxCaseInput(h.input);
    h.Set([&, view](TestHost& host) {
      host.SetPopup(kView, view);
      host.SetSlider(kWidth, 4);
      host.SetFixed(kBlur, 0);
      host.Param(kColor).u.cd.value = colour;
    });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
  };
  FxHarness border("Contourseek", 40, 30), composite("Contourseek", 40, 30),
      mask("Contourseek", 40, 30);
  render(border, kBorder);
  render(composite, kComposite);
  render(mask, kBorderMask);
  TestWorld scratch(40, 30);
  FrameworkScope scope(mask.host, scratch.World());
  aelib::ChannelBuffer S(40, 30);
  S.ThresholdFromAlpha(mask.input.World(), 127);
  S.Blur(4 * 0x4000);
  int banded = 0, mixed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const PF_Pixel bp = border.output.At(x, y), in = composite.input.At(x, y);
      const int b = bp.alpha;
      ASSERT_EQ(bp, b ? Px(uint8_t(b), 250, 120, 10) : Px(0, 0, 0, 0));
      banded += b > 0;
      int a = in.alpha, m = a + b - a * b / 255;
      PF_Pixel want = in;
      if (m > 0) {
        const int wa = a * a / (a + b), wb = b * b / (a + b);
        want = Px(uint8_t(m), uint8_t((in.red * wa + 250 * wb) / m),
                  uint8_t((in.green * wa + 120 * wb) / m), uint8_t((in.blue * wa + 10 * wb) / m));
        mixed += a > 0 && b > 0;
      }
      want.alpha = uint8_t(m);
      ASSERT_EQ(composite.output.At(x, y), want) << x << "," << y;
      a = S.At(x, y);
      m = a + b - a * b / 255;
      want = in;
      if (m > 0)
        want = Px(uint8_t(m), uint8_t(250 * b / m), uint8_t(120 * b / m), uint8_t(10 * b / m));
      want.alpha = uint8_t(m);
      ASSERT_EQ(mask.output.At(x, y), want) << x << "," << y;
    }
  EXPECT_GT(banded, 40);
  EXPECT_GT(mixed, 20);
}

// The width follows the render's size; the blur of the band stays in full-resolution pixels.
TEST(Contourseek, AHalfResolutionRenderHalvesTheWidthButNotTheBlur) {
  FxHarness full("Contourseek", 40, 30), half("Contourseek", 40, 30);
  FxCaseInput(full.input);
  FxCaseInput(half.input);
  full.Set([](TestHost& host) {
    host.SetPopup(kView, kComposite);
    host.SetSlider(kWidth, 3);
    host.SetFixed(kBlur, 1.5);
  });
  half.Set([](TestHost& host) {
    host.SetPopup(kView, kComposite);
    host.SetSlider(kWidth, 6);
    host.SetFixed(kBlur, 1.5);
    host.SetDownsample(1, 2, 1, 2);
  });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

}  // namespace
