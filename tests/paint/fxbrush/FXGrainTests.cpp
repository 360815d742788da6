/*
 * Checks grain painting at two levels: single grains, pattern samples and tints are compared with
 * exact integers, then whole strokes run through the engine calls and are judged by the cells they
 * leave. Everything works on one global engine, which the fixture starts with a 100 x 100 canvas
 * before a test and shuts down after it. Strokes take their look from the current brush, so size,
 * colour, opacity and effects are set before a stroke begins. Where a check must not see earlier
 * paint, the canvas is cleared first. The last tests draw a brush sample into a plain pixel buffer
 * instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXGrain.h"

namespace {

class FXGrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    ASSERT_EQ(FXEngineSetCanvasSize(100, 100), 0);
  }
  void TearDown() override { FXEngineShutdown(); }

  static FXCanvas& Canvas() { return FXEngine().canvas; }
  static const FXCell* Cell(int32_t x, int32_t y) { return Canvas().CellForReading(x, y); }
  // A cell nothing has reached may be null; counting it as 0 lets the tests add up neighbours
  // without checking each one.
  static int32_t Count(int32_t x, int32_t y) {
    const FXCell* c = Cell(x, y);
    return c ? c->count : 0;
  }
  // Every cell the stroke reached, for checks that hold over the whole ribbon.
  static std::vector<FXCell> PaintedCells() {
    std::vector<FXCell> out;
    for (int32_t y = 0; y < Canvas().HeightCells(); ++y)
      for (int32_t x = 0; x < Canvas().WidthCells(); ++x)
        if (const FXCell* c = Cell(x, y))
          if (c->count) out.push_back(*c);
    return out;
  }
  // Sends a straight stroke as begin, midpoint and end; only the position varies, the other input
  // values stay the same. A failing ASSERT leaves this helper only, and the calling test goes on.
  static void Stroke(float x0, float y0, float x1, float y1) {
    const FXInputPoint a{x0, y0, 1, 0, 0, 0}, b{x1, y1, 1, 0, 0, 0};
    ASSERT_EQ(FXEngineBeginStroke(&a, 1), 0);
    const FXInputPoint m{(x0 + x1) / 2, (y0 + y1) / 2, 1, 0, 0, 0};
    ASSERT_EQ(FXEngineAddPoint(&m), 0);
    ASSERT_EQ(FXEngineEndStroke(&b, 1), 0);
  }
  // Texels are stored blue, green, red, alpha. With all 64 alike, the sampled colour does not
  // depend on where a grain falls or on blending between neighbours.
  static void SolidPattern(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t end) {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = b;
      px[i + 1] = g;
      px[i + 2] = r;
      px[i + 3] = a;
    }
    const FXPixelMap map{8 * 4, px.data(), 1};
    const FXRect area{0, 0, 8, 8};
    ASSERT_EQ(FXEngineSetPattern(&map, &area, end), 0);
  }
};

// Grain positions are in eighths of a pixel; the spot's square starts 3 eighths before them.
constexpr int32_t Eighths(int32_t pixel, int32_t sub) { return pixel * 8 + sub + 3; }

TEST_F(FXGrainTest, AGrainAtAPixelsCornerCoversThatPixelOnly) {
  FXDepositGrain(Canvas(), Eighths(10, 0), Eighths(20, 0), 0xFF112233);
  const FXCell* c = Cell(10, 20);
  ASSERT_NE(c, nullptr);
  // One byte per row of eighths, the leftmost in the high bit: 2 + 4 + 6 + 6 + 4 + 2 = 24 bits.
  // The position is 10 x 8 + 3 = 83, and 3 less is 80, the first eighth of pixel 10, so the six
  // columns fit in one cell.
  const uint8_t rows[8] = {0x30, 0x78, 0xFC, 0xFC, 0x78, 0x30, 0, 0};
  EXPECT_EQ(std::memcmp(c->coverage, rows, 8), 0);
  EXPECT_EQ(c->count, 24);
  EXPECT_EQ(c->alpha, 255);
  EXPECT_EQ(c->red, 0x11 * 64);
  EXPECT_EQ(c->green, 0x22 * 64);
  EXPECT_EQ(c->blue, 0x33 * 64);
  EXPECT_EQ(Count(11, 20) + Count(10, 21) + Count(11, 21), 0);
  // The rectangle takes in two pixels each way, 10 to 12 and 20 to 22, although this grain stays
  // inside one.
  const FXRect& u = Canvas().UpdateRect();
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 20);
  EXPECT_EQ(u.right, 12);
  EXPECT_EQ(u.bottom, 22);

  // The same opaque grain again adds no bits and changes nothing.
  FXCell before = *c;
  FXDepositGrain(Canvas(), Eighths(10, 0), Eighths(20, 0), 0xFF112233);
  EXPECT_EQ(std::memcmp(&before, c, sizeof(FXCell)), 0);
}

TEST_F(FXGrainTest, AGrainStraddlingPixelsSplitsItsSpot) {
  FXDepositGrain(Canvas(), Eighths(10, 5), Eighths(20, 5), 0xFF808080);
  // From eighth 5, three columns and three rows fall in pixel 10, 20 and three in the next, so
  // each of the four cells gets a 6-bit quarter of the spot. The sum shows that no bit is lost or
  // counted twice at the borders.
  EXPECT_EQ(Count(10, 20) + Count(11, 20) + Count(10, 21) + Count(11, 21), 24);
  EXPECT_GT(Count(11, 21), 0);
}

// The grain colours are 0xAARRGGBB. The expected alpha is a plain 0 to 255 value, while red, green
// and blue are in the cell's scale of 64 times the channel.
struct OverlapCase {
  uint32_t first, second;
  int32_t alpha, red, green, blue;
};

// Worked by hand: the second grain, two sub-pixels right, brings 12 new bits (36 in all).
// Lower alpha: a0 = 255 + (D[36,12] = 85) x (128 - 255) >> 8 = 212; w = 128 x 24 >> 8 = 12,
// k = 36 x 212 >> 8 = 29, f = D[29,12] = 105. Higher alpha: a0 = 100 + D[36,24] = 170 x 155 >> 8,
// w = 24, k = 28, f = D[28,24] = 219.
TEST_F(FXGrainTest, OverlappingGrainsRefineAlphaAndColourByTheirShare) {
  // Red starts at 200 x 64 = 12,800 and loses f / 256 of itself: 12,800 x 105 >> 8 = 5,250, or
  // 10,950 with f = 219, which leaves 1,850. Blue rises from 0 towards 16,320: x 105 >> 8 = 6,693,
  // x 219 >> 8 = 13,961. The falling alpha depends on the shift rounding down: -10,795 >> 8 is
  // -43, where a division would give -42 and 213.
  const OverlapCase cases[] = {
      {0xFFC80000, 0x800000FF, 212, 12800 - 5250, 0, 6693},
      {0x64C80000, 0xFF0000FF, 202, 1850, 0, 13961},
  };
  for (const OverlapCase& k : cases) {
    FXEngineClearCanvas();
    FXDepositGrain(Canvas(), Eighths(10, 0), Eighths(20, 0), k.first);
    FXDepositGrain(Canvas(), Eighths(10, 2), Eighths(20, 0), k.second);
    const FXCell* c = Cell(10, 20);
    ASSERT_NE(c, nullptr);
    // Each of the spot's six rows is an unbroken run of bits, so moving it two to the right adds
    // two per row: 24 + 12.
    EXPECT_EQ(c->count, 36);
    EXPECT_EQ(c->alpha, k.alpha) << std::hex << k.first;
    EXPECT_EQ(c->red, k.red) << std::hex << k.first;
    EXPECT_EQ(c->green, k.green);
    EXPECT_EQ(c->blue, k.blue) << std::hex << k.first;
  }
}

TEST_F(FXGrainTest, GrainsOutsideTheCanvasOrTransparentAreDropped) {
  // 101 x 101 cells: the last pixel a grain may start in is 99.
  struct Drop {
    // Already in eighths with the 3 added. 2 is thus one eighth before the canvas, and pixel 100
    // is refused though it has a cell, because a spot starting there could need cell 101.
    int32_t x, y;
    uint32_t color;
    bool lands;
  } drops[] = {
      {Eighths(99, 0), Eighths(50, 0), 0xFF000000, true},
      {Eighths(100, 0), Eighths(50, 0), 0xFF000000, false},
      {Eighths(50, 0), Eighths(100, 0), 0xFF000000, false},
      {Eighths(0, 0) - 1, Eighths(50, 0), 0xFF000000, false},
      {Eighths(50, 0), 2, 0xFF000000, false},
      {Eighths(50, 0), Eighths(50, 0), 0x00FFFFFF, false},
  };
  for (const Drop& d : drops) {
    FXEngineClearCanvas();
    FXEngineResetUpdateRect();
    FXDepositGrain(Canvas(), d.x, d.y, d.color);
    // A dropped grain must not even make a tile, so the tile count shows a drop as surely as the
    // rectangle does.
    EXPECT_EQ(Canvas().TileCount() > 0, d.lands) << d.x << "," << d.y;
    EXPECT_EQ(!Canvas().UpdateRect().IsEmpty(), d.lands) << d.x << "," << d.y;
  }
}

// u and v count 256 to a texel: 0x180 would be halfway from texel 1 to texel 2. alongU blends with
// the texel to the right, acrossV with the row below.
struct SampleCase {
  bool alongU, acrossV;
  int32_t u, v;
  int32_t r;  // red; the other channels follow the same rule
};

TEST_F(FXGrainTest, PatternSamplingInterpolatesOnlyInsideTheImage) {
  // Red: 0 10 / 100 200; alpha 255 everywhere.
  FXImage image;
  image.Resize(2, 2);
  const uint8_t reds[4] = {0, 10, 100, 200};
  for (int i = 0; i < 4; ++i) {
    uint8_t* p = image.Pixels() + i * 4;
    p[0] = p[1] = 0;
    p[2] = reds[i];
    p[3] = 255;
  }
  // Blending one way truncates, blending both ways adds 128 before each shift. The same 0 to 10
  // step at 0xFF therefore gives 9 in the third case and 10 within the last.
  const SampleCase cases[] = {
      {false, false, 0x1FF, 0x1FF, 200},  // nearest
      {true, false, 0x80, 0, 5},          // 0 + (10 x 128) >> 8
      {true, false, 0xFF, 0, 9},          // truncates: 2550 >> 8
      {true, false, 0x1FF, 0, 10},        // right edge: no neighbour
      {false, true, 0x100, 0x40, 57},     // 10 + (190 x 64) >> 8
      {true, true, 0x80, 0x80, 78},       // rows 5, 150 (rounded), then 5 + (145 x 128 + 128) >> 8
      {true, true, 0xFF, 0xFF, 199},      // rows 10 (2550 + 128 >> 8), 200: 10 + 48578 >> 8
  };
  for (const SampleCase& k : cases) {
    const FXGrainColor c = FXSamplePattern(image, k.u, k.v, k.alongU, k.acrossV);
    EXPECT_EQ(c.r, k.r) << k.alongU << k.acrossV << " " << k.u << "," << k.v;
    EXPECT_EQ(c.a, 255);
  }
  // With no texels to read the sample has alpha 0, and a grain of alpha 0 is dropped.
  FXImage empty;
  EXPECT_EQ(FXSamplePattern(empty, 0, 0, true, true).a, 0);
}

// Grey 128 gives the colour itself. Below it the colour is scaled, 100 x 64 / 128 = 50; above it
// the rest up to 255 is added in proportion, 100 + 155 x 127 / 128 = 253, so white ends just short
// of 255. Alpha comes from the texel, never from the colour.
TEST_F(FXGrainTest, TintMapsBlackGreyAndWhiteOntoTheColour) {
  const FXGrainColor c{0, 100, 200, 255};
  struct TintCase {
    FXGrainColor texel, expected;
  } cases[] = {
      {{0, 0, 0, 77}, {0, 0, 0, 77}},
      {{128, 128, 128, 255}, {0, 100, 200, 255}},
      {{64, 64, 64, 9}, {0, 50, 100, 9}},
      {{255, 255, 255, 255}, {253, 253, 254, 255}},
  };
  for (const TintCase& k : cases) {
    const FXGrainColor t = FXTint(k.texel, c);
    EXPECT_EQ(t.r, k.expected.r) << k.texel.r;
    EXPECT_EQ(t.g, k.expected.g) << k.texel.r;
    EXPECT_EQ(t.b, k.expected.b) << k.texel.r;
    EXPECT_EQ(t.a, k.expected.a) << k.texel.r;
  }
}

// One line along y = 10 px: P0 .. P2 2,048 apart give 16 grains from x = 512 to 1536.
TEST_F(FXGrainTest, ALineWalksItsGrainsAndCarriesThePatternOn) {
  FXStrokeRenderer r;
  FXSegment s = {};
  // Positions here are 256 to a pixel, and the drawn part lies between the midpoints of
  // neighbouring points: (0 + 1024) / 2 = 512 and (1024 + 2048) / 2 = 1536. Equal edges make a
  // ribbon without width, for a single line.
  const int32_t xs[3] = {0, 1024, 2048};
  for (int j = 0; j < 3; ++j) {
    s.edge1[j][0] = s.edge2[j][0] = xs[j];
    s.edge1[j][1] = s.edge2[j][1] = 2560;
  }
  s.lineCount = 1;
  s.spacing[0] = s.spacing[1] = 1500;  // du = 1500 / 15 = 100 per grain
  s.opacity[0] = s.opacity[1] = 65536;
  RenderFXSegment(r, *FXEngine().brush, s, 2048, Canvas());
  const FXRect& u = Canvas().UpdateRect();
  EXPECT_EQ(u.left, 1);  // (512 >> 5) - 3 >> 3
  EXPECT_EQ(u.right, 7);
  EXPECT_EQ(u.top, 9);
  EXPECT_EQ(u.bottom, 11);
  // The step is also taken after the last grain, so 16 steps of 100 and not 15. Without it the
  // next segment would sample the same place twice at the join.
  EXPECT_EQ(r.patternU[0], 1600);
  EXPECT_EQ(r.patternU[1], 1600);
  RenderFXSegment(r, *FXEngine().brush, s, 2048, Canvas());
  EXPECT_EQ(r.patternU[0], 3200);  // the next segment goes on where this one ended
}

TEST_F(FXGrainTest, UntintedPatternsPaintTheirOwnColours) {
  // Both ends are set untinted, but only end A gets the pattern: with no parameter driven by a
  // source, end A alone paints.
  FXEngineSetTint(0, 0);
  FXEngineSetTint(0, 1);
  SolidPattern(10, 20, 30, 255, 0);
  Stroke(20, 20, 80, 20);
  const std::vector<FXCell> cells = PaintedCells();
  ASSERT_FALSE(cells.empty());
  for (const FXCell& c : cells) {
    EXPECT_EQ(c.red, 10 * 64);
    EXPECT_EQ(c.green, 20 * 64);
    EXPECT_EQ(c.blue, 30 * 64);
    EXPECT_EQ(c.alpha, 255);
  }
  FXRect stroke;
  FXEngineGetStrokeRect(&stroke);
  EXPECT_LE(stroke.left, 20);
  EXPECT_GE(stroke.right, 78);
}

TEST_F(FXGrainTest, ATintedMidGreyPatternPaintsTheEndColour) {
  // No pattern is set, so this rests on the start-up tip: tinted, with texels of 128, the grey
  // that returns the colour exactly.
  FXEngineSetColor(0xFFC86432, 0);
  Stroke(20, 20, 80, 20);
  const std::vector<FXCell> cells = PaintedCells();
  ASSERT_FALSE(cells.empty());
  for (const FXCell& c : cells) {
    EXPECT_EQ(c.red, 0xC8 * 64);
    EXPECT_EQ(c.green, 0x64 * 64);
    EXPECT_EQ(c.blue, 0x32 * 64);
  }
}

TEST_F(FXGrainTest, WithoutFeatherEveryGrainHasThePointOpacity) {
  // Grains overlap heavily, yet one exact alpha is expected everywhere: refining 127 with another
  // 127 has no difference to add.
  FXEngineSetOpacity(50, 0);
  FXEngineSetSize(12, 0);
  Stroke(20, 20, 80, 20);
  std::vector<FXCell> cells = PaintedCells();
  ASSERT_FALSE(cells.empty());
  for (const FXCell& c : cells) EXPECT_EQ(c.alpha, 127);  // 32,768 x 255 >> 16

  // An edge feather fades the lines near both edges.
  FXEngineClearCanvas();
  FXEngineSetFeatherType(kFXFeatherEdge);
  Stroke(20, 20, 80, 20);
  cells = PaintedCells();
  bool faded = false;
  for (const FXCell& c : cells) faded = faded || c.alpha < 127;
  EXPECT_TRUE(faded);
}

TEST_F(FXGrainTest, TransparentGrainsLeaveTheCanvasUntouchedAlsoWithBleed) {
  // Bleed at full amount may move grains about but must not give them any opacity.
  FXEngineSetOpacity(0, 0);
  FXEngineSetEffectType(0, kFXEffectBleed);
  FXEngineSetEffectAmount(0, 100, 0);
  Stroke(20, 20, 80, 20);
  EXPECT_EQ(Canvas().TileCount(), 0);
  FXRect stroke;
  FXEngineGetStrokeRect(&stroke);
  EXPECT_TRUE(stroke.IsEmpty());
}

TEST_F(FXGrainTest, AFullWidthBorderPaintsEveryGrainInTheBorderColour) {
  // At width 100 no part of the ribbon keeps the brush's own colour, so a single cell with red in
  // it would fail.
  FXEngineSetBorder(1, 100, 0xFF00FF00);
  FXEngineSetSize(10, 0);
  Stroke(20, 20, 80, 20);
  const std::vector<FXCell> cells = PaintedCells();
  ASSERT_FALSE(cells.empty());
  for (const FXCell& c : cells) {
    EXPECT_EQ(c.green, 255 * 64);
    EXPECT_EQ(c.red, 0);
  }
}

TEST_F(FXGrainTest, BleedAndDiffuseScatterGrainsBeyondTheRibbon) {
  FXEngineSetSize(4, 0);
  Stroke(20, 50, 80, 50);
  FXRect plain;
  FXEngineGetStrokeRect(&plain);
  for (int32_t type : {kFXEffectBleed, kFXEffectDiffuse}) {
    FXEngineClearCanvas();
    FXEngineSetEffectType(0, type);
    FXEngineSetEffectAmount(0, 100, 0);
    FXEngineSetSize(type == kFXEffectDiffuse ? 40 : 4, 0);
    Stroke(20, 50, 80, 50);
    FXRect r;
    FXEngineGetStrokeRect(&r);
    EXPECT_FALSE(r.IsEmpty()) << type;
    // Going past the plain stroke on one of these sides is enough; the exact spread is left open.
    EXPECT_TRUE(r.top < plain.top || r.bottom > plain.bottom || r.left < plain.left) << type;
  }
}

class FXSampleTest : public FXGrainTest {
 protected:
  static constexpr int32_t kW = 80, kH = 80;
  static constexpr uint32_t kGrey = 0xFFE6E6E6;
  // The 0x5A fill marks bytes that drawing has not touched. px must stay declared before map,
  // whose initialiser takes its address.
  std::vector<uint8_t> px = std::vector<uint8_t>(kW * kH * 4, 0x5A);
  FXPixelMap map{kW * 4, px.data(), 1};
  const uint8_t* At(int32_t x, int32_t y) const { return &px[size_t(y * kW + x) * 4]; }
};

TEST_F(FXSampleTest, AConstantBrushPaintsEndAOverItsWholeLength) {
  FXEngineSetColor(0xFFC80000, 0);
  FXEngineSetColor(0xFF0000C8, 1);
  FXEngineSetSize(12, 0);
  FXEngineSetSize(30, 1);
  const FXRect area{2, 3, 54, 23};  // the 52 x 20 thumbnail
  FXEngineDrawBrushSample(&map, &area, kGrey);
  int32_t full = 0, background = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint8_t* p = At(x, y);
      EXPECT_EQ(p[0], p[1]) << x << "," << y;  // between grey and pure red: no blue of end B
      EXPECT_EQ(p[3], 255);
      full += p[2] == 0xC8 && p[1] == 0;
      background += p[2] == 0xE6 && p[1] == 0xE6;
    }
  // Loose floors, each four rows' worth of the 1,040 pixels, so that edge blending does not
  // matter.
  EXPECT_GT(full, 52 * 4);
  EXPECT_GT(background, 52 * 4);
  EXPECT_EQ(At(1, 3)[0], 0x5A);  // outside the area
  EXPECT_EQ(At(54, 3)[0], 0x5A);
  EXPECT_EQ(At(2, 23)[0], 0x5A);
  EXPECT_EQ(At(30, 2)[0], 0x5A);

  // A colour driven by a source moves to end B at the far end.
  FXEngineSetDynamics(kFXParamColor, kFXSourcePressure);
  // Row 13 is the middle of the area. Near its left end red outweighs blue, near its right end
  // blue outweighs red.
  FXEngineDrawBrushSample(&map, &area, kGrey);
  EXPECT_LT(At(4, 13)[0], At(4, 13)[2]);
  EXPECT_GT(At(51, 13)[0], At(51, 13)[2]);
}

TEST_F(FXSampleTest, TheAreaIsCutTo64) {
  const FXRect area{0, 0, 75, 75};
  // Pixel 63 takes the background and pixel 64 keeps its fill, which pins the limit on both axes.
  FXEngineDrawBrushSample(&map, &area, 0x00000000);
  EXPECT_EQ(At(63, 63)[0], 0);
  EXPECT_EQ(At(64, 10)[0], 0x5A);
  EXPECT_EQ(At(10, 64)[0], 0x5A);
}

}  // namespace
