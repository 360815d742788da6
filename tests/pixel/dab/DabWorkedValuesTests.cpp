// Worked values of the blend modes and the store functions.
#include "pixel/dab/BrushBlendModes.h"
#include "pixel/dab/DabRecord.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

PixelBGRA8 Grey(uint8_t v, uint8_t a) { return {v, v, v, a}; }

PixelBGRA8 BlendOf(BrushBlendMode mode, PixelBGRA8 p, PixelBGRA8 o) {
  switch (mode) {
#define DAB_MODE(value, name) \
  case value:                 \
    return name::Blend(p, o);
#include "pixel/dab/DabModes.inc"
  }
  ADD_FAILURE() << "no mode " << mode;
  return {};
}

struct ByteCase {
  BrushBlendMode mode;
  uint8_t p, o, x;
};

// One colour byte of paint over base; all three colour bytes carry it.
constexpr ByteCase kByteCases[] = {
    {kBrushNormal, 100, 200, 100},
    {kBrushMultiply, 128, 128, 64},
    {kBrushMultiply, 100, 200, 78},
    {kBrushMultiply, 255, 37, 37},
    {kBrushAdd, 100, 200, 255},
    {kBrushSubtract, 100, 200, 100},
    {kBrushSubtract, 200, 100, 0},
    {kBrushScreen, 0, 77, 77},
    {kBrushScreen, 100, 200, 222},
    {kBrushLighter, 100, 200, 200},
    {kBrushDarker, 100, 200, 100},
    {kBrushDifference, 100, 30, 70},
    {kBrushDifference, 30, 100, 70},
    {kBrushExclusion, 255, 255, 0},
    {kBrushExclusion, 255, 0, 255},
    {kBrushHardLight, 127, 200, 199},
    {kBrushHardLight, 128, 200, 200},
    {kBrushOverlay, 200, 127, 199},
    {kBrushOverlay, 200, 128, 199},
    {kBrushOverlay, 0, 128, 2},
    {kBrushSoftLight, 0, 100, 39},
    {kBrushSoftLight, 255, 100, 161},
    {kBrushColorDodge, 255, 1, 255},
    {kBrushColorDodge, 255, 0, 0},
    {kBrushColorDodge, 128, 128, 255},
    {kBrushColorDodge, 0, 90, 90},
    {kBrushColorBurn, 0, 254, 0},
    {kBrushColorBurn, 0, 255, 255},
    {kBrushColorBurn, 128, 128, 1},
    {kBrushColorBurn, 100, 200, 115},
    {kBrushColorBurn, 255, 90, 90},
    // The smudge brush's examples: the same rules.
    {kBrushHardLight, 100, 200, 157},
    {kBrushHardLight, 200, 100, 188},
    {kBrushOverlay, 100, 200, 189},
    {kBrushOverlay, 200, 100, 157},
    {kBrushOverlay, 255, 200, 254},
    {kBrushSoftLight, 100, 200, 191},
    {kBrushSoftLight, 255, 128, 192},
    {kBrushSoftLight, 128, 1, 2},
    {kBrushExclusion, 50, 100, 110},
    {kBrushExclusion, 127, 128, 127},
};

TEST(BrushBlend, ByteWiseModesGiveTheirWorkedValues) {
  for (const ByteCase& c : kByteCases) {
    const PixelBGRA8 x = BlendOf(c.mode, Grey(c.p, 255), Grey(c.o, 255));
    EXPECT_EQ(x.b, c.x) << BrushBlendModeName(c.mode) << " " << int(c.p) << " over " << int(c.o);
    EXPECT_TRUE(x.g == c.x && x.r == c.x) << BrushBlendModeName(c.mode);
  }
}

