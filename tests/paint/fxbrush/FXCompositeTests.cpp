/*
 * Checks how painted canvas cells are blended and written into a destination pixel map.
 * FXBlendPixel is tested directly, with one source colour over one pixel; the rest goes through
 * FXEngineCompositeRect, which combines the canvas with optional base, under, over and mask maps.
 * The tests set cells in the engine's global canvas, composite an area into a prefilled Map and
 * compare single pixels as 0xAARRGGBB. The engine must be started and the canvas sized before a
 * cell can be set.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXComposite.h"
#include "paint/fxbrush/FXEngineState.h"

namespace {

// The source alpha is passed separately as a; the one inside s is 0 in the cases here. d is the
// pixel before the blend and expected the same pixel after it.
struct BlendCase {
  int32_t mode;
  FXGrainColor s;
  int32_t a;
  FXGrainColor d, expected;
};

constexpr int32_t kW = 8, kH = 6;

// Owns the pixels and an FXPixelMap that points into them. A copied Map would still point at the
// first one's pixels, so pass it by reference.
struct Map {
  std::vector<uint8_t> px;
  FXPixelMap map;
  Map(uint32_t argb, int32_t mode) : px(size_t(kW) * kH * 4) {
    // Bytes are stored blue, green, red, alpha; At puts them together again in the same order.
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = uint8_t(argb);
      px[i + 1] = uint8_t(argb >> 8);
      px[i + 2] = uint8_t(argb >> 16);
      px[i + 3] = uint8_t(argb >> 24);
    }
    map = FXPixelMap{kW * 4, px.data(), mode};
  }
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t* p = &px[size_t(y * kW + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
};
// The defaults composite the plain canvas onto the backdrop. Opacity is out of 256, which leaves
// alpha unchanged (255 x 256 >> 8 = 255), and zero in either mask lets all channels through.
struct Options {
  const FXPixelMap* base = nullptr;
  const FXPixelMap* under = nullptr;
  const FXPixelMap* over = nullptr;
  const FXPixelMap* mask = nullptr;
  uint8_t maskInverted = 0, colorOnly = 0;
  int32_t opacity = 256, fields = 0, mode = 0, writeMask = 0, channelMask = 0;
  uint32_t backdrop = 0;
};

class FXCompositeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FXEngineStartup(), 0);
    ASSERT_EQ(FXEngineSetCanvasSize(kW, kH), 0);
  }
  void TearDown() override { FXEngineShutdown(); }

  // A cell of the given coverage count, alpha and colour.
  static void SetCell(int32_t x, int32_t y, int32_t count, int32_t alpha, int32_t r, int32_t g,
                      int32_t b) {
    // The cell must lie inside the canvas, because CellForWriting gives null outside it and the
    // result is used unchecked. A count of 64 is full coverage. Colours are stored times 64, so
    // 255 becomes 16320, which fits in 16 bits.
    FXCell* c = FXEngine().canvas.CellForWriting(x, y);
    c->count = uint8_t(count);
    c->alpha = uint8_t(alpha);
    c->red = int16_t(r * 64);
    c->green = int16_t(g * 64);
    c->blue = int16_t(b * 64);
  }
  static void Composite(Map& dest, const Options& o, FXRect area = FXRect{0, 0, kW, kH}) {
    // The destination origin is the area's own corner, raised to 0 where negative, so a canvas
    // pixel lands at the same coordinates in dest.
    FXEngineCompositeRect(&area, &dest.map, area.left < 0 ? 0 : area.left,
                          area.top < 0 ? 0 : area.top, o.backdrop, o.base, o.under, o.over, o.mask,
                          o.maskInverted, o.colorOnly, o.opacity, o.fields, o.mode, o.writeMask,
                          o.channelMask);
  }
};

// Worked by hand from the rules; d opaque unless its alpha says otherwise.
TEST_F(FXCompositeTest, BlendModesGiveTheirWorkedValues) {
  // In red, multiply gives 200 x 100 >> 8 = 78 and screen gives 255 - (55 x 155 >> 8) = 222. The
  // blue of 255 in d1 shows the rounding: 50 x 255 >> 8 is 49, not 50.
  const FXGrainColor s1{200, 100, 50, 0}, d1{100, 200, 255, 255};
  const FXGrainColor s2{200, 0, 255, 0}, d2{100, 200, 50, 255};
  const BlendCase cases[] = {
      {kFXBlendMultiply, s1, 255, d1, {78, 78, 49, 255}},
      {kFXBlendScreen, s1, 255, d1, {222, 222, 255, 255}},
      {kFXBlendOverlay, s2, 255, d2, {178, 114, 130, 255}},
      {kFXBlendDifference, s1, 255, d1, {100, 100, 205, 255}},
      {kFXBlendExclusion, s2, 255, d2, {142, 200, 204, 255}},
      {kFXBlendDarken, s1, 255, d1, {100, 100, 50, 255}},
      {kFXBlendLighten, s1, 255, d1, {200, 200, 255, 255}},
      {kFXBlendColorDodge, {255, 128, 0, 0}, 255, {100, 100, 100, 255}, {255, 200, 100, 255}},
      {kFXBlendColorBurn, {0, 127, 255, 0}, 255, {200, 200, 200, 255}, {0, 145, 200, 255}},
      {kFXBlendSoftLight, {128, 0, 255, 0}, 255, {100, 128, 100, 255}, {100, 64, 161, 255}},
      {kFXBlendHardLight, {128, 0, 255, 0}, 255, {100, 128, 100, 255}, {102, 0, 255, 255}},
      {kFXBlendHue, {255, 0, 0, 0}, 255, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {kFXBlendSaturation, {90, 90, 90, 0}, 255, {255, 0, 0, 255}, {128, 128, 128, 255}},
      {kFXBlendColor, {0, 255, 0, 0}, 255, {128, 128, 128, 255}, {1, 255, 1, 255}},
      {kFXBlendLuminosity, {255, 255, 255, 0}, 255, {255, 0, 0, 255}, {255, 255, 255, 255}},
      // Behind paints only into transparency: A' = 65 + 126, a = D[191, 126] = 168.
      {kFXBlendBehind, {200, 0, 0, 0}, 255, {100, 100, 100, 255}, {100, 100, 100, 255}},
      {kFXBlendBehind, {200, 0, 0, 0}, 255, {100, 100, 100, 128}, {165, 34, 34, 191}},
      // A half-transparent d fades the result back toward s: 78 + (122 x 127 >> 8).
      {kFXBlendMultiply, s1, 255, {100, 200, 255, 128}, {138, 88, 49, 255}},
      {kFXBlendMultiply, s1, 77, {1, 2, 3, 0}, {200, 100, 50, 77}},
      // Any other value paints the source.
      {99, s1, 255, d1, {200, 100, 50, 255}},
      {-1, s1, 255, d1, {200, 100, 50, 255}},
  };
  for (const BlendCase& k : cases) {
    // FXBlendPixel writes its result into d, so each case works on a copy.
    FXGrainColor d = k.d;
    FXBlendPixel(k.mode, k.s, k.a, d);
    EXPECT_EQ(d.r, k.expected.r) << "mode " << k.mode;
    EXPECT_EQ(d.g, k.expected.g) << "mode " << k.mode;
    EXPECT_EQ(d.b, k.expected.b) << "mode " << k.mode;
    EXPECT_EQ(d.a, k.expected.a) << "mode " << k.mode;
  }
}

TEST_F(FXCompositeTest, SoftLightAndHardLightAtMidGreyStayNearD) {
  for (int32_t d = 0; d < 256; ++d) {
    FXGrainColor px{d, d, d, 255};
    FXBlendPixel(kFXBlendSoftLight, {128, 128, 128, 0}, 255, px);
    EXPECT_EQ(px.r, d);
    // The pixel is filled again before each blend, since the previous one overwrote it.
    px = {d, d, d, 255};
    FXBlendPixel(kFXBlendHardLight, {128, 128, 128, 0}, 255, px);
    // Hard light at 128 is slightly off neutral: d = 0 gives 255 - (255 x 127 >> 7) = 2, the
    // largest gap, while d = 255 stays 255.
    EXPECT_EQ(px.r, 255 - (((255 - d) * 127) >> 7));
    EXPECT_LE(px.r - d, 2);
    px = {d, d, d, 255};
    FXBlendPixel(kFXBlendColorDodge, {255, 255, 255, 0}, 255, px);
    // Dodging with 255 multiplies d by 256, so 0 stays 0 and everything from 1 upwards is clamped
    // to 255.
    EXPECT_EQ(px.r, d * 256 > 255 ? 255 : d * 256);
  }
}

TEST_F(FXCompositeTest, AnEmptyCanvasWritesTheBackdropInsideTheAreaOnly) {
  Map dest(0x11223344, 1);
  Options o;
  o.backdrop = 0xFF102030;
  // Right and bottom are exclusive, so columns 1 to 4 and rows 1 to 3 are written. The old
  // 0x11223344 must remain just outside.
  Composite(dest, o, FXRect{1, 1, 5, 4});
  EXPECT_EQ(dest.At(1, 1), 0xFF102030u);
  EXPECT_EQ(dest.At(4, 3), 0xFF102030u);
  EXPECT_EQ(dest.At(0, 1), 0x11223344u);
  EXPECT_EQ(dest.At(5, 1), 0x11223344u);
  EXPECT_EQ(dest.At(1, 4), 0x11223344u);
  // An area past the canvas is cut to it; one wholly outside writes nothing.
  Map clipped(0x11223344, 1);
  Composite(clipped, o, FXRect{-3, -3, 100, 100});
  EXPECT_EQ(clipped.At(kW - 1, kH - 1), 0xFF102030u);
  Map none(0x11223344, 1);
  // The area starts at column kW, one past the last pixel, so nothing is left after cutting.
  Composite(none, o, FXRect{kW, 0, kW + 4, kH});
  EXPECT_EQ(none.At(0, 0), 0x11223344u);
}

// One composited pixel at (2, 2). A count of 0 leaves the canvas empty. The options are built by a
// function that receives the base map, because that map is made anew for each case.
struct PixelCase {
  const char* what;
  int32_t count, cellAlpha;
  uint32_t base;
  int32_t baseMode;
  Options (*options)(const FXPixelMap* base);
  uint32_t expected;
};

TEST_F(FXCompositeTest, OnePixelThroughEachStep) {
  // These are static so that the lambdas below can use them without a capture; a capturing lambda
  // would not convert to the function pointer in PixelCase.
  static Map mask(0, 1);  // one byte a pixel: the rows of this map serve as the mask
  static Map under(0xFF0000FF, 0), over(0x80FFFFFF, 1);
  const PixelCase cases[] = {
      {"full cell replaces the base", 64, 255, 0xFF405060, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         return o;
       },
       0xFFC80000},
      // a = 128 over alpha 128: A' = 192, f = D[192, 128] = 170.
      {"over rule", 32, 255, 0x80646464, 1,
       [](const FXPixelMap* b) {
         // With f = 170, red becomes 100 + (100 x 170 >> 8) = 166 = 0xA6, and green 100 + (-100 x
         // 170 >> 8) = 33 = 0x21, as the shift rounds down.
         Options o;
         o.base = b;
         return o;
       },
       0xC0A62121},
      {"opacity", 64, 255, 0xFF000000, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         o.opacity = 128;  // a = 127: 200 x 127 >> 8
         return o;
       },
       0xFF630000},
      {"cell alpha", 64, 128, 0xFF000000, 1,
       [](const FXPixelMap* b) {
         // The cell's alpha of 128 weakens full coverage to the same result as opacity 128 above:
         // 99, or 0x63.
         Options o;
         o.base = b;
         return o;
       },
       0xFF630000},
      {"inverted mask of 255 hides the canvas", 64, 255, 0xFF405060, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         // The mask is shared between cases, so each one that uses it fills it first. The fill
         // runs just before its own composite.
         std::memset(mask.px.data(), 255, mask.px.size());
         o.mask = &mask.map;
         o.maskInverted = 1;
         return o;
       },
       0xFF405060},
      {"mask of 0 hides the canvas", 64, 255, 0xFF405060, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         std::memset(mask.px.data(), 0, mask.px.size());
         o.mask = &mask.map;
         return o;
       },
       0xFF405060},
      {"colour only keeps the base alpha", 64, 255, 0x40405060, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         o.colorOnly = 1;
         o.writeMask = 15;
         return o;
       },
       0x40C80000},
      {"channel mask keeps green and blue", 64, 255, 0xFF405060, 1,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         // Bit 1 lets through the canvas's red alone, so green and blue stay those of the base.
         o.channelMask = 1;
         return o;
       },
       0xFFC85060},
      {"base alpha mode 0 reads opaque", 32, 255, 0x00000000, 0,
       [](const FXPixelMap* b) {
         Options o;
         // The stored base alpha of 0 is ignored. Half coverage then gives 200 x 128 >> 8 = 100 =
         // 0x64 on opaque black.
         o.base = b;
         return o;
       },
       0xFF640000},
      {"base alpha mode 3 reads its alpha as grey", 0, 0, 0x80FFFFFF, 3,
       [](const FXPixelMap* b) {
         Options o;
         o.base = b;
         return o;
       },
       0xFF808080},
      {"under layer shows through transparency", 0, 0, 0, 1,
       [](const FXPixelMap*) {
         Options o;
         o.under = &under.map;
         return o;
       },
       0xFF0000FF},
      {"over layer lies on top", 64, 255, 0, 1,
       [](const FXPixelMap*) {
         Options o;
         o.over = &over.map;  // 200 + (55 x 128 >> 8), 0 + (255 x 128 >> 8)
         return o;
       },
       0xFFE37F7F},
      {"write mask alpha in mode 3 is the luminance", 64, 255, 0, 1,
       [](const FXPixelMap*) {
         Options o;
         o.writeMask = 8;
         return o;
       },
       0x3D223344},  // (79 x 200) >> 8 = 61; colour bytes untouched
  };
  for (const PixelCase& k : cases) {
    // The canvas keeps its cells between cases, so the last one's must go first.
    FXEngineClearCanvas();
    if (k.count) SetCell(2, 2, k.count, k.cellAlpha, 200, 0, 0);
    Map base(k.base, k.baseMode);
    // The destination's alpha mode hangs on the words "mode 3 is" in the case name, so rewording
    // that name changes what is tested.
    Map dest(0x11223344, std::strstr(k.what, "mode 3 is") ? 3 : 1);
    Composite(dest, k.options(&base.map), FXRect{2, 2, 3, 3});
    EXPECT_EQ(dest.At(2, 2), k.expected) << k.what << std::hex << " got " << dest.At(2, 2);
  }
}

TEST_F(FXCompositeTest, FieldsSkipRowsByTheirCanvasParity) {
  for (int32_t fields : {1, 2}) {
    Map dest(0x11223344, 1);
    Options o;
    o.backdrop = 0xFF000000;
    o.fields = fields;
    Composite(dest, o);
    for (int32_t y = 0; y < kH; ++y) {
      // Field 1 writes the even rows and field 2 the odd ones; skipped rows keep their old pixels.
      const bool skipped = fields == 1 ? (y & 1) : !(y & 1);
      EXPECT_EQ(dest.At(3, y), skipped ? 0x11223344u : 0xFF000000u) << fields << " row " << y;
    }
  }
}

TEST_F(FXCompositeTest, TheCanvasLandsAtTheDestinationOffset) {
  SetCell(1, 1, 64, 255, 0, 255, 0);
  Map dest(0, 1);
  const FXRect area{1, 1, 2, 2};
  // Canvas pixel (1, 1) is sent to (5, 4), so the destination's own (1, 1) must stay 0.
  FXEngineCompositeRect(&area, &dest.map, 5, 4, 0xFF000000, nullptr, nullptr, nullptr, nullptr, 0,
                        0, 256, 0, 0, 0, 0);
  EXPECT_EQ(dest.At(5, 4), 0xFF00FF00u);
  EXPECT_EQ(dest.At(1, 1), 0u);
}

}  // namespace
