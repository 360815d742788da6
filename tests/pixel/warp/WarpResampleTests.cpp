// The resample path: the matrix it hands over, what each operation becomes
// there, the 'BGRA' staging for the resampler's ARGB-only rules, and the
// property that at 1:1 with an opaque source the integral loops and the
// resample path agree for the operations whose rules agree.

#include <gtest/gtest.h>

#include "pixel/common/PixelMatrix.h"
#include "pixel/resample/ResampleBlit.h"
#include "tests/pixel/warp/WarpTestSupport.h"

namespace {

using namespace warp_test;

ResampleSurface AsResample(Port& p) {
  const TransformSurface& s = p.S();
  return ResampleSurface{s.mBaseAddr, s.mRowBytes, s.mPixelFormat, s.mDepth, s.mBounds};
}

TEST(TransformMatrix, InverseOfThePlacement) {
  Matrix3x3d m;
  TransformPlacementInverse(At(20, 10, 100, 100), At(7, 5, 150, 150), m);
  EXPECT_EQ(m[0].x, 0.6666666666666666);
  EXPECT_EQ(m[0].y, 0.0);
  EXPECT_EQ(m[0].z, 15.333333333333332);
  EXPECT_EQ(m[1].x, 0.0);
  EXPECT_EQ(m[1].y, 0.6666666666666666);
  EXPECT_EQ(m[1].z, 6.666666666666666);
  EXPECT_EQ(m[2].x, 0.0);
  EXPECT_EQ(m[2].y, 0.0);
  EXPECT_EQ(m[2].z, 1.0);
  TransformPlacementInverse(At(20, 10, 2, 2), At(0, 0, 3, 3), m);
  EXPECT_DOUBLE_EQ(m[0].x * 3 + m[0].z, 3 / 1.5 + 20);
  EXPECT_DOUBLE_EQ(m[1].y * 6 + m[1].z, 6 / 1.5 + 10);
}

// At 1.5 each operation is what ResampleBlit makes of its code: its own rule
// for 1, 204 and the codes it knows, the copy for everything else.
TEST(TransformResamplePath, OperationsBecomeTheResamplersRules) {
  std::mt19937 rng(23);
  const Rect s = R(0, 0, 6, 6), d = R(1, 2, 10, 11);
  struct OpCase {
    CompositeOp op, asResampled;
  };
  const OpCase cases[] = {{201, 201}, {204, 204}, {200, 200}, {6, 6},     {202, 201},
                          {205, 201}, {206, 201}, {210, 201}, {216, 201}, {217, 201},
                          {218, 201}, {219, 201}, {221, 201}, {223, 201}};
  for (const OpCase& c : cases) {
    for (uint32_t sf : {kTransformFormatARGB, kTransformFormatBGRA}) {
      for (uint32_t df : {kTransformFormatARGB, kTransformFormatBGRA}) {
        // ARGB-only rules of the resampler are compared on ARGB ports only.
        const bool argbOnly = c.asResampled != 201 && c.asResampled != 204;
        if (argbOnly && (sf != kTransformFormatARGB || df != kTransformFormatARGB)) continue;
        Port src(sf, R(0, 0, 8, 8)), a(df, R(0, 0, 12, 12)), b(df, R(0, 0, 12, 12));
        src.FillRandom(rng);
        a.FillRandom(rng);
        b.CopyFrom(a);
        TransformBlit(src.P(), a.P(), &s, &d, 0, c.op);
        Matrix3x3d inverse;
        TransformPlacementInverse(s, d, inverse);
        ResampleBlit(AsResample(src), AsResample(b), 0, &inverse, 1, &d, 255, 0, 0, 1, nullptr, 0,
                     0.0, c.asResampled);
        EXPECT_EQ(a.Pixels(), b.Pixels()) << c.op << " " << FormatName(sf) << ">" << FormatName(df);
        EXPECT_TRUE(a.CanariesIntact());
      }
    }
  }
}

TEST(TransformResamplePath, GreyPairsKeepTheirDestination) {
  std::mt19937 rng(29);
  const Rect s = R(0, 0, 2, 2), d = R(0, 0, 3, 3);
  for (CompositeOp op : {201, 1, 204, 205, 200, 216, 210}) {
    for (uint32_t sf : kFormats) {
      for (uint32_t df : kFormats) {
        if (sf != kTransformFormatGrey && df != kTransformFormatGrey) continue;
        Port src(sf, R(0, 0, 4, 4)), dst(df, R(0, 0, 4, 4));
        src.FillRandom(rng);
        dst.FillRandom(rng);
        const auto before = dst.Pixels();
        TransformBlit(src.P(), dst.P(), &s, &d, 0, op);
        EXPECT_EQ(dst.Pixels(), before) << op;
      }
    }
  }
}

// The resampler reads its Normal as ARGB; a 'BGRA' side is staged, so every
// pair gives the ARGB pair's pixels in its own byte order.
TEST(TransformResamplePath, NormalAndOtherArgbRulesHonourBgraPorts) {
  std::mt19937 rng(31);
  const Rect s = R(0, 0, 6, 6), d = R(1, 1, 10, 10);
  for (CompositeOp op : {1, 6, 200, 3}) {
    Port srcA(kTransformFormatARGB, R(0, 0, 7, 7)), dstA(kTransformFormatARGB, R(0, 0, 11, 11));
    srcA.FillRandom(rng);
    dstA.FillRandom(rng);
    Port reference(kTransformFormatARGB, R(0, 0, 11, 11));
    reference.CopyFrom(dstA);
    TransformBlit(srcA.P(), reference.P(), &s, &d, 0, op);
    for (uint32_t sf : {kTransformFormatARGB, kTransformFormatBGRA}) {
      for (uint32_t df : {kTransformFormatARGB, kTransformFormatBGRA}) {
        Port src(sf, R(0, 0, 7, 7)), dst(df, R(0, 0, 11, 11));
        for (int v = 0; v < 7; ++v)
          for (int h = 0; h < 7; ++h) src.SetPx(h, v, srcA.Px(h, v));
        for (int v = 0; v < 11; ++v)
          for (int h = 0; h < 11; ++h) dst.SetPx(h, v, dstA.Px(h, v));
        TransformBlit(src.P(), dst.P(), &s, &d, 0, op);
        for (int v = 0; v < 11; ++v) {
          for (int h = 0; h < 11; ++h) {
            ASSERT_EQ(dst.Px(h, v), reference.Px(h, v))
                << op << " " << FormatName(sf) << ">" << FormatName(df) << " " << h << "," << v;
          }
        }
        EXPECT_TRUE(dst.CanariesIntact());
      }
    }
  }
}

TEST(TransformResamplePath, NormalThereWeighsByTheAlphaItself) {
  Port src(kTransformFormatARGB, R(0, 0, 2, 2)), dst(kTransformFormatARGB, R(0, 0, 3, 3));
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 2; ++h) src.SetPx(h, v, {128, 255, 0, 0});
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 3; ++h) dst.SetPx(h, v, {255, 0, 0, 255});
  const Rect s = R(0, 0, 2, 2), d = R(0, 0, 3, 3);
  TransformBlit(src.P(), dst.P(), &s, &d, 0, 1);
  EXPECT_EQ(dst.Px(1, 1), (Argb{255, 128, 0, 127}));
}

