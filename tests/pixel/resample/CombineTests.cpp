// Worked values of every combine step, driven through ResampleBlit on one-pixel surfaces so that
// the dispatch is exercised too. Pixels are (byte 0, byte 1, byte 2, byte 3): alpha first.

#include <gtest/gtest.h>

#include <cstdio>

#include "pixel/resample/ResampleRules.h"
#include "tests/pixel/resample/ResampleTestSupport.h"

namespace {

using namespace resample_test;

// Colour bytes may exceed the alpha, as in {128, 200, 100, 50}, and pixels of alpha 0 still carry
// colours, so the tables show whether a step ignores or uses them.
struct P4 {
  uint8_t b0, b1, b2, b3;
};

// One row reads: operation, sample, destination before the blit, opacity from 0 to 255,
// destination after it. All four bytes of the result are compared, alpha included.
struct CombineCase {
  int32_t op;
  P4 s;
  P4 d;
  uint32_t opacity;
  P4 expected;
};

// The bytes promote to int when passed, which is what %d needs. Even with every number at its
// longest the text stays well under 160 characters, so nothing is cut off.
std::string Describe(const CombineCase& c) {
  char text[160];
  std::snprintf(text, sizeof text, "op %d S(%d,%d,%d,%d) D(%d,%d,%d,%d) o %u", c.op, c.s.b0, c.s.b1,
                c.s.b2, c.s.b3, c.d.b0, c.d.b1, c.d.b2, c.d.b3, c.opacity);
  return text;
}

// The reference switch outlives a single blit, so it is put back after each case, also when an
// expectation failed. Otherwise later tests would run on the reference path.
class Combine : public testing::TestWithParam<CombineCase> {
 protected:
  void TearDown() override { SetResampleReferenceOnly(false); }
};

// One source pixel sampled at a whole position: both samplers hand over exactly S.
TEST_P(Combine, WorkedValue) {
  // Each case runs four times, fast and reference code with nearest and bilinear sampling, and all
  // four must give the same pixel. There is no tolerance between the paths.
  const CombineCase& c = GetParam();
  for (int reference = 0; reference < 2; ++reference) {
    SetResampleReferenceOnly(reference != 0);
    for (int32_t sampler = 0; sampler < 2; ++sampler) {
      // The blit overwrites the destination, so both surfaces are built anew for each run. Reusing
      // them would combine the sample with an earlier result.
      TestSurface src(MakeRect(0, 0, 1, 1));
      TestSurface dst(MakeRect(0, 0, 1, 1));
      src.Set(0, 0, Word(c.s.b0, c.s.b1, c.s.b2, c.s.b3));
      dst.Set(0, 0, Word(c.d.b0, c.d.b1, c.d.b2, c.d.b3));
      Blit(src, dst, c.op, Identity(), sampler, c.opacity);
      const uint8_t* r = dst.At(0, 0);
      EXPECT_EQ(Word(c.expected.b0, c.expected.b1, c.expected.b2, c.expected.b3), dst.Get(0, 0))
          << Describe(c) << (sampler ? " bilinear" : " nearest")
          << (reference ? " reference" : " fast") << " gave (" << int(r[0]) << "," << int(r[1])
          << "," << int(r[2]) << "," << int(r[3]) << ")";
      // Checked after every blit, so a step that gives the right pixel but writes beyond it still
      // fails.
      EXPECT_TRUE(dst.CanariesIntact());
    }
  }
}

// The sample's alpha is the weight and also becomes the result's alpha: 200 over 100 at alpha 128
// gives (200 * 128 + 100 * 127) / 255 = 150, with alpha 128. At sample alpha 0 the destination is
// left whole, its alpha 77 included. Opacity plays no part: the second row has opacity 0 and still
// yields the sample.
INSTANTIATE_TEST_SUITE_P(
    SampleAlphaBlend204, Combine,
    testing::Values(
        CombineCase{204, {0, 200, 100, 50}, {77, 1, 2, 3}, 255, {77, 1, 2, 3}},
        CombineCase{204, {255, 200, 100, 50}, {77, 1, 2, 3}, 0, {255, 200, 100, 50}},
        CombineCase{204, {128, 255, 255, 255}, {0, 0, 0, 0}, 255, {128, 128, 128, 128}},
        CombineCase{204, {128, 0, 0, 0}, {255, 255, 255, 255}, 255, {128, 127, 127, 127}},
        CombineCase{204, {1, 255, 255, 255}, {9, 255, 255, 255}, 255, {1, 255, 255, 255}},
        CombineCase{204, {254, 0, 0, 0}, {9, 255, 255, 255}, 255, {254, 1, 1, 1}},
        CombineCase{204, {128, 200, 200, 200}, {50, 100, 100, 100}, 255, {128, 150, 150, 150}}));

// These four operations change the destination's alpha and leave its colour alone. 25 multiplies
// it by the sample's weight and 27 by the rest; 26 and 28 do the same with the weight scaled by
// lightness, the mean of the largest and smallest colour byte. For {128, 200, 100, 50} lightness
// is 125, and 125 * 128 / 255 gives 62, so 26 leaves 62 of 255 and 28 leaves 193. Opacity 0 is a
// weight of 0: 25 and 26 clear the alpha, 27 and 28 keep it.
INSTANTIATE_TEST_SUITE_P(
    StencilSilhouette, Combine,
    testing::Values(CombineCase{25, {255, 1, 2, 3}, {200, 10, 20, 30}, 0, {0, 10, 20, 30}},
                    CombineCase{26, {255, 1, 2, 3}, {200, 10, 20, 30}, 0, {0, 10, 20, 30}},
                    CombineCase{27, {255, 1, 2, 3}, {200, 10, 20, 30}, 0, {200, 10, 20, 30}},
                    CombineCase{28, {255, 1, 2, 3}, {200, 10, 20, 30}, 0, {200, 10, 20, 30}},
                    CombineCase{
                        26, {255, 255, 255, 255}, {200, 10, 20, 30}, 255, {200, 10, 20, 30}},
                    CombineCase{28, {255, 255, 255, 255}, {200, 10, 20, 30}, 255, {0, 10, 20, 30}},
                    CombineCase{26, {255, 0, 0, 0}, {200, 10, 20, 30}, 255, {0, 10, 20, 30}},
                    CombineCase{28, {255, 0, 0, 0}, {200, 10, 20, 30}, 255, {200, 10, 20, 30}},
                    CombineCase{26, {255, 255, 0, 0}, {255, 10, 20, 30}, 255, {127, 10, 20, 30}},
                    CombineCase{28, {255, 255, 0, 0}, {255, 10, 20, 30}, 255, {128, 10, 20, 30}},
                    CombineCase{26, {128, 200, 100, 50}, {255, 10, 20, 30}, 255, {62, 10, 20, 30}},
                    CombineCase{28, {128, 200, 100, 50}, {255, 10, 20, 30}, 255, {193, 10, 20, 30}},
                    CombineCase{25, {0, 200, 100, 50}, {200, 10, 20, 30}, 255, {0, 10, 20, 30}},
                    CombineCase{26, {0, 200, 100, 50}, {200, 10, 20, 30}, 255, {0, 10, 20, 30}},
                    CombineCase{27, {0, 200, 100, 50}, {200, 10, 20, 30}, 255, {200, 10, 20, 30}},
                    CombineCase{28, {0, 200, 100, 50}, {200, 10, 20, 30}, 255, {200, 10, 20, 30}},
                    CombineCase{27, {128, 200, 100, 50}, {0, 10, 20, 30}, 255, {0, 10, 20, 30}},
                    CombineCase{25, {255, 200, 100, 50}, {200, 10, 20, 30}, 255, {200, 10, 20, 30}},
                    CombineCase{27, {255, 200, 100, 50}, {200, 10, 20, 30}, 255, {0, 10, 20, 30}}));

// The weighted sample colour is added to the destination and held at 255: 200 at alpha 128 adds
// 100, so 100 becomes 200. Opacity scales the colour but not the alpha: at opacity 100, alpha 200
// still adds in full to 50 and gives 250, while colour 100 adds only 31. Opacity 0 leaves the
// pixel untouched. A fully opaque sample at full opacity replaces instead of adding, so alpha 254
// gives 110 where 255 gives 10. Under destination alpha 0 the old colour does not count.
INSTANTIATE_TEST_SUITE_P(
    AlphaAdd30, Combine,
    testing::Values(
        CombineCase{30, {200, 100, 100, 100}, {50, 1, 2, 3}, 0, {50, 1, 2, 3}},
        CombineCase{30, {255, 10, 20, 30}, {255, 100, 200, 250}, 255, {255, 10, 20, 30}},
        CombineCase{30, {254, 10, 20, 30}, {255, 100, 200, 250}, 255, {255, 110, 220, 255}},
        CombineCase{30, {128, 200, 100, 50}, {255, 100, 200, 250}, 255, {255, 200, 250, 255}},
        CombineCase{30, {128, 200, 100, 50}, {0, 100, 200, 250}, 255, {128, 100, 50, 25}},
        CombineCase{30, {200, 100, 100, 100}, {50, 0, 0, 0}, 100, {250, 31, 31, 31}},
        CombineCase{30, {0, 100, 100, 100}, {50, 1, 2, 3}, 255, {50, 1, 2, 3}}));

// For 1, weight 128 over alpha 128 gives alpha 128 + 64 = 192; colour 200 weighs in as 100 and
// comes back as 100 * 255 / 192 = 133. Alpha 128 at full opacity and alpha 255 at opacity 128
// agree, as the product is what counts. 3 blends the same way after scaling the weight by the
// destination's missing alpha: 127 over 128 gives 191, and an opaque destination stays unchanged.
// 200 takes opacity alone as weight, so a sample of alpha 0 still contributes.
INSTANTIATE_TEST_SUITE_P(
    NormalBehindWeighted, Combine,
    testing::Values(CombineCase{1, {200, 10, 20, 30}, {40, 99, 99, 99}, 0, {40, 99, 99, 99}},
                    CombineCase{1, {0, 10, 20, 30}, {40, 99, 99, 99}, 255, {40, 99, 99, 99}},
                    CombineCase{1, {255, 10, 20, 30}, {40, 99, 99, 99}, 255, {255, 10, 20, 30}},
                    CombineCase{1, {200, 10, 20, 30}, {0, 99, 99, 99}, 255, {200, 10, 20, 30}},
                    CombineCase{1, {128, 200, 100, 50}, {255, 0, 0, 0}, 255, {255, 100, 50, 25}},
                    CombineCase{1, {128, 200, 100, 50}, {128, 0, 0, 255}, 255, {192, 133, 66, 118}},
                    CombineCase{1, {255, 200, 100, 50}, {128, 0, 0, 255}, 128, {192, 133, 66, 118}},
                    CombineCase{3, {255, 200, 100, 50}, {128, 0, 0, 255}, 255, {191, 134, 67, 119}},
                    CombineCase{3, {255, 200, 100, 50}, {255, 1, 2, 3}, 255, {255, 1, 2, 3}},
                    CombineCase{3, {255, 200, 100, 50}, {0, 1, 2, 3}, 128, {128, 200, 100, 50}},
                    CombineCase{3, {0, 200, 100, 50}, {40, 1, 2, 3}, 255, {40, 1, 2, 3}},
                    CombineCase{200, {0, 200, 100, 50}, {255, 0, 0, 255}, 128, {255, 100, 50, 152}},
                    CombineCase{200, {0, 200, 100, 50}, {0, 0, 0, 255}, 128, {128, 200, 100, 50}},
                    CombineCase{200, {0, 0, 0, 0}, {255, 200, 100, 50}, 128, {255, 100, 50, 25}},
                    CombineCase{200, {0, 0, 0, 0}, {255, 200, 100, 50}, 255, {255, 0, 0, 0}},
                    CombineCase{200, {9, 9, 9, 9}, {255, 200, 100, 50}, 0, {255, 200, 100, 50}}));

// 5 adds colours weighted by their own alphas: 200 at alpha 128 brings 100 to 200. Opacity enters
// only through the resulting alpha, so over an opaque destination 0 and 255 agree, and over a
// clear one opacity 0 gives alpha 0 with colours at 255. 31 adds the sample's colour unscaled by
// its alpha but capped at it: 100 at alpha 64 counts as 64, plus 10 * 191 / 255 = 7, giving 71.
INSTANTIATE_TEST_SUITE_P(
    AddLuminescent, Combine,
    testing::Values(
        CombineCase{5, {128, 200, 100, 50}, {255, 100, 100, 100}, 255, {255, 200, 150, 125}},
        CombineCase{5, {128, 200, 100, 50}, {255, 100, 100, 100}, 0, {255, 200, 150, 125}},
        CombineCase{5, {128, 200, 100, 50}, {128, 100, 100, 100}, 255, {192, 200, 133, 100}},
        CombineCase{5, {255, 10, 20, 30}, {255, 250, 100, 0}, 255, {255, 255, 120, 30}},
        CombineCase{5, {255, 10, 20, 30}, {0, 250, 100, 0}, 255, {255, 10, 20, 30}},
        CombineCase{5, {0, 0, 0, 0}, {255, 250, 100, 7}, 255, {255, 250, 100, 7}},
        CombineCase{5, {0, 0, 0, 0}, {0, 250, 100, 7}, 255, {0, 0, 0, 0}},
        CombineCase{5, {0, 0, 0, 0}, {128, 101, 255, 0}, 255, {128, 102, 255, 0}},
        CombineCase{5, {128, 200, 100, 50}, {0, 100, 100, 100}, 0, {0, 255, 255, 255}},
        CombineCase{31, {128, 100, 50, 200}, {255, 0, 0, 0}, 255, {255, 100, 50, 128}},
        CombineCase{31, {128, 100, 50, 200}, {0, 0, 0, 0}, 255, {128, 200, 100, 255}},
        CombineCase{31, {64, 100, 50, 20}, {255, 10, 10, 10}, 255, {255, 71, 57, 27}},
        CombineCase{31, {255, 10, 20, 30}, {128, 250, 100, 0}, 128, {192, 96, 60, 40}},
        CombineCase{31, {255, 10, 20, 30}, {128, 250, 100, 0}, 255, {255, 10, 20, 30}},
        CombineCase{31, {255, 10, 20, 30}, {128, 250, 100, 0}, 0, {128, 250, 100, 0}},
        CombineCase{31, {0, 10, 20, 30}, {128, 250, 100, 0}, 255, {128, 250, 100, 0}}));

// 30 with 100 multiplies to 30 * 100 / 255 = 12, and screens to 30 + 100 - 12 = 118. Opacity then
// mixes with the destination: 128 takes 100 to 56 on the way to 12. Where the destination is
// partly clear, the plain sample fills the missing share: at alpha 128, 12 and 30 mix to 21. At
// destination alpha 0 the sample passes unblended. White for 6 and black for 7 are neutral, so the
// last two rows keep the destination at a partial opacity.
INSTANTIATE_TEST_SUITE_P(
    MultiplyScreen, Combine,
    testing::Values(
        CombineCase{6, {128, 30, 128, 255}, {0, 100, 200, 50}, 255, {128, 30, 128, 255}},
        CombineCase{7, {128, 30, 128, 255}, {0, 100, 200, 50}, 255, {128, 30, 128, 255}},
        CombineCase{6, {255, 30, 128, 255}, {255, 100, 200, 50}, 0, {255, 100, 200, 50}},
        CombineCase{7, {0, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 100, 200, 50}},
        CombineCase{6, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 12, 100, 50}},
        CombineCase{7, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 118, 228, 255}},
        CombineCase{6, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 56, 150, 50}},
        CombineCase{7, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 109, 214, 153}},
        CombineCase{6, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 21, 114, 152}},
        CombineCase{7, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 74, 178, 255}},
        CombineCase{6, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 48, 142, 117}},
        CombineCase{7, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 82, 185, 186}},
        CombineCase{6, {255, 255, 255, 255}, {255, 100, 200, 50}, 77, {255, 100, 200, 50}},
        CombineCase{7, {255, 0, 0, 0}, {255, 100, 200, 50}, 77, {255, 100, 200, 50}}));

