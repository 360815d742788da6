// Worlds: the centred copy, the plot modes, the world blurs and the matrices, inside RENDER of the
// probe so that every host call is the program's own.
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/ProbeEffect.h"

#include <cmath>

using namespace pftest;
using aelib::FrameBuffer;

namespace {

// Column x of a world carries x + 1 in its red byte, so a copy shows which columns it took.
void NumberColumns(TestWorld& w) {
  w.Generate([](int x, int) { return Px(255, uint8_t(x + 1), 0, 0); });
}

// Half the difference in width is truncated: 61 into 100 leaves 39 columns, so the copy starts at
// 19 and ends at 79, with 19 empty columns on the left and 20 on the right. Cropping halves on the
// source side, (100 - 60) / 2 = 20.
TEST_F(ProbeTest, CopyFromCentresOrCropsBetweenSizes) {
  struct Case {
    int from, to;
    int firstColumn, firstTaken, lastColumn;  // destination columns that receive source columns
  };
  // 100 into 60 takes source columns 20..80; 60 into 100 lands in 20..80; 61 into 100 in 19..80.
  const Case cases[] = {{100, 60, 0, 20, 59}, {60, 100, 20, 0, 79}, {61, 100, 19, 0, 79}};
  for (const Case& c : cases) {
    TestWorld source(c.from, 2), dest(c.to, 2);
    NumberColumns(source);
    // Nines tell a cleared margin from an untouched one: the columns outside the copy must come
    // out as zeros.
    dest.Fill(Px(9, 9, 9, 9));
    ASSERT_EQ(RenderWith([&](Probe&) {
                FrameBuffer d(*dest.World());
                d.CopyFrom(source.World());
              }),
              PF_Err_NONE);
    for (int x = 0; x < c.to; ++x) {
      const bool inside = x >= c.firstColumn && x <= c.lastColumn;
      const PF_Pixel want =
          inside ? Px(255, uint8_t(c.firstTaken + x - c.firstColumn + 1), 0, 0) : Px(0, 0, 0, 0);
      ASSERT_EQ(dest.At(x, 1), want) << c.from << " into " << c.to << " at " << x;
    }
  }
}

TEST_F(ProbeTest, PlotPixelModes) {
  struct Case {
    int32_t mode;
    PF_Pixel dest, colour, want;
  };
  // Over with a plotted alpha of 0 changes nothing; on a destination of alpha 0 it takes the
  // colour whole. Stencil multiplies the alphas, 128 * 128 / 255 = 64, and takes the plotted
  // colour, while multiply-alpha reaches the same 64 and keeps the destination's colour. Erase
  // scales by the plotted transparency: 200 * (255 - 51) / 255 = 160. Mode 7 leaves the pixel as
  // it was.
  const Case cases[] = {
      {aelib::kPlotReplace, Px(10, 1, 2, 3), Px(0, 200, 100, 50), Px(0, 200, 100, 50)},
      {aelib::kPlotOver, Px(10, 1, 2, 3), Px(255, 200, 100, 50), Px(255, 200, 100, 50)},
      {aelib::kPlotOver, Px(10, 1, 2, 3), Px(0, 200, 100, 50), Px(10, 1, 2, 3)},
      {aelib::kPlotOver, Px(0, 1, 2, 3), Px(7, 200, 100, 50), Px(7, 200, 100, 50)},
      // wd = 129 * 127, wc = 129 * 256, r = 49407: colours weighted, alpha (r * 255) >> 16.
      {aelib::kPlotOver, Px(128, 0, 0, 0), Px(128, 255, 255, 255), Px(192, 170, 170, 170)},
      {aelib::kPlotUnder, Px(255, 1, 2, 3), Px(200, 200, 100, 50), Px(255, 1, 2, 3)},
      {aelib::kPlotUnder, Px(0, 1, 2, 3), Px(200, 200, 100, 50), Px(200, 200, 100, 50)},
      {aelib::kPlotUnder, Px(128, 255, 255, 255), Px(128, 0, 0, 0), Px(192, 170, 170, 170)},
      {aelib::kPlotStencil, Px(0, 1, 2, 3), Px(200, 200, 100, 50), Px(0, 1, 2, 3)},
      {aelib::kPlotStencil, Px(100, 1, 2, 3), Px(0, 200, 100, 50), Px(0, 0, 0, 0)},
      {aelib::kPlotStencil, Px(128, 1, 2, 3), Px(128, 200, 100, 50), Px(64, 200, 100, 50)},
      {aelib::kPlotMultiplyAlpha, Px(128, 1, 2, 3), Px(128, 200, 100, 50), Px(64, 1, 2, 3)},
      {aelib::kPlotErase, Px(255, 1, 2, 3), Px(255, 200, 100, 50), Px(0, 1, 2, 3)},
      {aelib::kPlotErase, Px(200, 1, 2, 3), Px(51, 200, 100, 50), Px(160, 1, 2, 3)},
      {7, Px(200, 1, 2, 3), Px(51, 200, 100, 50), Px(200, 1, 2, 3)},
  };
  for (const Case& c : cases) {
    TestWorld w(3, 2);
    w.Fill(c.dest);
    ASSERT_EQ(RenderWith([&](Probe&) {
                FrameBuffer f(*w.World());
                f.PlotPixel(1, 1, c.colour, c.mode);
                // In a 3 by 2 world these three lie one step past the left, right and bottom
                // edges. PlotPixel has to drop them quietly, as the render must still end in
                // PF_Err_NONE.
                f.PlotPixel(-1, 0, c.colour, c.mode);
                f.PlotPixel(3, 0, c.colour, c.mode);
                f.PlotPixel(0, 2, c.colour, c.mode);
              }),
              PF_Err_NONE);
    EXPECT_EQ(w.At(1, 1), c.want) << "mode " << c.mode << " over " << c.dest;
    EXPECT_EQ(w.At(0, 0), c.dest) << "outside the world nothing changes";
    EXPECT_EQ(w.At(2, 0), c.dest);
  }
}

// Radii are 16.16 fixed point, so 6552 is just under 0.1 (6553.6). Such a radius gives the source
// back with one difference from radius 0: the transparent pixels of column 2 lose their colour and
// become all zero.
TEST_F(ProbeTest, WorldBlursOfRadiusZeroAndBelowATenth) {
  TestWorld source(5, 3), dest(5, 3);
  source.Generate(
      [](int x, int y) { return Px(x == 2 ? 0 : 200, uint8_t(x * 40), uint8_t(y), 7); });
  for (PF_Fixed radius : {0, 1, 6552}) {
    dest.Fill(Px(1, 1, 1, 1));
    ASSERT_EQ(RenderWith([&](Probe&) {
                FrameBuffer d(*dest.World());
                d.TentBlur(radius, source.World());
              }),
              PF_Err_NONE);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const PF_Pixel want = radius > 0 && x == 2 ? Px(0, 0, 0, 0) : source.At(x, y);
        ASSERT_EQ(dest.At(x, y), want) << "radius " << radius << " at " << x << "," << y;
      }
  }
  // A box of radius 0 leaves the destination alone.
  dest.Fill(Px(1, 1, 1, 1));
  ASSERT_EQ(RenderWith([&](Probe&) {
              FrameBuffer d(*dest.World());
              d.BoxBlur(0, source.World());
            }),
            PF_Err_NONE);
  EXPECT_EQ(dest.At(2, 1), Px(1, 1, 1, 1));
}