TEST(BrushBlend, NormalToScreenBlendAlphaAndTheRestPassThePaintsAlpha) {
  // Multiply by a clear paint gives a clear result; Difference keeps the paint's alpha byte.
  EXPECT_EQ(Multiply::Blend(Grey(9, 0), Grey(9, 200)).a, 0);
  EXPECT_EQ(Add::Blend(Grey(9, 100), Grey(9, 200)).a, 255);
  EXPECT_EQ(Subtract::Blend(Grey(9, 100), Grey(9, 200)).a, 100);
  for (BrushBlendMode m :
       {kBrushDifference, kBrushExclusion, kBrushSoftLight, kBrushHardLight, kBrushOverlay,
        kBrushColorDodge, kBrushColorBurn, kBrushHue, kBrushSaturation, kBrushValue, kBrushColor})
    EXPECT_EQ(BlendOf(m, Grey(9, 77), Grey(200, 200)).a, 77) << BrushBlendModeName(m);
  EXPECT_EQ(Normal::Blend({1, 2, 3, 4}, {9, 9, 9, 9}), (PixelBGRA8{1, 2, 3, 4}));
}

struct HlsCase {
  const char* what;
  BrushBlendMode mode;
  PixelBGRA8 p, o, x;
};

const HlsCase kHlsCases[] = {
    {"saturation of the paint",
     kBrushSaturation,
     {64, 128, 192, 255},
     {60, 100, 150, 255},
     {52, 99, 157, 255}},
    {"grey lightness", kBrushValue, {128, 128, 128, 255}, {60, 100, 150, 255}, {73, 121, 182, 255}},
    {"white paint", kBrushValue, {255, 255, 255, 255}, {60, 100, 150, 255}, {255, 255, 255, 255}},
    {"black paint", kBrushValue, {0, 0, 0, 255}, {60, 100, 150, 255}, {0, 0, 0, 255}},
    {"blue colour", kBrushColor, {255, 0, 0, 255}, {40, 120, 200, 255}, {240, 0, 0, 255}},
    {"grey base under hue", kBrushHue, {200, 10, 90, 255}, {77, 77, 77, 255}, {77, 77, 77, 255}},
};

TEST(BrushBlend, HlsModesGiveTheirWorkedValues) {
  for (const HlsCase& c : kHlsCases) EXPECT_EQ(BlendOf(c.mode, c.p, c.o), c.x) << c.what;
}

TEST(BrushBlend, GreyPaintUnderHueTurnsTheBaseRed) {
  const PixelBGRA8 base = {60, 100, 150, 255};
  const PixelBGRA8 x = Hue::Blend(Grey(128, 255), base);
  // Hue 0 at the base's lightness and saturation: red is the largest channel, blue and green equal.
  EXPECT_EQ(x.b, x.g);
  EXPECT_GT(x.r, x.g);
  EXPECT_NEAR(int(x.r) + x.b, 150 + 60, 1) << x;  // max + min, the lightness, within a level
}

TEST(BrushBlend, EveryByteComesBackUnderAGreyBase) {
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(Hue::Blend({10, 200, 90, 255}, Grey(uint8_t(v), 255)), Grey(uint8_t(v), 255)) << v;
}

// The clone-style (and dodge/burn) and smudge loops compute the HLS modes with their own float
// roundings: the same colour over itself loses a level in different places. Pixels as red, green,
// blue; the paint over the base.
enum class Family { kSource, kSmudge };

PixelBGRA8 Rgb(uint8_t r, uint8_t g, uint8_t b) { return {b, g, r, 255}; }

PixelBGRA8 FamilyBlendOf(Family f, BrushBlendMode mode, PixelBGRA8 p, PixelBGRA8 o) {
  switch (mode) {
#define DAB_MODE(value, name) \
  case value:                 \
    return f == Family::kSource ? SourceRule<name>::Blend(p, o) : SmudgeRule<name>::Blend(p, o);
#include "pixel/dab/DabModes.inc"
  }
  ADD_FAILURE() << "no mode " << mode;
  return {};
}