// 8 picks its branch by the destination: 100 is in the dark half and gives 2 * 100 * 30 / 255 =
// 24, while 200 takes the inverted form. 17 subtracts colours after weighting each by its alpha:
// 30 against 100 at alpha 128 is 30 against 50, giving 20. Opacity does not fade the difference
// over an opaque destination, where 0, 128 and 255 follow one rule; over a partly clear one it
// alters the resulting alpha, and the colours through the division by it.
INSTANTIATE_TEST_SUITE_P(
    OverlayDifference, Combine,
    testing::Values(
        CombineCase{8, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 24, 200, 100}},
        CombineCase{8, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 62, 200, 75}},
        CombineCase{8, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 27, 164, 177}},
        CombineCase{8, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 52, 176, 134}},
        CombineCase{8, {128, 30, 128, 255}, {0, 100, 200, 50}, 255, {128, 30, 128, 255}},
        CombineCase{17, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 70, 72, 205}},
        CombineCase{17, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 70, 72, 205}},
        CombineCase{17, {255, 100, 100, 100}, {255, 200, 100, 50}, 255, {255, 100, 0, 50}},
        CombineCase{17, {255, 100, 100, 100}, {255, 200, 100, 50}, 0, {255, 100, 0, 50}},
        CombineCase{17, {255, 255, 255, 255}, {255, 255, 255, 255}, 255, {255, 0, 0, 0}},
        CombineCase{17, {255, 9, 99, 199}, {255, 0, 0, 0}, 255, {255, 9, 99, 199}},
        CombineCase{17, {128, 200, 100, 50}, {255, 200, 100, 50}, 255, {255, 100, 50, 25}},
        CombineCase{17, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 20, 28, 230}},
        CombineCase{17, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 46, 48, 137}},
        CombineCase{17, {128, 30, 128, 255}, {128, 100, 200, 50}, 128, {160, 56, 57, 164}},
        CombineCase{17, {255, 100, 100, 100}, {128, 200, 100, 50}, 0, {128, 0, 100, 150}},
        CombineCase{17, {255, 100, 100, 100}, {0, 1, 2, 3}, 255, {255, 100, 100, 100}},
        CombineCase{17, {255, 100, 100, 100}, {0, 1, 2, 3}, 128, {128, 200, 200, 200}},
        CombineCase{17, {255, 100, 100, 100}, {0, 1, 2, 3}, 0, {0, 255, 255, 255}},
        CombineCase{17, {128, 30, 128, 255}, {0, 100, 200, 50}, 255, {128, 30, 128, 255}},
        CombineCase{17, {0, 0, 0, 0}, {255, 100, 200, 50}, 255, {255, 100, 200, 50}},
        CombineCase{17, {0, 0, 0, 0}, {0, 100, 200, 50}, 255, {0, 0, 0, 0}},
        CombineCase{17, {0, 0, 0, 0}, {128, 101, 100, 50}, 255, {128, 102, 100, 50}}));

