// "Opacity Slope": the alpha multiplied by a ramp across a line or a circle's rim.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kViewMode = 1, kEdgePoint, kWidth, kCurvature, kAngle, kInversion, kBlend };

void SetPoint(TestHost& host, double x, double y) {
  host.Param(kEdgePoint).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(kEdgePoint).u.td.y_value = PF_Fixed(y * 65536);
}

TEST(Opacityslope, Parameters) {
  FxHarness h("Opacityslope", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(h.host.NamesText(0), "Normal|Alpha|Ramp");
  EXPECT_EQ(d[1].u.td.x_dephault, 50 << 16);
  EXPECT_EQ(d[2].u.fd.valid_max, 4000 << 16);
  EXPECT_EQ(d[2].u.fd.slider_max, 1000 << 16);
  EXPECT_EQ(d[2].u.fd.dephault, 100 << 16);
  EXPECT_EQ(d[3].u.fd.dephault, 1 << 16);
}

// A straight edge through (10, 5) at angle 0: opaque above the line, a ramp of width L below.
TEST(Opacityslope, TheStraightRampAcrossTheLine) {
  struct Case {
    double width, inversion;
    int y;
    uint8_t alpha;
  } cases[] = {
      // Above the line by more than 2 pixels: w = 256, f = 0 at the default inversion.
      {10, 0, 1, 0},
      // On the line: w = 256, so the edge point itself becomes transparent.
      {10, 0, 5, 0},
      // v = -5 of L = 10: w = 128, f = 128.
      {10, 0, 10, 127},
      // Below the ramp by more than 2: w = 0, f = 256, alpha kept.
      {10, 0, 18, 255},
      // Full inversion swaps the sides.
      {10, 1, 1, 255},
      {10, 1, 18, 0},
      // Half inversion halves every alpha.
      {10, 0.5, 1, 127},
      {10, 0.5, 10, 127},
      {10, 0.5, 18, 127},
  };
  for (const Case& c : cases) {
    FxHarness h("Opacityslope", 20, 20);
    h.input.Fill(Px(255, 10, 20, 30));
    h.Set([&](TestHost& host) {
      SetPoint(host, 10, 5);
      host.SetFixed(kWidth, c.width);
      host.SetFixed(kCurvature, 0);
      host.SetFixed(kInversion, c.inversion);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(3, c.y), Px(c.alpha, 10, 20, 30))
        << "width " << c.width << " inversion " << c.inversion << " y " << c.y;
  }
}

TEST(Opacityslope, ANarrowRampIsSupersampled) {
  // Width 0 is about 0.1 pixel: pixel row 5 has samples at 5.25 .. 6 below the line at 5, all
  // further than 0.1, so it is cleared fully at full inversion... and row 4 has two sample rows
  // at or above it.
  FxHarness h("Opacityslope", 8, 10);
  h.input.Fill(Px(255, 0, 0, 0));
  h.Set([&](TestHost& host) {
    SetPoint(host, 4, 5.5);
    host.SetFixed(kWidth, 0);
    host.SetFixed(kCurvature, 0);
    host.SetFixed(kInversion, 1);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(2, 2).alpha, 255);
  EXPECT_EQ(h.output.At(2, 7).alpha, 0);
  // Row 5: samples at 5.25 and 5.5 are on the kept side, 5.75 and 6 beyond the ramp: w = 128.
  EXPECT_EQ(h.output.At(2, 5).alpha, 127);
}

TEST(Opacityslope, FullCurvatureIsARadialRampAroundThePoint) {
  FxHarness h("Opacityslope", 40, 40);
  h.input.Fill(Px(255, 1, 2, 3));
  h.Set([&](TestHost& host) {
    SetPoint(host, 20, 20);
    host.SetFixed(kWidth, 10);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  // The point itself is transparent, opacity returns at distance L, the same in every direction.
  EXPECT_EQ(h.output.At(20, 20).alpha, 0);
  EXPECT_EQ(h.output.At(25, 20).alpha, 127);
  EXPECT_EQ(h.output.At(20, 25).alpha, 127);
  EXPECT_EQ(h.output.At(15, 20).alpha, 127);
  EXPECT_EQ(h.output.At(20, 32).alpha, 255);
  EXPECT_EQ(h.output.At(1, 1).alpha, 255);
}

TEST(Opacityslope, ACurvatureBelowFullBendsTheEdgeAroundAFarCentre) {
  // A small curvature gives a huge circle whose rim passes through the point: near the point the
  // ramp is nearly the straight one.
  FxHarness curved("Opacityslope", 30, 30), straight("Opacityslope", 30, 30);
  for (FxHarness* h : {&curved, &straight}) {
    h->input.Fill(Px(255, 1, 2, 3));
    const double c = h == &curved ? 0.01 : 0;
    h->Set([c](TestHost& host) {
      SetPoint(host, 15, 10);
      host.SetFixed(kWidth, 8);
      host.SetFixed(kCurvature, c);
    });
    ASSERT_EQ(h->Render(), PF_Err_NONE);
  }
  for (int y = 0; y < 30; ++y)
    EXPECT_NEAR(curved.output.At(15, y).alpha, straight.output.At(15, y).alpha, 2) << y;
}

TEST(Opacityslope, TheViewModes) {
  // On a transparent layer the ramp view still shows the ramp: the output is filled white first.
  FxHarness h("Opacityslope", 20, 20);
  h.input.Fill(Px(0, 9, 9, 9));
  h.Set([&](TestHost& host) {
    SetPoint(host, 10, 5);
    host.SetFixed(kWidth, 10);
    host.SetFixed(kCurvature, 0);
    host.SetPopup(kViewMode, 3);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(3, 1), Px(255, 0, 0, 0));
  EXPECT_EQ(h.output.At(3, 10), Px(255, 127, 127, 127));
  EXPECT_EQ(h.output.At(3, 18), Px(255, 255, 255, 255));
  // The alpha view: white with the alpha kept.
  h.input.Fill(Px(255, 9, 9, 9));
  h.Set([](TestHost& host) { host.SetPopup(kViewMode, 2); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(3, 10), Px(127, 255, 255, 255));
}

TEST(Opacityslope, OnlyTheExtentHintChangesAndAFullBlendCopies) {
  FxHarness h("Opacityslope", 20, 20);
  h.input.Fill(Px(255, 4, 5, 6));
  h.output.World()->extent_hint = PF_Rect{0, 0, 10, 20};  // top, left, bottom, right
  h.Set([](TestHost& host) {
    SetPoint(host, 10, 15);
    host.SetFixed(kCurvature, 0);
    host.SetFixed(kWidth, 4);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(3, 5).alpha, 0);     // inside the hint, above the line
  EXPECT_EQ(h.output.At(3, 12).alpha, 255);  // above the line too, but outside the hint
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

TEST(Opacityslope, AHalfResolutionPreviewHalvesTheWidth) {
  FxHarness full("Opacityslope", 20, 20), half("Opacityslope", 20, 20);
  for (FxHarness* h : {&full, &half}) {
    h->input.Fill(Px(255, 1, 1, 1));
    const bool isHalf = h == &half;
    h->Set([isHalf](TestHost& host) {
      SetPoint(host, 10, 3);
      host.SetFixed(kCurvature, 0);
      host.SetFixed(kWidth, isHalf ? 20 : 10);
      if (isHalf) host.SetDownsample(1, 2, 1, 2);
    });
    ASSERT_EQ(h->Render(), PF_Err_NONE);
  }
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

}  // namespace