// Colours have to be weighted by alpha on their way through the blur. A plain average of the
// channels would carry green across the edge and darken the red near it.
TEST_F(ProbeTest, TransparentPixelsLendNoColourInEitherBlur) {
  // Red opaque on the left half, transparent green on the right.
  TestWorld source(8, 4), dest(8, 4);
  source.Generate([](int x, int) { return x < 4 ? Px(255, 255, 0, 0) : Px(0, 0, 255, 0); });
  for (bool box : {false, true}) {
    ASSERT_EQ(RenderWith([&](Probe&) {
                FrameBuffer d(*dest.World());
                if (box)
                  d.BoxBlur(2 << 16, source.World());
                else
                  d.TentBlur(2 << 16, source.World());
              }),
              PF_Err_NONE);
    for (int x = 0; x < 8; ++x) {
      const PF_Pixel p = dest.At(x, 1);
      if (p.alpha == 0) continue;
      EXPECT_EQ(p.green, 0) << (box ? "box" : "tent") << " at " << x;
      // 254 allows the weighting to lose one step in rounding.
      EXPECT_GE(p.red, 254) << (box ? "box" : "tent") << " at " << x;
    }
    // Column 4 was transparent and touches the opaque half. A partial alpha there shows that the
    // blur did mix across the edge; a plain copy would pass the colour checks above.
    EXPECT_LT(dest.At(4, 1).alpha, 255);
    EXPECT_GT(dest.At(4, 1).alpha, 0);
  }
  EXPECT_EQ(host.LiveWorlds(), 0);
}