// 10 is the overlay rule with the branch chosen by the sample: 30 gives 2 * 30 * 100 / 255 = 24. 9
// is gentler and gives 53 for the same pair. 15 and 16 take the smaller and larger byte of each
// channel separately, so one result can mix both pixels: {30, 128, 50} holds two sample bytes and
// one destination byte. Opacity and partial alpha then act as for multiply: 15 at opacity 128
// stops at 65 between 100 and 30.
INSTANTIATE_TEST_SUITE_P(
    LightDarkenLighten, Combine,
    testing::Values(
        CombineCase{9, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 53, 201, 90}},
        CombineCase{10, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 24, 200, 255}},
        CombineCase{9, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 77, 201, 70}},
        CombineCase{10, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 62, 200, 153}},
        CombineCase{9, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 42, 165, 172}},
        CombineCase{10, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 27, 164, 255}},
        CombineCase{9, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 61, 177, 130}},
        CombineCase{10, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 52, 176, 186}},
        CombineCase{9, {128, 30, 128, 255}, {0, 100, 200, 50}, 255, {128, 30, 128, 255}},
        CombineCase{15, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 30, 128, 50}},
        CombineCase{16, {255, 30, 128, 255}, {255, 100, 200, 50}, 255, {255, 100, 200, 255}},
        CombineCase{15, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 65, 164, 50}},
        CombineCase{16, {255, 30, 128, 255}, {255, 100, 200, 50}, 128, {255, 100, 200, 153}},
        CombineCase{15, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 30, 128, 152}},
        CombineCase{16, {255, 30, 128, 255}, {128, 100, 200, 50}, 255, {255, 65, 164, 255}},
        CombineCase{15, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 53, 152, 117}},
        CombineCase{16, {128, 30, 128, 255}, {128, 100, 200, 50}, 255, {192, 77, 176, 186}},
        CombineCase{15, {255, 100, 200, 50}, {255, 100, 200, 50}, 90, {255, 100, 200, 50}}));

