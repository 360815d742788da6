/*
 * Exercises the brush engine through its free functions: a value is set and read back, and where
 * the getters do not reach, the test looks at the state FXEngine() returns. That state is global,
 * so the fixture starts the engine before each test and shuts it down afterwards, which gives a
 * test the defaults to begin from. Brush values come first, then patterns copied in and out of
 * pixel maps, and last the tiled canvas with its stroke and update rectangles. Calls that can fail
 * return 0 for success and 14 for a size that cannot be had.
 */
#include "paint/fxbrush/FXBrushEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "paint/fxbrush/FXEngineState.h"

namespace {

// A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
// FXEngineShutdown also follows a startup that did not return 0.
class FXEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FXEngineStartup(), 0); }
  void TearDown() override { FXEngineShutdown(); }
};

TEST_F(FXEngineTest, StartsWithTheDefaultBrush) {
  EXPECT_EQ(FXEngineGetSize(0), 3);
  EXPECT_EQ(FXEngineGetSize(1), 20);
  EXPECT_EQ(FXEngineGetSpacing(0), 100);
  EXPECT_EQ(FXEngineGetSpacing(5), 300);  // any non-zero end is end B
  EXPECT_EQ(FXEngineGetFeather(0), 50);
  EXPECT_EQ(FXEngineGetEffectAmount(1, 1), 100);
  EXPECT_EQ(FXEngineGetTint(1), 1);
  uint8_t c[4];
  FXEngineGetColor(c, 1);
  EXPECT_EQ(c[0], 32);
  EXPECT_EQ(c[1], 200);
  EXPECT_EQ(c[2], 32);
  EXPECT_EQ(c[3], 255);
  float angle = 0;
  // The return value is the on/off flag. The angle is written out even while the flag is off,
  // which is how the default of 45 can be read here; the border getter below works the same way.
  EXPECT_FALSE(FXEngineGetFixedAngle(&angle));
  EXPECT_EQ(angle, 45);
  float width = 0;
  uint32_t colour = 0;
  EXPECT_EQ(FXEngineGetBorder(&width, &colour), 0);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(colour, 0xFF000000u);
  int32_t w = 0, h = 0;
  FXEngineGetPatternSize(&w, &h, 0);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  const FXEngineState& e = FXEngine();
  EXPECT_EQ(e.brush->ends[1].pattern.Pixels()[0], 128);
  EXPECT_EQ(e.brush->ends[1].pattern.Pixels()[3], 255);
  EXPECT_EQ(e.renderer->currentSize, 2048);
  EXPECT_EQ(e.queue->step, 512);
  EXPECT_EQ(e.sampleCanvas->TileCount(), 1);
  EXPECT_EQ(e.random.State(), 42u);
  EXPECT_EQ(e.featherTable[12345], 255);  // type 0
  // The spline table is read up to and including k = 256 (t = 1), so it needs 257 entries. The b
  // are uniform cubic B-spline weights and the d their derivatives by t: at k = 128 the b are
  // 1/48, 23/48, 23/48 and 1/48. The b sum to one for every t, so the d must sum to zero.
  for (int k = 0; k <= 256; k += 64) {
    const double t = k / 256.0;
    const FXSplineWeights& s = e.queue->spline[k];
    EXPECT_NEAR(s.b[0], (1 - t) * (1 - t) * (1 - t) / 6, 1e-12) << k;
    EXPECT_NEAR(s.b[1], (3 * t * t * t - 6 * t * t + 4) / 6, 1e-12) << k;
    EXPECT_NEAR(s.b[2], (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, 1e-12) << k;
    EXPECT_NEAR(s.b[3], t * t * t / 6, 1e-12) << k;
    EXPECT_NEAR(s.d[0], -(1 - t) * (1 - t) / 2, 1e-12) << k;
    EXPECT_NEAR(s.d[3], t * t / 2, 1e-12) << k;
    EXPECT_NEAR(s.d[0] + s.d[1] + s.d[2] + s.d[3], 0, 1e-12) << k;
  }
}

// Pairs a setter with its getter as plain function pointers, so one loop can drive them all. The
// setters take the value first and the brush end second.
struct ClampCase {
  const char* name;
  void (*set)(float, int32_t);
  double (*get)(int32_t);
  float value;
  double expected;
};

TEST_F(FXEngineTest, SettersClampToTheirRanges) {
  // NaN compares false with everything, so a clamp made of ordinary comparisons can let it
  // through. The setters are expected to turn it into 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ClampCase cases[] = {
      {"size", FXEngineSetSize, FXEngineGetSize, 1200, 999},
      {"size", FXEngineSetSize, FXEngineGetSize, nan, 0},
      {"size", FXEngineSetSize, FXEngineGetSize, 12.5f, 12.5},
      {"spacing", FXEngineSetSpacing, FXEngineGetSpacing, -1, 0},
      {"spacing", FXEngineSetSpacing, FXEngineGetSpacing, 1000, 999},
      {"opacity", FXEngineSetOpacity, FXEngineGetOpacity, -5, 0},
      {"opacity", FXEngineSetOpacity, FXEngineGetOpacity, 101, 100},
      {"feather", FXEngineSetFeather, FXEngineGetFeather, 150, 100},
      {"feather", FXEngineSetFeather, FXEngineGetFeather, nan, 0},
  };
  for (const ClampCase& c : cases) {
    for (int32_t end : {0, 1}) {
      c.set(c.value, end);
      EXPECT_EQ(c.get(end), c.expected) << c.name << " " << c.value << " end " << end;
    }
  }
  // The first argument picks the effect, with 1 meaning the second one, and the last picks the
  // brush end. 250 is cut to 100 and -3 raised to 0, each in its own effect.
  FXEngineSetEffectAmount(1, 250, 0);
  FXEngineSetEffectAmount(0, -3, 0);
  EXPECT_EQ(FXEngineGetEffectAmount(1, 0), 100);
  EXPECT_EQ(FXEngineGetEffectAmount(7, 0), 0);  // any value but 1 is effect 1
  FXEngineSetEffectAmount(1, nan, 1);
  EXPECT_EQ(FXEngineGetEffectAmount(1, 1), 0);
}

