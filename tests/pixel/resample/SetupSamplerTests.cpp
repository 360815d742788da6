// The set-up's destination bounds, the samplers and the multi-matrix sample.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "pixel/resample/ResampleSamplers.h"
#include "tests/pixel/resample/ResampleTestSupport.h"

namespace {

using namespace resample;
using resample_test::Affine;
using resample_test::MakeRect;

struct BoundsCase {
  const char* name;
  Rect src;
  std::vector<Matrix3x3d> matrices;
  Rect expected;
};

class DestBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(DestBounds, MatchesWorkedValue) {
  const BoundsCase& c = GetParam();
  const Rect r = ResampleDestBounds(c.src, c.matrices.data(), uint32_t(c.matrices.size()));
  EXPECT_EQ(c.expected.top, r.top);
  EXPECT_EQ(c.expected.left, r.left);
  EXPECT_EQ(c.expected.bottom, r.bottom);
  EXPECT_EQ(c.expected.right, r.right);
}

const Rect kSrc = MakeRect(0, 0, 100, 200);

INSTANTIATE_TEST_SUITE_P(
    Cases, DestBounds,
    testing::Values(
        BoundsCase{"Identity", kSrc, {Affine(1, 0, 0, 0, 1, 0)}, kSrc},
        BoundsCase{
            "ShiftByTenAndAHalf", kSrc, {Affine(1, 0, 10.5, 0, 1, 0)}, MakeRect(0, -11, 100, 190)},
        BoundsCase{
            "TwofoldEnlargementInX", kSrc, {Affine(0.5, 0, 0, 0, 1, 0)}, MakeRect(0, 0, 100, 400)},
        // A zero in the first pivot place: the search swaps rows.
        BoundsCase{"Rotation90", kSrc, {Affine(0, -1, 0, 1, 0, 0)}, MakeRect(-200, 0, 0, 100)},
        BoundsCase{"UnionOfTwo",
                   kSrc,
                   {Affine(1, 0, 0, 0, 1, 0), Affine(1, 0, -50, 0, 1, 0)},
                   MakeRect(0, 0, 100, 250)},
        BoundsCase{"NoMatrices", kSrc, {}, MakeRect(0, 0, -1, -1)},
        BoundsCase{"TwentyfoldClampsTo16Bits",
                   MakeRect(0, -2000, 100, 2000),
                   {Affine(0.05, 0, 0, 0, 0.05, 0)},
                   MakeRect(0, -32768, 2000, 32767)},
        // Wholly right of the 16-bit plane: collapses to an edge with no area.
        BoundsCase{
            "FarOutside", kSrc, {Affine(1, 0, -100000, 0, 1, 0)}, MakeRect(0, 32767, 100, 32767)}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST(DestBoundsRefusal, UnusableMatricesThrowMinusTwo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Matrix3x3d zeroColumn = Affine(0, 1, 0, 0, 1, 0);
  zeroColumn[2].Set(0, 0, 1);
  Matrix3x3d nanThird = Affine(1, 0, 0, 0, 1, 0);
  nanThird[2].Set(0, 0, nan);
  const Matrix3x3d cases[] = {
      zeroColumn,
      Affine(nan, 0, 0, 0, 1, 0),
      Affine(1, 0, nan, 0, 1, 0),  // pivots fine, but positions would be NaN
      Affine(1, 0, 0, 0, 1, inf),
      nanThird,
      Affine(40000, 0, 0, 0, 1, 0),  // a step that no 32-bit 16.16 value holds
      Affine(1, 0, 0, 0, 1, 2e9),    // translation beyond 2^30 pixels
  };
  for (const Matrix3x3d& m : cases) {
    try {
      ResampleDestBounds(kSrc, &m, 1);
      ADD_FAILURE() << "no exception for m00=" << m[0][0] << " m02=" << m[0][2]
                    << " m12=" << m[1][2];
    } catch (const LException& e) {
      EXPECT_EQ(-2, e.GetErrorCode());
    }
  }
}

// A 3x2 source at port coordinates (10, 20) with distinct bytes per pixel.
class SamplerFixture : public testing::Test {
 protected:
  SamplerFixture() : mSrc(MakeRect(20, 10, 22, 13)) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const uint8_t v = uint8_t(10 * (y * 3 + x) + 10);
        mSrc.Set(10 + x, 20 + y,
                 resample_test::Word(uint8_t(255 - v), v, uint8_t(v + 1), uint8_t(v + 2)));
      }
  }
  LongRect Bounds() const { return LongRect{10 * 65536, 20 * 65536, 13 * 65536, 22 * 65536}; }
  const void* Base() { return mSrc.Get().mBaseAddr; }
  int32_t RowBytes() { return mSrc.Get().mRowBytes; }
  Pixel32<Argb32> Px(int x, int y) { return LoadPixel<Pixel32<Argb32>>(mSrc.At(x, y)); }

  resample_test::TestSurface mSrc;
};

using NN = SampleNearestNeighbor<Pixel32<Argb32>>;
using BL = SampleBilinear<Pixel32<Argb32>>;

bool SamePixel(const Pixel32<Argb32>& a, const Pixel32<Argb32>& b) {
  return std::memcmp(a.b, b.b, 4) == 0;
}

TEST_F(SamplerFixture, NearestRoundsHalvesDownAndTestsThePickedPixel) {
  const LongRect b = Bounds();
  const Pixel32<Argb32> zero{};
  const int32_t left = b.left, top = b.top, right = b.right;
  EXPECT_TRUE(SamePixel(Px(10, 20), NN::Sample({left + 0x8000, top}, b, Base(), RowBytes(), zero)));
  EXPECT_TRUE(SamePixel(Px(11, 20), NN::Sample({left + 0x8001, top}, b, Base(), RowBytes(), zero)));
  EXPECT_FALSE(NN::InBounds({right - 32767, top}, b));
  EXPECT_TRUE(NN::InBounds({right - 32768, top}, b));
  EXPECT_TRUE(SamePixel(Px(12, 20), NN::Sample({right - 32768, top}, b, Base(), RowBytes(), zero)));
  EXPECT_TRUE(NN::InBounds({left - 32767, top}, b));
  EXPECT_TRUE(SamePixel(Px(10, 20), NN::Sample({left - 32767, top}, b, Base(), RowBytes(), zero)));
  EXPECT_FALSE(NN::InBounds({left - 32768, top}, b));
  EXPECT_TRUE(SamePixel(Px(11, 21), NN::Sample({left + 65536, top + 65536 + 0x8001 - 65536}, b,
                                               Base(), RowBytes(), zero)));
}

TEST_F(SamplerFixture, BilinearWholePixelsAndIgnoredLowBits) {
  const LongRect b = Bounds();
  const Pixel32<Argb32> outside{{1, 2, 3, 4}};
  EXPECT_TRUE(SamePixel(
      Px(11, 21), BL::Sample({b.left + 65536, b.top + 65536}, b, Base(), RowBytes(), outside)));
  // Fraction bits 0 to 7 take no part: fx = fy = 0 reads the top-left pixel alone.
  EXPECT_TRUE(SamePixel(Px(12, 20), BL::Sample({b.left + 2 * 65536 + 255, b.top + 200}, b, Base(),
                                               RowBytes(), outside)));
  EXPECT_TRUE(BL::InBounds({b.left - 65534, b.top}, b));
  EXPECT_FALSE(BL::InBounds({b.left - 65535, b.top}, b));
  EXPECT_TRUE(BL::InBounds({b.right - 1, b.top}, b));
  EXPECT_FALSE(BL::InBounds({b.right, b.top}, b));
}

TEST_F(SamplerFixture, BilinearBlendsWithTheOutsidePixelAtEdges) {
  const LongRect b = Bounds();
  const Pixel32<Argb32> zero{};
  // Half a pixel left of the bounds: w00 = 127 goes to the outside pixel, w10 = 128 to column 0.
  const Pixel32<Argb32> left =
      BL::Sample({b.left - 0x8000, b.top + 65536}, b, Base(), RowBytes(), zero);
  const Pixel32<Argb32> p = Px(10, 21);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Div255(p.b[i] * 128), left.b[i]) << i;
  // Last column, half a pixel on: the right neighbour is the outside pixel.
  const Pixel32<Argb32> white{{255, 255, 255, 255}};
  const Pixel32<Argb32> last = BL::Sample({b.right - 0x8000, b.top}, b, Base(), RowBytes(), white);
  const Pixel32<Argb32> q = Px(12, 20);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Div255(q.b[i] * 127) + Div255(255 * 128), last.b[i]) << i;
  // fx = fy = 255: only the bottom-right neighbour counts, even just outside the top-left corner.
  const Pixel32<Argb32> corner =
      BL::Sample({b.left - 65536 + 0xFF00, b.top - 65536 + 0xFF00}, b, Base(), RowBytes(), white);
  EXPECT_TRUE(SamePixel(Px(10, 20), corner));
}