// 20 takes the hue from the sample, 21 the saturation; the rest comes from the destination. A grey
// sample has no hue, and 20 then gives the hue whose first colour byte leads: {10, 120, 60}
// becomes {120, 9, 9}. 21 with a grey sample removes the colour, leaving (120 + 10) / 2 = 65. The
// conversion can lose one, hence 9 for 10. A grey destination stays grey under 20, and black and
// white stay as they are. Sample alpha 128 and opacity 128 must give the same result.
INSTANTIATE_TEST_SUITE_P(
    HueSaturation, Combine,
    testing::Values(
        CombineCase{20, {255, 100, 100, 100}, {255, 10, 120, 60}, 255, {255, 120, 9, 9}},
        CombineCase{20, {255, 255, 255, 255}, {255, 10, 120, 60}, 255, {255, 120, 9, 9}},
        CombineCase{20, {255, 0, 0, 0}, {255, 10, 120, 60}, 255, {255, 120, 9, 9}},
        CombineCase{21, {255, 100, 100, 100}, {255, 10, 120, 60}, 255, {255, 65, 65, 65}},
        CombineCase{20, {255, 255, 0, 0}, {255, 128, 128, 128}, 255, {255, 128, 128, 128}},
        CombineCase{21, {255, 255, 0, 0}, {255, 128, 128, 128}, 255, {255, 255, 1, 1}},
        CombineCase{20, {255, 255, 0, 0}, {255, 0, 0, 0}, 255, {255, 0, 0, 0}},
        CombineCase{21, {255, 255, 0, 0}, {255, 255, 255, 255}, 255, {255, 255, 255, 255}},
        CombineCase{20, {255, 0, 0, 255}, {255, 255, 0, 0}, 255, {255, 0, 0, 255}},
        CombineCase{21, {255, 0, 0, 255}, {255, 255, 0, 0}, 255, {255, 255, 0, 0}},
        CombineCase{20, {255, 0, 255, 0}, {255, 200, 50, 50}, 255, {255, 49, 200, 49}},
        CombineCase{21, {255, 0, 255, 0}, {255, 200, 50, 50}, 255, {255, 250, 0, 0}},
        CombineCase{20, {255, 200, 30, 40}, {255, 10, 120, 60}, 255, {255, 120, 9, 16}},
        CombineCase{21, {255, 200, 30, 40}, {255, 10, 120, 60}, 255, {255, 16, 113, 60}},
        CombineCase{20, {255, 10, 120, 60}, {255, 10, 120, 60}, 255, {255, 9, 120, 60}},
        CombineCase{21, {255, 10, 120, 60}, {255, 10, 120, 60}, 255, {255, 9, 120, 60}},
        CombineCase{20, {255, 60, 120, 10}, {255, 10, 120, 60}, 255, {255, 60, 120, 9}},
        CombineCase{21, {255, 60, 120, 10}, {255, 10, 120, 60}, 255, {255, 9, 120, 60}},
        CombineCase{20, {255, 255, 0, 0}, {0, 128, 128, 128}, 255, {255, 255, 0, 0}},
        CombineCase{21, {255, 255, 0, 0}, {0, 128, 128, 128}, 255, {255, 255, 0, 0}},
        CombineCase{20, {255, 0, 255, 0}, {1, 200, 50, 50}, 255, {255, 0, 255, 0}},
        CombineCase{21, {255, 0, 255, 0}, {1, 200, 50, 50}, 255, {255, 1, 254, 0}},
        CombineCase{20, {128, 0, 255, 0}, {255, 200, 50, 50}, 255, {255, 125, 125, 50}},
        CombineCase{21, {128, 0, 255, 0}, {255, 200, 50, 50}, 255, {255, 225, 25, 25}},
        CombineCase{20, {255, 0, 255, 0}, {255, 200, 50, 50}, 128, {255, 125, 125, 50}},
        CombineCase{21, {255, 0, 255, 0}, {255, 200, 50, 50}, 128, {255, 225, 25, 25}},
        CombineCase{20, {128, 0, 255, 0}, {128, 200, 50, 50}, 255, {192, 84, 168, 33}},
        CombineCase{21, {128, 0, 255, 0}, {128, 200, 50, 50}, 255, {192, 150, 101, 16}},
        CombineCase{20, {255, 0, 255, 0}, {200, 200, 50, 50}, 255, {255, 38, 212, 38}},
        CombineCase{21, {255, 0, 255, 0}, {200, 200, 50, 50}, 255, {255, 196, 55, 0}},
        CombineCase{20, {255, 0, 255, 0}, {255, 200, 50, 50}, 100, {255, 141, 108, 49}},
        CombineCase{21, {255, 0, 255, 0}, {255, 200, 50, 50}, 100, {255, 220, 30, 30}},
        CombineCase{20, {0, 0, 255, 0}, {255, 200, 50, 50}, 255, {255, 200, 50, 50}},
        CombineCase{21, {255, 0, 255, 0}, {255, 200, 50, 50}, 0, {255, 200, 50, 50}}));