struct FamilyCase {
  Family family;
  BrushBlendMode mode;
  PixelBGRA8 p, o, x;
};

const FamilyCase kFamilyCases[] = {
    // A colour over itself.
    {Family::kSource, kBrushHue, Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 49)},
    {Family::kSource, kBrushSaturation, Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 49)},
    {Family::kSource, kBrushColor, Rgb(200, 100, 50), Rgb(200, 100, 50), Rgb(200, 100, 49)},
    {Family::kSource, kBrushValue, Rgb(161, 125, 179), Rgb(161, 125, 179), Rgb(160, 125, 179)},
    {Family::kSmudge, kBrushHue, Rgb(68, 32, 130), Rgb(68, 32, 130), Rgb(68, 31, 130)},
    {Family::kSmudge, kBrushSaturation, Rgb(68, 32, 130), Rgb(68, 32, 130), Rgb(67, 31, 130)},
    {Family::kSmudge, kBrushValue, Rgb(68, 32, 130), Rgb(68, 32, 130), Rgb(67, 32, 130)},
    // Grey paint or base: hue 0, or the lightness alone.
    {Family::kSource, kBrushHue, Rgb(128, 128, 128), Rgb(0, 128, 255), Rgb(255, 0, 0)},
    {Family::kSource, kBrushSaturation, Rgb(0, 128, 255), Rgb(128, 128, 128), Rgb(255, 1, 1)},
    {Family::kSource, kBrushSaturation, Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(127, 127, 127)},
    {Family::kSource, kBrushColor, Rgb(128, 128, 128), Rgb(0, 128, 255), Rgb(127, 127, 127)},
    {Family::kSource, kBrushColor, Rgb(0, 255, 0), Rgb(128, 128, 128), Rgb(1, 255, 1)},
    {Family::kSource, kBrushColor, Rgb(0, 255, 0), Rgb(128, 0, 0), Rgb(0, 128, 0)},
    {Family::kSource, kBrushHue, Rgb(0, 255, 0), Rgb(128, 0, 0), Rgb(0, 128, 0)},
    {Family::kSource, kBrushValue, Rgb(0, 128, 255), Rgb(128, 128, 128), Rgb(127, 127, 127)},
    {Family::kSource, kBrushValue, Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(127, 127, 127)},
    {Family::kSource, kBrushValue, Rgb(64, 64, 64), Rgb(255, 0, 0), Rgb(128, 0, 0)},
    {Family::kSource, kBrushHue, Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)},
    {Family::kSmudge, kBrushValue, Rgb(11, 5, 5), Rgb(128, 128, 128), Rgb(8, 8, 8)},
    {Family::kSmudge, kBrushColor, Rgb(128, 128, 128), Rgb(200, 100, 51), Rgb(125, 125, 125)},
    {Family::kSmudge, kBrushHue, Rgb(128, 128, 128), Rgb(200, 100, 51), Rgb(200, 51, 51)},
    {Family::kSmudge, kBrushHue, Rgb(0, 0, 255), Rgb(200, 100, 51), Rgb(51, 51, 200)},
    {Family::kSmudge, kBrushHue, Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)},
    {Family::kSmudge, kBrushSaturation, Rgb(128, 128, 128), Rgb(200, 100, 51), Rgb(125, 125, 125)},
    {Family::kSmudge, kBrushSaturation, Rgb(255, 0, 0), Rgb(128, 128, 128), Rgb(255, 1, 1)},
    {Family::kSmudge, kBrushSaturation, Rgb(255, 0, 0), Rgb(127, 127, 127), Rgb(254, 0, 0)},
    {Family::kSmudge, kBrushSaturation, Rgb(255, 0, 0), Rgb(200, 100, 51), Rgb(251, 82, 0)},
    // A base with a 0 and a 255 under a lightness of one half keeps both; the third drops a level.
    {Family::kSmudge, kBrushValue, Rgb(255, 0, 0), Rgb(0, 255, 128), Rgb(0, 255, 127)},
};