// When the host refuses the scratch world, the error comes out through the entry as the result of
// RENDER, and no world may stay alive behind it.
TEST_F(ProbeTest, AFailedScratchWorldEndsTheBlur) {
  TestWorld source(8, 4), dest(8, 4);
  host.FailAllocation(1);
  EXPECT_EQ(RenderWith([&](Probe&) {
              FrameBuffer d(*dest.World());
              d.TentBlur(3 << 16, source.World());
            }),
            PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.LiveWorlds(), 0);
}

// Both buffers start alike, opaque blue in columns 0 to 2 and nothing beyond. With the third
// argument true the red lands just where the buffer has alpha; with false it covers the whole row.
TEST_F(ProbeTest, CompositeInsideIsLimitedByTheBuffersOwnAlpha) {
  TestWorld source(6, 2), inside(6, 2), plain(6, 2);
  source.Fill(Px(255, 200, 0, 0));
  const PF_Pixel held = Px(255, 0, 0, 90), empty = Px(0, 0, 0, 0);
  for (TestWorld* w : {&inside, &plain})
    w->Generate([&](int x, int) { return x < 3 ? held : empty; });
  ASSERT_EQ(RenderWith([&](Probe&) {
              FrameBuffer a(*inside.World()), b(*plain.World());
              a.CompositeInside(source.World(), PF_Xfer_IN_FRONT, true, 255);
              b.CompositeInside(source.World(), PF_Xfer_IN_FRONT, false, 255);
            }),
            PF_Err_NONE);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(inside.At(x, 1), x < 3 ? Px(255, 200, 0, 0) : empty) << x;
    EXPECT_EQ(plain.At(x, 1), Px(255, 200, 0, 0)) << x;
  }
}

TEST(Matrix3x3, RotateTranslateAndInverse) {
  const aelib::Matrix3x3 r = aelib::Matrix3x3::Identity().Rotate(std::acos(-1.0) / 2);
  EXPECT_NEAR(r.m[0][0], 0, 1e-12);
  // The signs fix the convention: points are row vectors on the left of the matrix, so a
  // translation sits in row 2, where the sums below add m[2][0] and m[2][1].
  EXPECT_NEAR(r.m[0][1], -1, 1e-12);
  EXPECT_NEAR(r.m[1][0], 1, 1e-12);
  // (1, 0) times it is (0, -1).
  EXPECT_NEAR(1 * r.m[0][0] + r.m[2][0], 0, 1e-12);
  EXPECT_NEAR(1 * r.m[0][1] + r.m[2][1], -1, 1e-12);
  aelib::Matrix3x3 m;
  // Translate must write 0 over this value in the third column instead of carrying it along.
  m.m[0][2] = 0.3;
  const aelib::Matrix3x3 t = m.Translate(5, 7);
  EXPECT_EQ(t.m[0][2], 0);
  EXPECT_EQ(t.m[2][0], 5);
  EXPECT_EQ(t.m[2][1], 7);
  const aelib::Matrix3x3 a = aelib::Matrix3x3::Affine(2, 1, 0, 4, 3, -2);
  const aelib::Matrix3x3 p = a.Multiply(a.Inverse());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1 : 0, 1e-12);
  aelib::Matrix3x3 singular = aelib::Matrix3x3::Affine(0, 1, 0, 1, 0, 0);
  singular.m[2][0] = 0;
  // A try block, not EXPECT_THROW, because the thrown number is checked as well as its type.
  try {
    singular.Inverse();
    ADD_FAILURE() << "a matrix with a zero first column has no inverse";
  } catch (PF_Err code) {
    EXPECT_EQ(code, 1000);
  }
}

}  // namespace