// 22 keeps the destination's lightness and takes hue and saturation from the sample; 23 does the
// reverse, so swapping the two pixels gives closely related rows. Lightness is the middle of the
// largest and smallest byte: a grey sample over {10, 120, 240} gives 125, and yellow over grey 100
// gives {200, 200, 0}. Rounding differs between the two: {10, 120, 60} over itself gives 9 under
// 22 but 10 under 23, so neither can stand in for the other. {0, 3, 9} loses one under both.
INSTANTIATE_TEST_SUITE_P(
    ColorLuminance, Combine,
    testing::Values(
        CombineCase{22, {255, 255, 0, 0}, {255, 128, 128, 128}, 255, {255, 255, 1, 1}},
        CombineCase{22, {255, 200, 200, 200}, {255, 10, 120, 240}, 255, {255, 125, 125, 125}},
        CombineCase{22, {255, 0, 0, 255}, {255, 0, 0, 0}, 255, {255, 0, 0, 0}},
        CombineCase{22, {255, 0, 0, 255}, {255, 255, 255, 255}, 255, {255, 255, 255, 255}},
        CombineCase{22, {255, 255, 0, 0}, {255, 0, 128, 0}, 255, {255, 128, 0, 0}},
        CombineCase{22, {255, 0, 128, 255}, {255, 200, 50, 50}, 255, {255, 0, 125, 250}},
        CombineCase{23, {255, 255, 255, 255}, {255, 10, 120, 60}, 255, {255, 255, 255, 255}},
        CombineCase{23, {255, 0, 0, 0}, {255, 10, 120, 60}, 255, {255, 0, 0, 0}},
        CombineCase{23, {255, 128, 128, 128}, {255, 255, 0, 0}, 255, {255, 255, 1, 1}},
        CombineCase{23, {255, 64, 64, 64}, {255, 0, 0, 255}, 255, {255, 0, 0, 128}},
        CombineCase{23, {255, 0, 128, 255}, {255, 200, 50, 50}, 255, {255, 204, 51, 50}},
        CombineCase{23, {255, 255, 255, 0}, {255, 100, 100, 100}, 255, {255, 127, 127, 127}},
        CombineCase{22, {255, 255, 255, 0}, {255, 100, 100, 100}, 255, {255, 200, 200, 0}},
        CombineCase{22, {255, 10, 120, 60}, {255, 10, 120, 60}, 255, {255, 9, 120, 60}},
        CombineCase{23, {255, 10, 120, 60}, {255, 10, 120, 60}, 255, {255, 10, 120, 60}},
        CombineCase{22, {255, 128, 64, 32}, {255, 128, 64, 32}, 255, {255, 128, 64, 31}},
        CombineCase{23, {255, 128, 64, 32}, {255, 128, 64, 32}, 255, {255, 128, 64, 32}},
        CombineCase{22, {255, 0, 3, 9}, {255, 0, 3, 9}, 255, {255, 0, 2, 9}},
        CombineCase{23, {255, 0, 3, 9}, {255, 0, 3, 9}, 255, {255, 0, 2, 9}},
        CombineCase{22, {255, 255, 0, 0}, {0, 128, 128, 128}, 255, {255, 255, 0, 0}},
        CombineCase{22, {128, 255, 0, 0}, {255, 128, 128, 128}, 255, {255, 192, 65, 65}},
        CombineCase{22, {255, 255, 0, 0}, {255, 128, 128, 128}, 128, {255, 192, 65, 65}},
        CombineCase{22, {128, 255, 0, 0}, {128, 128, 128, 128}, 255, {192, 213, 44, 44}},
        CombineCase{23, {128, 128, 128, 128}, {128, 255, 0, 0}, 255, {192, 213, 44, 44}},
        CombineCase{22, {255, 0, 128, 255}, {200, 200, 50, 50}, 255, {255, 0, 126, 251}},
        CombineCase{23, {255, 0, 128, 255}, {200, 200, 50, 50}, 255, {255, 160, 68, 94}},
        CombineCase{22, {255, 0, 128, 255}, {255, 200, 50, 50}, 100, {255, 122, 79, 128}},
        CombineCase{23, {255, 0, 128, 255}, {255, 200, 50, 50}, 100, {255, 202, 50, 50}},
        CombineCase{23, {0, 0, 128, 255}, {255, 200, 50, 50}, 255, {255, 200, 50, 50}}));