TEST_F(FXEngineTest, TypesOutsideTheirValuesBecomeNone) {
  FXEngineSetFeatherType(2);
  EXPECT_EQ(FXEngineGetFeatherType(), 2);
  // The entry at row 100, column 128 of the 256 x 256 table must have moved away from 255, which
  // shows that setting the type rebuilds the table at once.
  EXPECT_NE(FXEngine().featherTable[100 * 256 + 128], 255);
  FXEngineSetFeatherType(7);
  EXPECT_EQ(FXEngineGetFeatherType(), 0);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(FXEngine().featherTable[i], 255) << i;
  FXEngineSetEffectType(1, 4);
  FXEngineSetEffectType(0, 5);
  EXPECT_EQ(FXEngineGetEffectType(1), 4);
  EXPECT_EQ(FXEngineGetEffectType(0), 0);
  FXEngineSetEffectType(3, -1);  // effect 1 again
  EXPECT_EQ(FXEngineGetEffectType(0), 0);
  EXPECT_EQ(FXEngineGetEffectType(1), 4);
}

TEST_F(FXEngineTest, AngleBorderAndDynamicsKeepWhatIsNotSet) {
  float angle = 0;
  FXEngineSetFixedAngle(1, 400);  // stored unclamped
  EXPECT_TRUE(FXEngineGetFixedAngle(&angle));
  EXPECT_EQ(angle, 400);
  // Switching the flag off discards the 90 passed with it, so the earlier 400 is still there when
  // the flag comes on again. The border call with 0 below likewise drops its width and colour.
  FXEngineSetFixedAngle(0, 90);
  EXPECT_FALSE(FXEngineGetFixedAngle(&angle));
  EXPECT_EQ(angle, 400);

  float width = 0;
  uint32_t colour = 0;
  FXEngineSetBorder(1, 25, 0xFF112233);
  FXEngineSetBorder(0, 99, 0xFFFFFFFF);
  EXPECT_EQ(FXEngineGetBorder(&width, &colour), 0);
  EXPECT_EQ(width, 25);
  EXPECT_EQ(colour, 0xFF112233u);

  FXEngineSetDynamics(7, 3);
  FXEngineSetDynamics(0, 99);  // unchecked
  EXPECT_EQ(FXEngineGetDynamics(7), 3);
  EXPECT_EQ(FXEngineGetDynamics(0), 99);
  // Slot 4 has not been set and still reads 0, so writing slots 7 and 0 did not spill into it.
  EXPECT_EQ(FXEngineGetDynamics(4), 0);

  // The colour goes in as 0xAARRGGBB and comes out as bytes in the order blue, green, red, alpha.
  FXEngineSetColor(0x80A1B2C3, 0);
  uint8_t c[4];
  FXEngineGetColor(c, 0);
  EXPECT_EQ(c[0], 0xC3);
  EXPECT_EQ(c[1], 0xB2);
  EXPECT_EQ(c[2], 0xA1);
  EXPECT_EQ(c[3], 0x80);
  FXEngineSetTint(0, 0);
  EXPECT_EQ(FXEngineGetTint(0), 0);
  EXPECT_EQ(FXEngineGetTint(1), 1);
}

