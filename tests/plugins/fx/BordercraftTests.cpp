// "Bordercraft": an anti-aliased frame around two corners, drawn over the layer or as a mask.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kCorner1 = 1, kCorner2, kFrameWidth, kFrameColor, kMasking, kBlend };

void SetCorner(TestHost& host, int index, double x, double y) {
  host.Param(index).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(y * 65536);
}

// A frame around (4, 3)-(12, 9) on an opaque grey layer of 16 x 12, drawn red.
struct Frame {
  double x1 = 4, y1 = 3, x2 = 12, y2 = 9, width = 2;
  bool masking = false;
};

FxHarness& Draw(FxHarness& h, const Frame& f) {
  h.input.Fill(Px(255, 100, 100, 100));
  h.Set([f](TestHost& host) {
    SetCorner(host, kCorner1, f.x1, f.y1);
    SetCorner(host, kCorner2, f.x2, f.y2);
    host.SetFixed(kFrameWidth, f.width);
    host.Param(kFrameColor).u.cd.value = Px(255, 255, 0, 0);
    host.SetCheckbox(kMasking, f.masking);
  });
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  return h;
}

TEST(Bordercraft, Parameters) {
  FxHarness h("Bordercraft", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0].u.td.x_dephault, 25 << 16);
  EXPECT_EQ(d[1].u.td.y_dephault, 75 << 16);
  EXPECT_EQ(d[2].u.fd.valid_max, 500 << 16);
  EXPECT_EQ(d[2].u.fd.slider_max, 50 << 16);
  EXPECT_EQ(d[2].u.fd.dephault, 4 << 16);
  EXPECT_EQ(d[2].u.fd.precision, 1);
  EXPECT_EQ(d[3].u.cd.dephault, Px(255, 255, 255, 255));
  EXPECT_EQ(h.host.NamesText(4), "Act as Mask");
}

TEST(Bordercraft, TheFrameCoversItsBandAndSkipsTheInside) {
  FxHarness h("Bordercraft", 16, 12);
  Draw(h, Frame{});
  // Outer [3, 14) x [2, 11), inner [5, 12) x [4, 9) in pixel units.
  const PF_Pixel red = Px(255, 255, 0, 0), grey = Px(255, 100, 100, 100);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool outer = x >= 3 && x < 14 && y >= 2 && y < 11;
      const bool inner = x >= 5 && x < 12 && y >= 4 && y < 9;
      EXPECT_EQ(h.output.At(x, y), outer && !inner ? red : grey) << x << "," << y;
    }
}

TEST(Bordercraft, CornersInEitherOrderDrawTheSameFrame) {
  FxHarness a("Bordercraft", 16, 12), b("Bordercraft", 16, 12);
  Draw(a, Frame{});
  Draw(b, Frame{12, 3, 4, 9, 2, false});
  EXPECT_EQ(a.output.Bytes(), b.output.Bytes());
}

TEST(Bordercraft, ANarrowFrameCoversPartOfOnePixelEachSide) {
  struct Case {
    double width;
    uint8_t red;  // of the pixel left of the inner rectangle
  } cases[] = {{0.5, 127}, {0.25, 63}, {1, 255}};
  for (const Case& c : cases) {
    FxHarness h("Bordercraft", 16, 12);
    Frame f;
    f.width = c.width;
    Draw(h, f);
    // Left band [4 + 1 - w, 5): in pixel 4 only; the row is inside the inner rectangle's rows.
    const PF_Pixel p = h.output.At(4, 6);
    EXPECT_EQ(p.red, uint8_t((255 - (c.red)) * 100 / 255 + c.red)) << c.width;
    EXPECT_EQ(h.output.At(3, 6), Px(255, 100, 100, 100)) << c.width;
    EXPECT_EQ(h.output.At(5, 6), Px(255, 100, 100, 100)) << c.width;
  }
}

TEST(Bordercraft, MaskingKeepsOnlyTheLayerUnderTheFrame) {
  FxHarness h("Bordercraft", 16, 12);
  Frame f;
  f.masking = true;
  Draw(h, f);
  EXPECT_EQ(h.output.At(3, 2), Px(255, 100, 100, 100));  // under the frame: the layer's own
  EXPECT_EQ(h.output.At(0, 0).alpha, 0);
  EXPECT_EQ(h.output.At(8, 6).alpha, 0);  // inside the frame
  // Width 0: nothing is drawn; with masking the output is empty.
  f.width = 0;
  Draw(h, f);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(h.output.At(x, y).alpha, 0) << x << "," << y;
  f.masking = false;
  Draw(h, f);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

TEST(Bordercraft, AFrameOutsideTheLayerIsClipped) {
  FxHarness h("Bordercraft", 16, 12);
  // Partly outside: only the visible band is drawn, nothing is written beyond the layer.
  Draw(h, Frame{-5, -5, 10, 6, 2, false});
  EXPECT_EQ(h.output.At(0, 7), Px(255, 255, 0, 0));
  EXPECT_EQ(h.output.At(11, 0), Px(255, 255, 0, 0));
  EXPECT_EQ(h.output.At(0, 0), Px(255, 100, 100, 100));  // inside the frame
  // Entirely outside: nothing changes, or with masking all is transparent.
  Draw(h, Frame{100, 100, 200, 150, 5, false});
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
  Draw(h, Frame{-300, -300, -100, -100, 5, true});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(h.output.At(x, y).alpha, 0);
}

TEST(Bordercraft, TheWidthFollowsThePreviewScaleAndThePixelAspect) {
  FxHarness h("Bordercraft", 16, 12);
  h.Set([](TestHost& host) {
    host.SetDownsample(1, 2, 1, 1);
    host.InData().pixel_aspect_ratio = PF_RationalScale{1, 1};
  });
  Frame f;
  f.width = 4;  // 2 pixels across, 4 down
  Draw(h, f);
  EXPECT_EQ(h.output.At(3, 6).red, 255);
  EXPECT_EQ(h.output.At(2, 6).red, 100);
  EXPECT_EQ(h.output.At(8, 0).red, 255);
}

}  // namespace