// An opaque pixel combined with itself is the round trip through the conversion at the mode's
// precision.
struct RoundTrip {
  // Used as sample and destination alike, so whichever pixel a mode takes a component from, the
  // ideal result is the same colour and any difference is conversion loss.
  P4 colour;
  P4 hue, saturation, color, luminance;
};

// The Over step's division by a multiply: every byte against every alpha, 0 and 255 included.
TEST(UnpremultiplyByReciprocal, EqualsTheDivisionForEveryPair) {
  // All 65536 pairs are counted, but just the first five mismatches are printed. The increment
  // sits behind &&, so it runs for a mismatch only. Pairs with p above r are included, which a
  // premultiplied pixel would not hold.
  int failures = 0;
  for (uint32_t r = 0; r <= 255; ++r)
    for (uint32_t p = 0; p <= 255; ++p)
      if (pixel::UnpremultiplyByReciprocal(p, r) != pixel::Unpremultiply(p, r) && ++failures <= 5)
        ADD_FAILURE() << "p " << p << " r " << r;
  EXPECT_EQ(failures, 0);
}

TEST(HlsRoundTrip, AtEachModesPrecision) {
  // In these four colours the first three modes may come back one lower in a channel, while the
  // last is exact. The expected values fix that loss exactly, so a more precise conversion would
  // fail here too.
  const RoundTrip cases[] = {
      {{255, 10, 120, 60},
       {255, 9, 120, 60},
       {255, 9, 120, 60},
       {255, 9, 120, 60},
       {255, 10, 120, 60}},
      {{255, 200, 30, 40},
       {255, 200, 29, 39},
       {255, 200, 29, 40},
       {255, 200, 29, 40},
       {255, 200, 30, 40}},
      {{255, 128, 64, 32},
       {255, 128, 64, 31},
       {255, 128, 64, 31},
       {255, 128, 64, 31},
       {255, 128, 64, 32}},
      {{255, 17, 200, 199},
       {255, 16, 200, 199},
       {255, 16, 200, 199},
       {255, 16, 200, 199},
       {255, 17, 200, 199}},
  };
  for (const RoundTrip& c : cases) {
    // The order must match that of the expected array below, since both are read with the same
    // index.
    const int32_t ops[4] = {20, 21, 22, 23};
    const P4 expected[4] = {c.hue, c.saturation, c.color, c.luminance};
    for (int i = 0; i < 4; ++i) {
      TestSurface src(MakeRect(0, 0, 1, 1)), dst(MakeRect(0, 0, 1, 1));
      src.Set(0, 0, Word(c.colour.b0, c.colour.b1, c.colour.b2, c.colour.b3));
      dst.Set(0, 0, Word(c.colour.b0, c.colour.b1, c.colour.b2, c.colour.b3));
      Blit(src, dst, ops[i], Identity());
      EXPECT_EQ(Word(expected[i].b0, expected[i].b1, expected[i].b2, expected[i].b3), dst.Get(0, 0))
          << "op " << ops[i] << " colour " << int(c.colour.b1) << "," << int(c.colour.b2) << ","
          << int(c.colour.b3);
    }
  }
}