TEST(BrushBlend, EachLoopFamilyRoundsItsHlsModesItsOwnWay) {
  for (const FamilyCase& c : kFamilyCases)
    EXPECT_EQ(FamilyBlendOf(c.family, c.mode, c.p, c.o), c.x)
        << (c.family == Family::kSource ? "clone-style " : "smudge ") << BrushBlendModeName(c.mode)
        << " " << c.p << " over " << c.o;
}

TEST(BrushBlend, EveryFamilyGivesGreyBackAndKeepsThePaintsAlpha) {
  for (Family f : {Family::kSource, Family::kSmudge})
    for (BrushBlendMode m : {kBrushHue, kBrushSaturation, kBrushValue, kBrushColor}) {
      for (int v = 0; v < 256; ++v)
        ASSERT_EQ(FamilyBlendOf(f, m, Grey(uint8_t(v), 255), Grey(uint8_t(v), 255)),
                  Grey(uint8_t(v), 255))
            << BrushBlendModeName(m) << " " << v;
      EXPECT_EQ(FamilyBlendOf(f, m, {30, 90, 200, 77}, {10, 20, 30, 200}).a, 77);
      // Black and white bases stay so in every mode but Value, which takes the paint's lightness.
      if (m != kBrushValue) {
        EXPECT_EQ(FamilyBlendOf(f, m, Rgb(30, 90, 200), Grey(0, 255)), Grey(0, 255));
        EXPECT_EQ(FamilyBlendOf(f, m, Rgb(30, 90, 200), Grey(255, 255)), Grey(255, 255));
      }
    }
  // A grey base under Hue comes back whatever the paint.
  for (int v = 0; v < 256; v += 5)
    EXPECT_EQ(SmudgeRule<Hue>::Blend(Rgb(68, 32, 130), Grey(uint8_t(v), 255)),
              Grey(uint8_t(v), 255));
}

struct StoreCase {
  const char* what;
  PixelStore kind;
  PixelBGRA8 p, o, d;
  uint8_t c;
  PixelBGRA8 x;
};

constexpr PixelBGRA8 kP = {200, 100, 50, 255}, kO = {10, 20, 30, 128};
constexpr PixelBGRA8 kD = {1, 2, 3, 4};