TEST(BilinearWeights, AlwaysBytesThatSumTo255) {
  for (uint32_t fx = 0; fx < 256; ++fx)
    for (uint32_t fy = 0; fy < 256; ++fy) {
      const BilinearWeights w = MakeBilinearWeights(fx, fy);
      ASSERT_LE(w.w00, 255u) << fx << "," << fy;
      ASSERT_LE(w.w10, 255u);
      ASSERT_LE(w.w01, 255u);
      ASSERT_EQ(255u, w.w00 + w.w10 + w.w01 + w.w11);
    }
}

// A 4x1 source at the origin: opaque pixels 30, 60, 90, 250 in every colour byte, column 1 of
// the second row transparent.
class MultiMatrixFixture : public testing::Test {
 protected:
  MultiMatrixFixture() : mSrc(MakeRect(0, 0, 2, 4)) {
    const uint8_t v[4] = {30, 60, 90, 250};
    for (int x = 0; x < 4; ++x) {
      mSrc.Set(x, 0, resample_test::Word(255, v[x], v[x], v[x]));
      mSrc.Set(x, 1, resample_test::Word(255, v[x], v[x], v[x]));
    }
    mSrc.Set(1, 1, resample_test::Word(0, 7, 7, 7));
  }
  Pixel32<Argb32> Sample(const std::vector<Matrix3x3d>& ms, int32_t mode, double quality,
                         double x = 0, double y = 0) {
    return SampleMultiMatrix<SampleNearestNeighbor<Pixel32<Argb32>>>(
        x, y, ms.data(), uint32_t(ms.size()), static_cast<const uint8_t*>(mSrc.Get().mBaseAddr),
        mSrc.Get().mRowBytes, LongRect{0, 0, 4 * 65536, 2 * 65536}, mOutside, mode, quality);
  }
  resample_test::TestSurface mSrc;
  Pixel32<Argb32> mOutside{{0, 11, 22, 33}};
};