// Here no loss is allowed in any of the four modes: all 256 greys, and the six colours whose bytes
// are just 0 and 255, must return unchanged.
TEST(HlsRoundTrip, GreysPrimariesAndSecondariesComeBack) {
  std::vector<P4> colours;
  for (int g = 0; g < 256; ++g) colours.push_back(P4{255, uint8_t(g), uint8_t(g), uint8_t(g)});
  for (P4 c : {P4{255, 255, 0, 0}, P4{255, 0, 255, 0}, P4{255, 0, 0, 255}, P4{255, 255, 255, 0},
               P4{255, 0, 255, 255}, P4{255, 255, 0, 255}})
    colours.push_back(c);
  for (const P4& c : colours) {
    for (int32_t op : {20, 21, 22, 23}) {
      TestSurface src(MakeRect(0, 0, 1, 1)), dst(MakeRect(0, 0, 1, 1));
      src.Set(0, 0, Word(c.b0, c.b1, c.b2, c.b3));
      dst.Set(0, 0, Word(c.b0, c.b1, c.b2, c.b3));
      Blit(src, dst, op, Identity());
      EXPECT_EQ(Word(c.b0, c.b1, c.b2, c.b3), dst.Get(0, 0))
          << "op " << op << " " << int(c.b1) << "," << int(c.b2) << "," << int(c.b3);
    }
  }
  // Grey over grey: Color keeps the destination's grey, Luminance takes the sample's.
  for (int g = 0; g < 256; g += 15) {
    // Steps of 15 reach both ends, 0 and 255. The second blit works on what the first one left,
    // which is valid because the first must leave the grey 77 unchanged.
    TestSurface src(MakeRect(0, 0, 1, 1)), dst(MakeRect(0, 0, 1, 1));
    src.Set(0, 0, Word(255, uint8_t(g), uint8_t(g), uint8_t(g)));
    dst.Set(0, 0, Word(255, 77, 77, 77));
    Blit(src, dst, 22, Identity());
    EXPECT_EQ(Word(255, 77, 77, 77), dst.Get(0, 0));
    Blit(src, dst, 23, Identity());
    EXPECT_EQ(Word(255, uint8_t(g), uint8_t(g), uint8_t(g)), dst.Get(0, 0));
  }
}

