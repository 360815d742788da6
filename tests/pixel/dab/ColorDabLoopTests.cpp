// The colour-dab loop on small frames: coverage, the stroke buffer, the rows visited, the paint
// channel's alpha, the changed rectangle and the failures of the set-up.
#include <string>

#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

constexpr PixelBGRA8 kBlack = {0, 0, 0, 255};

// An opaque black frame of 8 x 6 under a 4 x 3 tip placed at (2, 1), painted red in RGB without
// alpha compositing: the red byte written is the weight, which is the coverage at full opacity.
struct RedDab : DabScene {
  RedDab() : DabScene(MakeRect(0, 0, 8, 6), MakeRect(0, 0, 4, 3)) {
    dest.Fill(kBlack);
    base.Fill(kBlack);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) tip.At(x, y)[0] = uint8_t(10 * (4 * y + x) + 5);
    record.dabMatrix = Translation(2, 1);
    record.tipOffset[0] = -2, record.tipOffset[1] = -1;
  }
  uint8_t Red(int x, int y) { return dest.Get(x, y).r; }
  uint8_t TipAt(int x, int y) {
    return x >= 2 && x < 6 && y >= 1 && y < 4 ? tip.At(x - 2, y - 1)[0] : 0;
  }
};

TEST(ColorDabLoop, CoverageIsTheTipPixelUnderAWholeMapping) {
  for (bool useMatrix : {false, true}) {
    RedDab dab;
    dab.record.useDabMatrix = useMatrix;
    ColorDabDispatch(dab.record);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dab.Red(x, y), dab.TipAt(x, y)) << x << "," << y << " matrix " << useMatrix;
    EXPECT_EQ(dab.record.changedRect, MakeRect(1, 0, 7, 5)) << "the tip grown by one pixel";
    EXPECT_TRUE(dab.dest.CanariesIntact() && dab.buffer.CanariesIntact());
  }
}

TEST(ColorDabLoop, HalfPixelOffsetSamplesBetweenTwoTipPixels) {
  DabScene scene(MakeRect(0, 0, 4, 1), MakeRect(0, 0, 2, 1));
  scene.dest.Fill(kBlack);
  scene.base.Fill(kBlack);
  scene.tip.At(0, 0)[0] = 255, scene.tip.At(1, 0)[0] = 0;
  scene.record.tipOffset[0] = 0.5;
  ColorDabDispatch(scene.record);
  EXPECT_EQ(scene.buffer.Get(0, 0).a, 128) << "127.5 + 0.5, truncated";
}

TEST(ColorDabLoop, BufferAlphaRisesTowardTheOpacityAndNeverFalls) {
  struct Case {
    double opacity;
    uint8_t bufferAlpha, coverage, expected;
  };
  const Case cases[] = {
      {0.2, 200, 255, 200},
      {0.2, 200, 128, 200},
      {0.8, 100, 255, 204},
      {0.8, 100, 128, 152},
      {0.5, 0, 255, 127},
      {1.0, 40, 0, 40},
      // Opacities outside 0 to 1 are held to the byte's ends.
      {1.5, 0, 255, 255},
      {-0.5, 10, 255, 10},
  };
  for (const Case& c : cases) {
    DabScene scene(MakeRect(0, 0, 3, 1), MakeRect(0, 0, 3, 1));
    scene.buffer.Fill({0, 0, 255, c.bufferAlpha});
    scene.tip.FillBytes(c.coverage);
    scene.record.opacity = c.opacity;
    ColorDabDispatch(scene.record);
    EXPECT_EQ(scene.buffer.Get(1, 0).a, c.expected)
        << "opacity " << c.opacity << " alpha " << int(c.bufferAlpha) << " coverage "
        << int(c.coverage);
  }
}

TEST(ColorDabLoop, ColourMixesIntoTheBufferByItsFill) {
  // Clear: outright; opaque: once; partly filled: twice.
  struct Case {
    uint8_t alpha, expectedBlue;
  };
  for (Case c : {Case{0, 255}, Case{255, 128}, Case{100, 192}}) {
    DabScene scene(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1));
    scene.colour = {0, 0, 0xFFFF};  // blue
    scene.buffer.Fill({0, 0, 0, c.alpha});
    scene.tip.FillBytes(128);
    ColorDabDispatch(scene.record);
    EXPECT_EQ(scene.buffer.Get(0, 0).b, c.expectedBlue) << "buffer alpha " << int(c.alpha);
  }
}