Matrix3x3d Shift(double dx, double dy) { return Affine(1, 0, dx, 0, 1, dy); }

TEST_F(MultiMatrixFixture, NormalBlurAveragesByAlpha) {
  // Opaque 30 and the transparent pixel: alpha 255 / 2, colour that of the opaque sample.
  const Pixel32<Argb32> r = Sample({Shift(0, 1), Shift(1, 1)}, 0, 0.0);
  EXPECT_EQ(127, r.b[0]);
  EXPECT_EQ(30, r.b[1]);
  const Pixel32<Argb32> avg = Sample({Shift(0, 0), Shift(1, 0), Shift(2, 0)}, 0, 0.0);
  EXPECT_EQ(255, avg.b[0]);
  EXPECT_EQ(60, avg.b[1]);
  // Every sample transparent (here: outside, and the outside pixel has alpha 0).
  EXPECT_TRUE(SamePixel(mOutside, Sample({Shift(10, 0), Shift(-10, 0)}, 0, 0.0)));
  EXPECT_TRUE(SamePixel(mOutside, Sample({}, 0, 0.0)));
}

TEST_F(MultiMatrixFixture, ModesWithoutSamplesGiveTheOutsidePixel) {
  EXPECT_TRUE(SamePixel(mOutside, Sample({Shift(0, 0)}, 1, 1.0)));
  EXPECT_TRUE(SamePixel(mOutside, Sample({Shift(0, 0), Shift(1, 0)}, 2, 1.0)));
  EXPECT_TRUE(SamePixel(mOutside, Sample({Shift(0, 0), Shift(1, 0)}, -1, 1.0)));
}

TEST_F(MultiMatrixFixture, FlowBlurSamplesAlongThePath) {
  // Two identical matrices: span 0, one sample.
  const Pixel32<Argb32> one = Sample({Shift(2, 0), Shift(2, 0)}, 1, 1.0);
  EXPECT_EQ(90, one.b[1]);
  EXPECT_EQ(255, one.b[0]);
  EXPECT_TRUE(SamePixel(mOutside, Sample({Shift(1, 1), Shift(1, 1)}, 1, 1.0)));
  // Quality 0: one sample per segment at its start; the last matrix is never sampled.
  const Pixel32<Argb32> starts = Sample({Shift(0, 0), Shift(1, 0), Shift(3, 0)}, 1, 0.0);
  EXPECT_EQ(45, starts.b[1]);  // (30 + 60) / 2, not 250
  // 2.5 pixels at quality 1: span rounds up to 3, samples at 0, 1/3 and 2/3 of the way, which
  // nearest neighbour reads as columns 0, 1 and 2; column 3 at the end is not taken.
  const Pixel32<Argb32> path = Sample({Shift(0, 0), Shift(2.5, 0)}, 1, 1.0);
  EXPECT_EQ(60, path.b[1]);
  EXPECT_EQ(255, path.b[0]);
  // A NaN quality counts as 0; an enormous one stays bounded.
  EXPECT_EQ(30,
            Sample({Shift(0, 0), Shift(2.5, 0)}, 1, std::numeric_limits<double>::quiet_NaN()).b[1]);
  EXPECT_EQ(255, Sample({Shift(0, 0), Shift(2.5, 0)}, 1, 1e300).b[0]);
}

}  // namespace
