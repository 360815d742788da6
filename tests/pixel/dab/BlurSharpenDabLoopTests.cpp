// The blur/sharpen loop: the filters, the rectangle kept inside the frame, the field rows, the
// alpha correction and the filter working in place.
#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabSweepSupport.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

// A frame of 7 x 7 under a 3 x 3 tip at (2, 2) of full coverage, painted at full opacity in RGB
// without alpha compositing, so that the colour written is the filtered base.
struct Filter : DabScene {
  explicit Filter(bool sharpen, int size = 7)
      : DabScene(MakeRect(0, 0, size, size), MakeRect(0, 0, 3, 3)) {
    dest.Fill({0, 0, 0, 255});
    base.Fill({0, 0, 0, 255});
    tip.FillBytes(255);
    record.dabMatrix = Translation(2, 2);
    record.toolMode = sharpen ? 1 : 0;
  }
};

TEST(BlurSharpenDabLoop, BlurTruncatesTheNineSum) {
  Filter f(false);
  // Nine values around (3, 3) summing to 17: 1 after the truncating division.
  f.base.Set(3, 3, {9, 9, 9, 255});
  f.base.Set(2, 2, {8, 8, 8, 255});
  BlurSharpenDabDispatch(f.record);
  EXPECT_EQ(f.dest.Get(3, 3).b, 1);
  EXPECT_EQ(f.dest.Get(4, 4).b, 1) << "9 alone: 1";
}

TEST(BlurSharpenDabLoop, SharpenOfOnePixelClampsAtBothEnds) {
  Filter f(true);
  f.base.Set(3, 3, {100, 100, 100, 255});
  BlurSharpenDabDispatch(f.record);
  EXPECT_EQ(f.dest.Get(3, 3).b, 255) << "500, clamped";
  for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}})
    EXPECT_EQ(f.dest.Get(x, y).b, 0) << x << "," << y;
}

TEST(BlurSharpenDabLoop, UniformAreaKeepsItsColour) {
  for (bool sharpen : {false, true}) {
    Filter f(sharpen);
    f.base.Fill({77, 120, 9, 255});
    f.dest.Fill({77, 120, 9, 255});
    f.tip.FillBytes(100);
    f.record.opacity = 0.5;
    BlurSharpenDabDispatch(f.record);
    for (int y = 1; y < 6; ++y)
      for (int x = 1; x < 6; ++x) {
        const PixelBGRA8 p = f.dest.Get(x, y);
        EXPECT_TRUE(p.b == 77 && p.g == 120 && p.r == 9) << x << "," << y << " " << p;
      }
  }
}

TEST(BlurSharpenDabLoop, RectangleStaysAColumnAndARowStepInsideTheFrame) {
  for (int32_t fieldMode : {0, 1}) {
    Filter f(false);
    f.base.Fill({200, 200, 200, 255});
    // An 8 x 8 tip over the whole frame from (-1, -1).
    f.tip = TestSurface(MakeRect(0, 0, 8, 8), 1);
    f.tip.FillBytes(255);
    f.record.tipPort = f.tip.Surface();
    f.record.dabMatrix = Translation(-1, -1);
    f.record.fieldMode = fieldMode;
    BlurSharpenDabDispatch(f.record);
    const int step = fieldMode ? 2 : 1;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        const bool inside =
            x >= 1 && x <= 5 && y >= step && y < 7 - step && (fieldMode == 0 || (y & 1) == 1);
        EXPECT_EQ(f.dest.Get(x, y).b != 0, inside) << x << "," << y << " field " << fieldMode;
      }
    EXPECT_EQ(f.record.changedRect, MakeRect(1, fieldMode ? 3 : 1, 6, 7 - step));
  }
}

TEST(BlurSharpenDabLoop, FieldModeTakesNeighboursFromTheSameField) {
  Filter f(false, 9);
  f.record.dabMatrix = Translation(3, 3);
  f.record.fieldMode = 1;
  f.base.Set(4, 4, {90, 90, 90, 255});  // an even row: the odd rows' filter never sees it
  f.base.Set(4, 7, {90, 90, 90, 255});  // two rows below row 5
  BlurSharpenDabDispatch(f.record);
  EXPECT_EQ(f.dest.Get(4, 5).b, 10);
  EXPECT_EQ(f.dest.Get(4, 3).b, 0);
}

TEST(BlurSharpenDabLoop, FiltersInPlaceOverPixelsItHasRewritten) {
  // Base and destination the same pixels, one row covered: (3, 3) filters its left neighbour as
  // this dab rewrote it (90 became 10), not as it was.
  Filter f(false);
  for (int x = 0; x < 3; ++x) f.tip.At(x, 1)[0] = f.tip.At(x, 2)[0] = 0;
  f.record.dabMatrix = Translation(2, 3);
  f.record.basePort = f.record.destPort;
  f.dest.Set(2, 3, {90, 90, 90, 255});
  BlurSharpenDabDispatch(f.record);
  EXPECT_EQ(f.dest.Get(2, 3).b, 10);
  EXPECT_EQ(f.dest.Get(3, 3).b, 1);
  EXPECT_EQ(f.dest.Get(3, 4).b, 0) << "uncovered and untouched by the stroke";
}