TEST(ColorDabLoop, UncoveredPixelsAreRecomposedFromTheirBuffer) {
  DabScene scene(MakeRect(0, 0, 3, 1), MakeRect(0, 0, 1, 1));
  scene.dest.Fill(kBlack);
  scene.base.Fill(kBlack);
  scene.tip.FillBytes(0);
  scene.buffer.Set(1, 0, {0, 0, 255, 200});  // paint an earlier dab left
  ColorDabDispatch(scene.record);
  EXPECT_EQ(scene.dest.Get(1, 0), (PixelBGRA8{0, 0, 200, 255}));
  EXPECT_EQ(scene.buffer.Get(1, 0), (PixelBGRA8{0, 0, 255, 200}));
}

TEST(ColorDabLoop, InvertedCoverageCoversWhatTheTipDoesNot) {
  RedDab dab;
  dab.record.invertCoverage = true;
  ColorDabDispatch(dab.record);
  EXPECT_EQ(dab.Red(1, 0), 255) << "the border of the rectangle";
  EXPECT_EQ(dab.Red(0, 0), 0) << "outside the rectangle";
  EXPECT_EQ(dab.Red(2, 1), 255 - dab.TipAt(2, 1));
}

TEST(ColorDabLoop, MaskProtectsByItsValue) {
  RedDab dab;
  dab.UseMask();
  dab.mask.FillBytes(0);
  dab.mask.At(3, 2)[0] = 255;
  dab.mask.At(4, 2)[0] = 128;
  ColorDabDispatch(dab.record);
  EXPECT_EQ(dab.Red(3, 2), 0);
  EXPECT_EQ(dab.Red(4, 2), Div255(127 * dab.TipAt(4, 2)));
  EXPECT_EQ(dab.Red(5, 2), dab.TipAt(5, 2));
}

TEST(ColorDabLoop, FieldModesVisitRowsOfOneParity) {
  struct Case {
    int32_t fieldMode;
    std::vector<int> rows;
  };
  const Case cases[] = {{1, {11, 13, 15, 17, 19}},
                        {2, {10, 12, 14, 16, 18, 20}},
                        {0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
                        {3, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}};
  for (const Case& c : cases) {
    // The tip's rows 11 to 21 grown by one, and cut at the frame's bottom: rows 10 to 20.
    DabScene scene(MakeRect(0, 0, 4, 21), MakeRect(0, 0, 2, 10));
    scene.dest.Fill(kBlack);
    scene.base.Fill(kBlack);
    scene.record.invertCoverage = true;  // every pixel of the rectangle covered
    scene.record.dabMatrix = Translation(1, 11);
    scene.record.useDabMatrix = true;
    scene.record.fieldMode = c.fieldMode;
    ColorDabDispatch(scene.record);
    std::vector<int> rows;
    for (int y = 0; y < 21; ++y)
      if (scene.dest.Get(0, y).r != 0) rows.push_back(y);
    EXPECT_EQ(rows, c.rows) << "field mode " << c.fieldMode;
    EXPECT_EQ(scene.record.changedRect.top, 10);
  }
}

TEST(ColorDabLoop, PaintChannelSetsThePaintAlpha) {
  // Alpha channel: the luma byte of the colour (148 for red) at full weight.
  DabScene alpha(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1));
  alpha.base.Fill({1, 2, 3, 4});
  alpha.tip.FillBytes(255);
  alpha.record.protectMask = 0xFFFFFF00;
  ColorDabDispatch(alpha.record);
  EXPECT_EQ(alpha.dest.Get(0, 0).a, 148);
  // RGBA without alpha compositing: a paint alpha of 0, which that store writes as opaque.
  DabScene rgba(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1));
  rgba.base.Fill({1, 2, 3, 4});
  rgba.tip.FillBytes(255);
  rgba.record.protectMask = 0;
  ColorDabDispatch(rgba.record);
  EXPECT_EQ(rgba.dest.Get(0, 0), (PixelBGRA8{0, 0, 255, 255}));
  EXPECT_EQ(rgba.buffer.Get(0, 0).a, 255) << "the buffer keeps its true alpha";
}

