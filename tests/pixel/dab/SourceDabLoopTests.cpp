// The sampled (clone-style) loops: the sample under each frame pixel laid in by the stroke's
// coverage, in both sample layouts, the pixels beyond the sample left alone, the alpha from the
// sample and the weight by its alpha.
#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

// An opaque grey 8 x 8 frame under a 4 x 4 tip of full coverage at (2, 2), cloning from a 6 x 6
// sample two pixels to the left (frame x = sample x + 2), in RGB without alpha compositing.
struct Clone : DabScene {
  explicit Clone(bool bgra)
      : DabScene(MakeRect(0, 0, 8, 8), MakeRect(0, 0, 4, 4)), sample(MakeRect(0, 0, 6, 6), 4) {
    dest.Fill({50, 50, 50, 255});
    base.Fill({50, 50, 50, 255});
    tip.FillBytes(255);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) Put(x, y, {uint8_t(10 * x), uint8_t(10 * y), 200, 128}, bgra);
    record.samplePort = sample.Surface();
    record.samplePort.mPixelFormat = bgra ? kDabPixelFormatBgra : 32;
    record.dabMatrix = Translation(2, 2);
    record.sampleMatrix = Translation(2, 0);
  }
  // A sample pixel given in B, G, R, A, stored in the sample's layout.
  void Put(int x, int y, PixelBGRA8 p, bool bgra) {
    sample.Set(x, y, bgra ? p : PixelBGRA8{p.a, p.r, p.g, p.b});
  }
  TestSurface sample;
};

TEST(SourceDabLoop, BothLayoutsLayInTheSampleUnderEachPixel) {
  for (bool bgra : {true, false}) {
    Clone c(bgra);
    SourceDabDispatch(c.record);
    EXPECT_EQ(c.dest.Get(3, 4), (PixelBGRA8{10, 40, 200, 255})) << "sample (1, 4), bgra " << bgra;
    EXPECT_EQ(c.buffer.Get(3, 4), (PixelBGRA8{10, 40, 200, 255}));
    EXPECT_EQ(c.dest.Get(0, 0), (PixelBGRA8{50, 50, 50, 255})) << "outside the dab";
  }
}

TEST(SourceDabLoop, HueRoundsAsTheCloneStyleLoopsDo) {
  // Red 200, green 100, blue 50 cloned over itself loses a level of blue, in both layouts.
  const PixelBGRA8 colour = {50, 100, 200, 255};
  for (bool bgra : {true, false}) {
    Clone c(bgra);
    c.record.blendMode = kBrushHue;
    c.dest.Fill(colour);
    c.base.Fill(colour);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) c.Put(x, y, colour, bgra);
    SourceDabDispatch(c.record);
    EXPECT_EQ(c.dest.Get(3, 4), (PixelBGRA8{49, 100, 200, 255})) << "bgra " << bgra;
  }
}

TEST(SourceDabLoop, PixelsWhoseSampleLiesOutsideAreLeftAlone) {
  Clone c(true);
  c.record.sampleMatrix = Translation(4, 0);  // frame x 2 and 3 fall left of the sample
  c.buffer.Fill({1, 2, 3, 40});
  SourceDabDispatch(c.record);
  EXPECT_EQ(c.dest.Get(3, 3), (PixelBGRA8{50, 50, 50, 255}));
  EXPECT_EQ(c.buffer.Get(3, 3), (PixelBGRA8{1, 2, 3, 40})) << "the buffer is not touched either";
  EXPECT_EQ(c.dest.Get(4, 3).b, 0) << "sample column 0";
}

TEST(SourceDabLoop, AlphaFollowsTheSampleAndMayWeighIt) {
  // RGBA: the frame's alpha becomes the sample's at full weight.
  Clone rgba(true);
  rgba.record.protectMask = 0;
  SourceDabDispatch(rgba.record);
  EXPECT_EQ(rgba.dest.Get(3, 3).a, 128);
  // "Paint Alpha": the store's alpha (opaque at full weight) instead.
  Clone paint(true);
  paint.record.protectMask = 0;
  paint.record.paintsAlpha = true;
  SourceDabDispatch(paint.record);
  EXPECT_EQ(paint.dest.Get(3, 3).a, 255);
  // The weight by the sample's alpha (128): halfway from the base to the sample.
  Clone weighed(true);
  weighed.record.sampleFlag = true;
  SourceDabDispatch(weighed.record);
  EXPECT_EQ(weighed.dest.Get(3, 3).r, 125) << "mix(200, 50, 128)";
}

TEST(SourceDabLoop, BaseIsPlacedAtTheOriginAndTheMaskByFrameCoordinates) {
  Clone c(true);
  c.record.basePort.mBounds = MakeRect(5, 5, 13, 13);  // read as if it began at (0, 0)
  c.base.Set(3, 3, {9, 9, 9, 255});
  c.UseMask();
  c.mask.FillBytes(0);
  c.mask.At(4, 4)[0] = 255;
  c.record.maskPort.mBounds = MakeRect(3, 3, 11, 11);  // not consulted
  c.record.sampleFlag = true;
  SourceDabDispatch(c.record);
  EXPECT_EQ(c.dest.Get(3, 3).b, Div255(10 * 128) + Div255(9 * 127)) << "base (3, 3)";
  EXPECT_EQ(c.dest.Get(4, 4), (PixelBGRA8{50, 50, 50, 255})) << "masked";
}

TEST(SourceDabLoop, FailuresInTheirOrder) {
  Clone c(true);
  const std::vector<uint8_t> before = c.dest.Bytes();
  // No sample port: 'nilP', before the blend mode is looked at.
  c.record.samplePort = DabSurface();
  c.record.blendMode = 13;
  try {
    SourceDabDispatch(c.record);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
  }
  EXPECT_EQ(c.record.storePixel, &MixRgb);
  c.record.samplePort = c.sample.Surface();
  try {
    SourceDabDispatch(c.record);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kBadBrushBlendModeError);
  }
  c.record.blendMode = kBrushNormal;
  c.record.sampleMatrix = Matrix3x3d{};
  c.record.changedRect = MakeRect(1, 1, 1, 1);
  try {
    SourceDabDispatch(c.record);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kSingularMatrixError);
  }
  EXPECT_EQ(c.record.changedRect, MakeRect(1, 1, 1, 1));
  EXPECT_TRUE(c.dest.Bytes() == before);
}

}  // namespace
}  // namespace dab
