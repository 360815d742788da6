// The pencil loop where it differs from the colour dab: one tip pixel by truncation, the tip's own
// rectangle, the mask by frame coordinates, and preserveTransparency clearing alphaCompositing.
#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

constexpr PixelBGRA8 kBlack = {0, 0, 0, 255};

// A 20 x 20 opaque black frame under an 8 x 8 tip whose pixel (col, row) is 10 row + col + 1,
// painted red in RGB without alpha compositing: the red byte written is the coverage.
struct Pencil : DabScene {
  Pencil() : DabScene(MakeRect(0, 0, 20, 20), MakeRect(0, 0, 8, 8)) {
    dest.Fill(kBlack);
    base.Fill(kBlack);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tip.At(x, y)[0] = uint8_t(10 * y + x + 1);
    record.dabMatrix = Translation(10, 10);
  }
  uint8_t Red(int x, int y) { return dest.Get(x, y).r; }
};

TEST(PencilDabLoop, CoverageIsOneTipPixelByTruncation) {
  struct Case {
    double offset;
    uint8_t expected;  // at frame pixel (12, 15)
  };
  for (Case c : {Case{-10.0, 53}, Case{-10.5, 42}}) {
    Pencil p;
    p.record.tipOffset[0] = p.record.tipOffset[1] = c.offset;
    PencilDabDispatch(p.record);
    EXPECT_EQ(p.Red(12, 15), c.expected) << "offset " << c.offset;
  }
}

TEST(PencilDabLoop, PositionsLeftOfOrAboveTheTipReadItsFirstColumnAndRow) {
  Pencil p;
  p.record.tipOffset[0] = p.record.tipOffset[1] = -10.5;  // frame 10 is tip -0.5
  PencilDabDispatch(p.record);
  EXPECT_EQ(p.Red(10, 10), 1) << "column 0, row 0";
  EXPECT_EQ(p.Red(10, 12), 11) << "column 0, row 1";
}

TEST(PencilDabLoop, RectangleIsTheTipsOwnWithoutBorder) {
  Pencil p;
  p.record.tipOffset[0] = p.record.tipOffset[1] = -10;
  PencilDabDispatch(p.record);
  EXPECT_EQ(p.record.changedRect, MakeRect(10, 10, 18, 18));
  EXPECT_EQ(p.Red(9, 12), 0);
  EXPECT_EQ(p.Red(18, 12), 0);
  // A tip that maps to no width still paints one column.
  Pencil thin;
  Matrix3x3d squash = Translation(10, 10);
  squash[0].x = 0.001;  // every tip column onto frame column 10
  thin.record.dabMatrix = squash;
  thin.record.tipOffset[0] = thin.record.tipOffset[1] = -10;
  PencilDabDispatch(thin.record);
  EXPECT_EQ(thin.record.changedRect.right - thin.record.changedRect.left, 1);
}

TEST(PencilDabLoop, MaskIsAddressedByFrameCoordinates) {
  Pencil p;
  p.record.tipOffset[0] = p.record.tipOffset[1] = -10;
  p.UseMask();
  p.mask.FillBytes(0);
  p.mask.At(12, 12)[0] = 255;
  p.record.maskPort.mBounds = MakeRect(5, 5, 25, 25);  // not consulted
  PencilDabDispatch(p.record);
  EXPECT_EQ(p.Red(12, 12), 0);
  EXPECT_EQ(p.Red(13, 12), 24);
}

TEST(PencilDabLoop, PreserveTransparencyClearsAlphaCompositingForLaterDabs) {
  Pencil p;
  p.tip.FillBytes(255);
  p.record.tipOffset[0] = p.record.tipOffset[1] = -10;
  p.record.alphaCompositing = true;
  p.record.preserveTransparency = true;
  p.record.protectMask = 0;  // RGBA
  PencilDabDispatch(p.record);
  EXPECT_EQ(p.record.storePixel, &OverRgbPreserve) << "chosen before the loop cleared the flag";
  EXPECT_FALSE(p.record.alphaCompositing);
  EXPECT_EQ(p.dest.Get(12, 12), (PixelBGRA8{0, 0, 255, 255}));
  PencilDabDispatch(p.record);
  EXPECT_EQ(p.record.storePixel, &MixRgba);
  // The paint alpha of RGBA without compositing is 0, which that store paints as opaque.
  EXPECT_EQ(p.dest.Get(12, 12).a, 255);
}

TEST(PencilDabLoop, ZeroOpacityMovesTheBufferColourButNotItsAlpha) {
  Pencil p;
  p.tip.FillBytes(128);
  p.record.tipOffset[0] = p.record.tipOffset[1] = -10;
  p.record.opacity = 0.0;
  p.buffer.Fill({0, 0, 0, 100});
  PencilDabDispatch(p.record);
  const PixelBGRA8 b = p.buffer.Get(12, 12);
  EXPECT_EQ(b.a, 100);
  EXPECT_GT(b.r, 0);
}

TEST(PencilDabLoop, SingularMatrixThrowsBeforeAnythingButTheFlag) {
  Pencil p;
  p.record.dabMatrix = Matrix3x3d{};
  p.record.useDabMatrix = false;  // the inversion runs all the same
  p.record.changedRect = MakeRect(1, 2, 3, 4);
  p.record.alphaCompositing = p.record.preserveTransparency = true;
  const std::vector<uint8_t> before = p.dest.Bytes();
  try {
    PencilDabDispatch(p.record);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kSingularMatrixError);
  }
  EXPECT_EQ(p.record.changedRect, MakeRect(1, 2, 3, 4));
  EXPECT_TRUE(p.dest.Bytes() == before);
  EXPECT_FALSE(p.record.alphaCompositing);
}

TEST(PencilDabLoop, RefusesTheSeparators) {
  for (BrushBlendMode mode : {8, 13}) {
    Pencil p;
    p.record.blendMode = mode;
    EXPECT_THROW(PencilDabDispatch(p.record), LException);
    EXPECT_EQ(p.record.storePixel, &MixRgb);
  }
}

}  // namespace
}  // namespace dab