TEST(ColorDabLoop, LumaByteWeighsRedMost) {
  struct Case {
    RGBColor colour;
    uint8_t luma;
  };
  for (Case c : {Case{{0xFFFF, 0, 0}, 148}, Case{{0, 0xFFFF, 0}, 79}, Case{{0, 0, 0xFFFF}, 28},
                 Case{{0xFFFF, 0xFFFF, 0xFFFF}, 255}, Case{{0, 0, 0}, 0}}) {
    DabScene scene(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1));
    scene.colour = c.colour;
    scene.tip.FillBytes(255);
    scene.record.protectMask = 0xFFFFFF00;
    ColorDabDispatch(scene.record);
    EXPECT_EQ(scene.dest.Get(0, 0).a, c.luma);
  }
}

TEST(ColorDabLoop, DabOutsideTheFrameChangesNothingButStillAsksForTheBackup) {
  RedDab dab;
  RecordingUndo undo;
  dab.record.undoAction = &undo;
  dab.record.dabMatrix = Translation(40, 1);
  const std::vector<uint8_t> before = dab.dest.Bytes();
  ColorDabDispatch(dab.record);
  EXPECT_TRUE(dab.dest.Bytes() == before);
  const Rect r = dab.record.changedRect;
  EXPECT_TRUE(r.left >= r.right) << r;
  ASSERT_EQ(undo.mRects.size(), 1u);
  EXPECT_EQ(undo.mRects[0], r);
}

TEST(ColorDabLoop, ChangedRectIsMappedToTheProxyOutsideAComposition) {
  RedDab dab;
  HalfProxy half;
  RecordingUndo undo;
  dab.record.viewClip = &half;
  dab.record.undoAction = &undo;
  ColorDabDispatch(dab.record);
  EXPECT_EQ(dab.record.changedRect, MakeRect(0, 0, 3, 2));
  ASSERT_EQ(undo.mRects.size(), 1u);
  EXPECT_EQ(undo.mRects[0], MakeRect(0, 0, 3, 2));
  // In a composition the rectangle stays in frame coordinates.
  RedDab comp;
  comp.record.viewClip = &half;
  comp.record.inComposition = true;
  ColorDabDispatch(comp.record);
  EXPECT_EQ(comp.record.changedRect, MakeRect(1, 0, 7, 5));
}

TEST(ColorDabLoop, SetUpFailuresChangeNoPixel) {
  struct Case {
    const char* what;
    void (*spoil)(DabRecord&);
    ExceptionCode code;
    const char* words;
    bool rectWritten;
  };
  const Case cases[] = {
      {"singular matrix", [](DabRecord& r) { r.dabMatrix = Matrix3x3d{}; }, -2, "", false},
      {"no clip to map to", [](DabRecord& r) { r.viewClip = nullptr; }, kNilPointerError,
       "proxy mapping", true},
      {"no clip for the port bounds",
       [](DabRecord& r) { r.viewClip = nullptr, r.inComposition = r.proxyBounds = true; },
       kNilPointerError, "proxy mapping", false},
      {"no tip", [](DabRecord& r) { r.tipPort = DabSurface(); }, kNilPointerError, "no tip port",
       false},
      {"no buffer", [](DabRecord& r) { r.bufferPort = DabSurface(); }, kNilPointerError,
       "no buffer port", false},
      {"no colour", [](DabRecord& r) { r.paintColor = nullptr; }, kNilPointerError,
       "no paint colour", false},
  };
  for (const Case& c : cases) {
    RedDab dab;
    RecordingUndo undo;
    dab.record.undoAction = &undo;
    dab.record.useDabMatrix = true;
    dab.record.changedRect = MakeRect(9, 9, 9, 9);
    c.spoil(dab.record);
    const std::vector<uint8_t> before = dab.dest.Bytes(), buffer = dab.buffer.Bytes();
    try {
      ColorDabDispatch(dab.record);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_TRUE(dab.dest.Bytes() == before && dab.buffer.Bytes() == buffer) << c.what;
    EXPECT_EQ(!(dab.record.changedRect == MakeRect(9, 9, 9, 9)), c.rectWritten) << c.what;
    EXPECT_TRUE(undo.mRects.empty()) << c.what;
  }
}

}  // namespace
}  // namespace dab