TEST(BlurSharpenDabLoop, AlphaFollowsTheFilteredPixelWhereTheChannelAsks) {
  Filter f(false);
  f.base.Fill({50, 50, 50, 90});
  f.dest.Fill({50, 50, 50, 90});
  f.record.alphaCompositing = true;  // RGB becomes RGBA, and the alpha is corrected
  BlurSharpenDabDispatch(f.record);
  EXPECT_EQ(f.dest.Get(3, 3).a, 90) << "the filtered alpha at full weight";
  EXPECT_EQ(f.dest.Get(0, 0).a, 90) << "untouched outside";
}

TEST(BlurSharpenDabLoop, SingularMatrixTouchesNothing) {
  Filter f(false);
  RecordingUndo undo;
  f.record.undoAction = &undo;
  f.record.dabMatrix = Matrix3x3d{};
  f.record.changedRect = MakeRect(1, 1, 2, 2);
  const std::vector<uint8_t> before = f.dest.Bytes();
  EXPECT_THROW(BlurSharpenDabDispatch(f.record), LException);
  EXPECT_TRUE(f.dest.Bytes() == before);
  EXPECT_EQ(f.record.changedRect, MakeRect(1, 1, 2, 2));
  EXPECT_TRUE(undo.mRects.empty());
  f.record.dabMatrix = Translation(2, 2);
  f.record.blendMode = 13;
  EXPECT_THROW(BlurSharpenDabDispatch(f.record), LException);
}

// The stage rows over a base of its own (the filter worked ahead in registers) give the bytes of
// the pixel-by-pixel loop: random frames, tips, masks and placements, blur and sharpen, both field
// modes, three modes, the paint channels and flags that choose the store and the alpha, rows
// wider than a chunk, at every row set against the reference.
TEST(BlurSharpenDabLoop, StageRowsEqualTheReference) {
  constexpr uint32_t kMasks[] = {0x000000FFu, 0x00000000u, 0xFFFFFF00u, 0xFFFF00FFu, 0x12345678u};
  uint32_t seed = 0xB1A00000u;
  auto run = [&](uint32_t s, int width, bool sharpen, BrushBlendMode mode, DabRowSet set) {
    SweepRandom rng(s);
    const int frameWidth = width + 6;
    DabScene scene(MakeRect(0, 0, frameWidth, 9), MakeRect(0, 0, width, 5), 4 * int(s % 3));
    for (TestSurface* f : {&scene.dest, &scene.base, &scene.buffer})
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < frameWidth; ++x) f->Set(x, y, rng.Pixel());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < width; ++x) scene.tip.At(x, y)[0] = rng.Byte();
    if (s % 3 == 0) {
      scene.UseMask();
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < frameWidth; ++x) scene.mask.At(x, y)[0] = rng.Byte();
    }
    DabRecord& r = scene.record;
    r.dabMatrix = Translation(1.0 + (s % 4) * 0.25, 2.0 + (s % 4 == 0 ? 0.0 : (s % 5) * 0.125));
    r.toolMode = sharpen ? 1 : 0;
    r.blendMode = mode;
    const uint32_t flags = rng.Next();
    r.fieldMode = int32_t(flags % 3);
    r.alphaCompositing = (flags & 8) != 0;
    r.paintsAlpha = (flags & 16) != 0;
    r.preserveTransparency = (flags & 32) != 0;
    r.invertCoverage = (flags & 64) != 0;
    r.protectMask = kMasks[(flags >> 8) % 5];
    r.opacity = (s % 7) / 6.0;
    SetDabRowSet(set);
    BlurSharpenDabDispatch(r);
    SetDabRowSet(DabRowSet::kAvx512);
    EXPECT_TRUE(scene.dest.CanariesIntact() && scene.buffer.CanariesIntact());
    std::vector<uint8_t> bytes = scene.dest.Bytes();
    bytes.insert(bytes.end(), scene.buffer.Bytes().begin(), scene.buffer.Bytes().end());
    return bytes;
  };
  for (DabRowSet set : {DabRowSet::kSse2, DabRowSet::kAvx512})
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 131, 260})
      for (bool sharpen : {false, true})
        for (BrushBlendMode mode : {kBrushNormal, kBrushMultiply, kBrushHue})
          for (int repeat = 0; repeat < 6; ++repeat) {
            ++seed;
            EXPECT_EQ(run(seed, width, sharpen, mode, set),
                      run(seed, width, sharpen, mode, DabRowSet::kReference))
                << "width " << width << (sharpen ? " sharpen" : " blur") << " mode " << mode
                << " seed " << seed;
          }
}

}  // namespace
}  // namespace dab