TEST_F(FXEngineTest, PatternsCopyInAndOutWithTheirAlphaModes) {
  // A 4 x 3 source whose pixel (x, y) is (x, y, 7, 10 * x + y).
  std::vector<uint8_t> src(4 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Rows are 16 bytes apart: 4 pixels of 4 bytes. The alpha encodes the position, so (2, 1)
      // holds 10 x 2 + 1 = 21 and a misplaced copy shows.
      uint8_t* p = &src[size_t(y * 16 + x * 4)];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 7;
      p[3] = uint8_t(10 * x + y);
    }
  // Right and bottom are exclusive: 4 - 1 = 3 columns and 3 - 1 = 2 rows.
  const FXRect area{1, 1, 4, 3};  // 3 x 2
  struct Mode {
    int32_t mode;
    uint8_t alphaOf21;  // pattern alpha of source pixel (2, 1)
  };
  // Mode 1 takes the alpha as it is, mode 2 inverts it (255 - 21 = 234) and mode 0 ignores it and
  // stores 255. Mode 0 runs last on purpose for the copies out below, which start from a pattern
  // whose alpha is 255 throughout.
  for (const Mode m : {Mode{1, 21}, Mode{2, 234}, Mode{0, 255}}) {
    FXPixelMap map{16, src.data(), m.mode};
    ASSERT_EQ(FXEngineSetPattern(&map, &area, 1), 0);
    int32_t w = 0, h = 0;
    FXEngineGetPatternSize(&w, &h, 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const uint8_t* p = FXEngine().brush->ends[1].pattern.Pixels() + 4;  // pattern (1, 0)
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], m.alphaOf21) << "mode " << m.mode;
  }

  // Out again into a 5 x 5 area: only the pattern's 3 x 2 is written, alpha by the mode.
  for (const int32_t mode : {0, 1, 2}) {
    // 0xEE marks bytes that have not been written.
    std::vector<uint8_t> dst(6 * 6 * 4, 0xEE);
    FXPixelMap out{24, dst.data(), mode};
    const FXRect into{1, 1, 6, 6};
    FXEngineCopyPattern(&out, &into, 1);
    const uint8_t* q = &dst[size_t(1 * 24 + 2 * 4)];  // pattern (1, 0)
    EXPECT_EQ(q[0], 2);
    // From a stored alpha of 255, mode 1 writes 255, mode 2 writes 255 - 255 = 0, and mode 0
    // leaves the destination's alpha byte alone.
    EXPECT_EQ(q[3], mode == 1 ? 255 : mode == 2 ? 0 : 0xEE) << mode;
    EXPECT_EQ(dst[size_t(1 * 24 + 4 * 4)], 0xEE);  // right of the pattern
    EXPECT_EQ(dst[size_t(3 * 24 + 1 * 4)], 0xEE);  // below it
  }

  // An empty area empties the pattern; copying an empty pattern writes nothing.
  FXPixelMap map{16, src.data(), 1};
  const FXRect none{2, 2, 2, 5};
  EXPECT_EQ(FXEngineSetPattern(&map, &none, 0), 0);
  int32_t w = 1, h = 1;
  FXEngineGetPatternSize(&w, &h, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  FXEngineCopyPattern(&map, &area, 0);
  // This is the first byte of pixel (1, 1), the top left of the area, and still holds its x of 1.
  EXPECT_EQ(src[4 * 4 + 4], 1);
}

TEST_F(FXEngineTest, APatternTooLargeToHaveIsReportedAs14) {
  std::vector<uint8_t> px(4);
  FXPixelMap map{4, px.data(), 1};
  // The width, INT32_MAX - INT32_MIN, does not fit in 32 bits. The source has a single pixel, so
  // the size must be refused before pixels are read.
  const FXRect huge{INT32_MIN, 0, INT32_MAX, 2};
  EXPECT_EQ(FXEngineSetPattern(&map, &huge, 0), 14);
  const FXRect big{0, 0, 0x7FFFFFF, 0x7FFFFFF};  // 2^58 bytes
  EXPECT_EQ(FXEngineSetPattern(&map, &big, 0), 14);
}