// The function takes the destination first and the sample second. Swapping them would go unnoticed
// for multiply and screen but not for the hard and soft rules.
struct ChannelCase {
  const char* name;
  uint32_t (*f)(uint32_t, uint32_t);
  uint32_t d, s, expected;
};

TEST(ChannelFunctions, WorkedValues) {
  using namespace resample::rule;
  auto overlay = &OverlayChannel::F;
  auto hard = &HardLightChannel::F;
  auto soft = &SoftLightChannel::F;
  const uint32_t overlayS[6] = {0, 64, 127, 128, 200, 255};
  // The first column is the destination and the other six follow overlayS, hence the i + 1 below.
  // Rows 127 and 128 sit on either side of the branch: with sample 0 they give 0 and 2. The upper
  // branch reaches only 254 for destinations below 255, while 0 and 255 are fixed whatever the
  // sample.
  const uint32_t overlayTable[7][7] = {{0, 0, 0, 0, 0, 0, 0},
                                       {64, 0, 32, 64, 64, 100, 128},
                                       {127, 0, 64, 127, 127, 199, 254},
                                       {128, 2, 65, 128, 128, 199, 254},
                                       {200, 146, 173, 200, 200, 231, 254},
                                       {254, 254, 254, 254, 254, 254, 254},
                                       {255, 255, 255, 255, 255, 255, 255}};
  for (const auto& row : overlayTable)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(row[i + 1], overlay(row[0], overlayS[i])) << row[0] << "," << overlayS[i];
  // Hard light switches at sample 128, so 127 and 128 are tried on each destination; the two
  // results differ by one, as 254 and 255 do for 255. The soft values fit a mix of multiply and
  // screen weighted by the destination: for 100 and 30, 12 * 155 / 255 = 7 and 118 * 100 / 255 =
  // 46, together 53.
  const ChannelCase cases[] = {
      {"hard", hard, 128, 127, 127},
      {"hard", hard, 128, 128, 128},
      {"hard", hard, 200, 127, 199},
      {"hard", hard, 200, 128, 200},
      {"hard", hard, 0, 127, 0},
      {"hard", hard, 0, 128, 1},
      {"hard", hard, 255, 127, 254},
      {"hard", hard, 255, 128, 255},
      {"soft", soft, 128, 0, 64},
      {"soft", soft, 128, 127, 128},
      {"soft", soft, 128, 255, 192},
      {"soft", soft, 100, 30, 53},
      {"soft", soft, 200, 128, 201},
      {"mul", &MultiplyChannel::F, 128, 128, 64},
      {"screen", &ScreenChannel::F, 128, 128, 192},
  };
  for (const ChannelCase& c : cases)
    EXPECT_EQ(c.expected, c.f(c.d, c.s)) << c.name << " " << c.d << "," << c.s;
  // At the ends that weighting leaves one term: destination 0 keeps just the multiply, which is 0,
  // and 255 just the screen, which is 255. Every sample must therefore leave both ends in place,
  // with no rounding drift.
  for (uint32_t s = 0; s < 256; ++s) {
    EXPECT_EQ(0u, soft(0, s));
    EXPECT_EQ(255u, soft(255, s));
  }
}

}  // namespace