const StoreCase kStoreCases[] = {
    {"over half-clear base", PixelStore::kOverRgb, kP, kO, kD, 128, {136, 73, 42, 192}},
    {"preserve by the frame's alpha",
     PixelStore::kOverRgbPreserve,
     kP,
     kO,
     kD,
     128,
     {13, 21, 29, 129}},
    {"red only", PixelStore::kOverRed, kP, kO, kD, 128, {10, 20, 42, 192}},
    {"red, base alpha", PixelStore::kOverRedPreserve, kP, kO, kD, 128, {10, 20, 38, 160}},
    {"over a clear base", PixelStore::kOverRgb, kP, {10, 20, 30, 0}, kD, 100, {199, 99, 51, 100}},
    {"clear paint under preserve",
     PixelStore::kOverRgbPreserve,
     {200, 100, 50, 0},
     kO,
     {1, 2, 3, 200},
     255,
     {200, 100, 50, 200}},
    {"green over a clear base",
     PixelStore::kOverGreen,
     kP,
     {10, 20, 30, 0},
     kD,
     100,
     {10, 100, 30, 100}},
    {"effective alpha 0 keeps the base", PixelStore::kOverRgb, {200, 100, 50, 0}, kO, kD, 255, kO},
    {"opaque: K from the paint", PixelStore::kOverBlue, kP, kO, kD, 255, {200, 20, 30, 255}},
    {"alpha only", PixelStore::kOverAlpha, {9, 9, 9, 200}, kO, kD, 128, {10, 20, 30, 164}},
    {"alpha only, full weight",
     PixelStore::kOverAlpha,
     {9, 9, 9, 200},
     kO,
     kD,
     255,
     {10, 20, 30, 200}},
    {"rgba, clear paint alpha paints opaque",
     PixelStore::kMixRgba,
     {9, 8, 7, 0},
     kO,
     kD,
     255,
     {9, 8, 7, 255}},
    {"rgba, half weight", PixelStore::kMixRgba, {200, 100, 50, 0}, kO, kD, 128, {105, 60, 40, 192}},
    {"rgb keeps the frame's alpha", PixelStore::kMixRgb, kP, kO, kD, 128, {105, 60, 40, 4}},
    {"mix at weight 0 keeps the frame", PixelStore::kMixRgb, kP, kO, kD, 0, kD},
    {"erase mix", PixelStore::kMixRgbaErase, {200, 100, 50, 0}, kO, kD, 128, {105, 60, 40, 64}},
    {"red mix", PixelStore::kMixRed, kP, kO, kD, 255, {1, 2, 50, 4}},
    {"alpha mix", PixelStore::kMixAlpha, kP, kO, kD, 128, {1, 2, 3, 192}},
    {"erase, opaque base",
     PixelStore::kOverRgbErase,
     {200, 100, 50, 200},
     {10, 20, 30, 250},
     {1, 2, 3, 255},
     255,
     {200, 100, 50, 55}},
    {"erase, thin base",
     PixelStore::kOverRgbErase,
     {200, 100, 50, 200},
     {10, 20, 30, 40},
     {1, 2, 3, 255},
     255,
     {200, 100, 50, 40}},
    {"erase mixes once over an opaque frame",
     PixelStore::kOverRgbErase,
     {200, 100, 50, 0},
     {10, 20, 30, 255},
     {1, 2, 3, 255},
     128,
     {105, 60, 40, 255}},
    {"erase mixes twice over a thin frame",
     PixelStore::kOverRgbErase,
     {200, 100, 50, 0},
     {10, 20, 30, 255},
     {1, 2, 3, 100},
     128,
     {152, 80, 45, 255}},
    {"erase at weight 0 keeps the frame", PixelStore::kOverRgbErase, kP, kO, kD, 0, kD},
};

TEST(PixelStore, MembersGiveTheirWorkedValues) {
  for (const StoreCase& c : kStoreCases)
    EXPECT_EQ(PixelStoreFunction(c.kind)(c.p, c.o, c.d, c.c), c.x)
        << PixelStoreName(c.kind) << ": " << c.what;
}

TEST(PixelStore, MixMembersWriteOnlyTheirChannel) {
  const PixelBGRA8 p = {200, 150, 100, 50}, o = {1, 2, 3, 4}, d = {90, 91, 92, 93};
  struct Only {
    PixelStore kind;
    int changed;  // byte index
  };
  for (Only m : {Only{PixelStore::kMixBlue, 0}, Only{PixelStore::kMixGreen, 1},
                 Only{PixelStore::kMixRed, 2}, Only{PixelStore::kMixAlpha, 3}}) {
    const PixelBGRA8 x = PixelStoreFunction(m.kind)(p, o, d, 200);
    const uint8_t* xb = &x.b;
    const uint8_t* db = &d.b;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(xb[k] != db[k], k == m.changed) << PixelStoreName(m.kind) << " byte " << k;
  }
}

TEST(PixelMath, DivisionAndMixEnds) {
  EXPECT_EQ(Div255(128 * 255), 128u);
  EXPECT_EQ(Div255(255 * 255), 255u);
  EXPECT_EQ(Div255(1 * 255), 1u);
  EXPECT_EQ(MixByte(0, 255, 128), 128u);
  EXPECT_EQ(LerpByte(200, 10, 255), 200u);
  EXPECT_EQ(LerpByte(200, 10, 0), 10u);
}

}  // namespace
}  // namespace dab