// At 1:1 with an opaque source the loops and the resample path agree wherever
// the instance's rule and the resampler's rule are the same for opaque pixels:
// Normal, the copy, alpha over, 200's weighted blend and the default operation
// for the codes the resampler draws as a copy.
TEST(TransformProperty, OneToOneOpaqueMatchesTheResampler) {
  const uint32_t seed = 20240607;
  std::mt19937 rng(seed);
  for (CompositeOp op :
       {1, 200, 201, 204, 0, -3, 202, 203, 209, 211, 212, 213, 214, 215, 224, 1000}) {
    for (uint32_t sf : {kTransformFormatARGB, kTransformFormatBGRA}) {
      for (uint32_t df : {kTransformFormatARGB, kTransformFormatBGRA}) {
        for (int trial = 0; trial < 3; ++trial) {
          const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 7);
          const int sx = int(rng() % 4), sy = int(rng() % 4), dx = int(rng() % 4),
                    dy = int(rng() % 4);
          Port src(sf, R(0, 0, 12, 14)), a(df, R(0, 0, 12, 14)), b(df, R(0, 0, 12, 14));
          src.FillRandom(rng);
          src.MakeOpaque();
          a.FillRandom(rng);
          b.CopyFrom(a);
          const Rect s = At(sx, sy, w, h), d = At(dx, dy, w, h);
          TransformBlit(src.P(), a.P(), &s, &d, 0, op);
          TransformResample(src.S(), b.S(), s, d, op);
          ASSERT_EQ(a.Pixels(), b.Pixels())
              << "seed " << seed << " op " << op << " " << FormatName(sf) << ">" << FormatName(df);
        }
      }
    }
  }
}

}  // namespace