TEST_F(FXEngineTest, CanvasSizeClearsOrDiscards) {
  FXEngineState& e = FXEngine();
  ASSERT_EQ(FXEngineSetCanvasSize(100, 64), 0);
  // The canvas has one more cell than pixels in each direction. The expected tile counts fit tiles
  // of 64 cells a side: 101 cells need 2 and 65 need 2.
  EXPECT_EQ(e.canvas.WidthCells(), 101);
  EXPECT_EQ(e.canvas.HeightCells(), 65);
  EXPECT_EQ(e.canvas.TilesAcross(), 2);
  EXPECT_EQ(e.canvas.TilesDown(), 2);

  // Asking for a cell to write allocates its tile; (70, 64) lies in tile (1, 1), so the allocated
  // range runs from 1 to an exclusive 2. Reading never allocates, and gives null where no tile
  // exists.
  FXCell* cell = e.canvas.CellForWriting(70, 64);
  ASSERT_NE(cell, nullptr);
  cell->count = 5;
  EXPECT_EQ(e.canvas.TileCount(), 1);
  EXPECT_EQ(e.canvas.AllocatedTiles().left, 1);
  EXPECT_EQ(e.canvas.AllocatedTiles().bottom, 2);
  EXPECT_EQ(e.canvas.CellForReading(70, 64)->count, 5);
  EXPECT_EQ(e.canvas.CellForReading(0, 0), nullptr);
  EXPECT_EQ(e.canvas.CellForWriting(101, 0), nullptr);  // outside the cells
  EXPECT_EQ(e.canvas.CellForWriting(-1, 0), nullptr);

  // Rectangles are clamped to the canvas on the way out.
  e.strokeRect = FXRect{-5, -5, 500, 500};
  // Just the overhanging edges move: top -2 becomes 0 and right 200 becomes 100. The limit is the
  // 100 x 64 pixels, not the 101 x 65 cells.
  e.canvas.UpdateRect() = FXRect{10, -2, 200, 20};
  FXRect r;
  FXEngineGetStrokeRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 64);
  FXEngineGetUpdateRect(&r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 20);

  // The same size clears, keeping the index.
  ASSERT_EQ(FXEngineSetCanvasSize(100, 64), 0);
  EXPECT_EQ(e.canvas.TileCount(), 0);
  EXPECT_EQ(e.canvas.CellForReading(70, 64), nullptr);
  EXPECT_TRUE(e.strokeRect.IsEmpty());
  EXPECT_TRUE(e.canvas.UpdateRect().IsEmpty());

  e.canvas.CellForWriting(3, 3);
  ASSERT_EQ(FXEngineSetCanvasSize(300, 10), 0);
  EXPECT_EQ(e.canvas.TileCount(), 0);
  EXPECT_EQ(e.canvas.TilesAcross(), 5);
  EXPECT_EQ(e.canvas.TilesDown(), 1);

  e.canvas.CellForWriting(3, 3);
  e.strokeRect = FXRect{1, 1, 4, 4};
  e.canvas.UpdateRect() = FXRect{1, 1, 4, 4};
  // Unlike setting the canvas size, clearing keeps the update rectangle, so a caller who wants
  // that empty too must reset it separately.
  FXEngineClearCanvas();
  EXPECT_EQ(e.canvas.TileCount(), 0);
  EXPECT_TRUE(e.strokeRect.IsEmpty());
  EXPECT_FALSE(e.canvas.UpdateRect().IsEmpty());  // only the reset empties it
  FXEngineResetUpdateRect();
  EXPECT_TRUE(e.canvas.UpdateRect().IsEmpty());
}

TEST_F(FXEngineTest, ACanvasTooLargeIsReportedAs14) {
  EXPECT_EQ(FXEngineSetCanvasSize(INT32_MAX, INT32_MAX), 14);
  EXPECT_EQ(FXEngineSetCanvasSize(1 << 30, 1 << 30), 14);
  FXRect r{};
  FXEngine().strokeRect = FXRect{0, 0, 50, 50};
  FXEngineGetStrokeRect(&r);
  EXPECT_EQ(r.right, 0);                        // no size survives the failure
  ASSERT_EQ(FXEngineSetCanvasSize(10, 10), 0);  // and a usable one can follow
  EXPECT_NE(FXEngine().canvas.CellForWriting(10, 10), nullptr);
}

// The restarted engine must not take 40 x 30 for an unchanged size and merely clear, because the
// cells have to be built anew after a shutdown.
TEST_F(FXEngineTest, ARestartedEngineBuildsTheCanvasOfTheSameSizeAgain) {
  ASSERT_EQ(FXEngineSetCanvasSize(40, 30), 0);
  FXEngineShutdown();
  ASSERT_EQ(FXEngineStartup(), 0);
  ASSERT_EQ(FXEngineSetCanvasSize(40, 30), 0);
  EXPECT_EQ(FXEngine().canvas.WidthCells(), 41);
  EXPECT_NE(FXEngine().canvas.CellForWriting(40, 30), nullptr);
}

}  // namespace
