// The dodge/burn loop: the table's value by the stroke's coverage, never applied twice within a
// stroke, the alpha through the table or left to the store, and the ports placed by their bounds.
#include <array>
#include <utility>

#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

// A table that keeps every byte but the entries given.
std::array<uint8_t, 256> TableWith(std::initializer_list<std::pair<int, int>> entries) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(i);
  for (auto [from, to] : entries) t[size_t(from)] = uint8_t(to);
  return t;
}

// The entries of the six tables the tests need.
const std::array<uint8_t, 256> kDodgeHilites = TableWith({{100, 197}, {255, 255}});
const std::array<uint8_t, 256> kDodgeMidtones = TableWith({{64, 128}, {100, 160}, {255, 255}});
const std::array<uint8_t, 256> kDodgeShadows = TableWith({{100, 178}, {255, 255}});
const std::array<uint8_t, 256> kBurnHilites = TableWith({{100, 50}, {255, 127}});
const std::array<uint8_t, 256> kBurnMidtones = TableWith({{100, 38}, {255, 253}});
const std::array<uint8_t, 256> kBurnShadows = TableWith({{100, 0}, {255, 254}});

// A 6 x 6 frame of grey `under` under a 2 x 2 tip of `weight` at (2, 2); the base and the
// destination hold the same pixels.
struct Dodge : DabScene {
  Dodge(const std::array<uint8_t, 256>& table, uint8_t under, uint8_t weight)
      : DabScene(MakeRect(0, 0, 6, 6), MakeRect(0, 0, 2, 2)) {
    base.Fill({under, under, under, 255});
    dest.Fill({under, under, under, 255});
    tip.FillBytes(weight);
    record.dabMatrix = Translation(2, 2);
    record.dodgeTable = table.data();
  }
};

TEST(DodgeBurnDabLoop, FullDabTakesTheTablesValue) {
  struct Case {
    const char* table;
    const std::array<uint8_t, 256>* t;
    uint8_t expected;
  };
  const Case cases[] = {
      {"dodge hilites", &kDodgeHilites, 197}, {"dodge midtones", &kDodgeMidtones, 160},
      {"dodge shadows", &kDodgeShadows, 178}, {"burn hilites", &kBurnHilites, 50},
      {"burn midtones", &kBurnMidtones, 38},  {"burn shadows", &kBurnShadows, 0}};
  for (const Case& c : cases) {
    Dodge d(*c.t, 100, 255);
    d.record.protectMask = 0;  // RGBA, the alpha through the table
    DodgeBurnDabDispatch(d.record);
    const PixelBGRA8 p = d.dest.Get(2, 2);
    EXPECT_TRUE(p.b == c.expected && p.g == c.expected && p.r == c.expected) << c.table << " " << p;
    EXPECT_EQ(p.a, (*c.t)[255]) << c.table;
    EXPECT_EQ(d.dest.Get(1, 1), (PixelBGRA8{100, 100, 100, 255})) << "coverage 0: kept";
  }
}

TEST(DodgeBurnDabLoop, ValueRoundsAsTheCloneStyleLoopsDo) {
  // Through a table that keeps every byte, red 161, green 125, blue 179 over itself in Value.
  const std::array<uint8_t, 256> keep = TableWith({});
  Dodge d(keep, 0, 255);
  d.record.blendMode = kBrushValue;
  d.base.Fill({179, 125, 161, 255});
  d.dest.Fill({179, 125, 161, 255});
  DodgeBurnDabDispatch(d.record);
  EXPECT_EQ(d.dest.Get(2, 2), (PixelBGRA8{179, 125, 160, 255}));
}

TEST(DodgeBurnDabLoop, CoverageRisesTowardTheOpacityAndTheTableIsAppliedOnce) {
  // Opacity 0.5 (127): each dab of weight 128 raises the coverage 64, 96, 112, 120, and the
  // destination follows mix(T[u], u, coverage); a full-weight dab stops at 127: 96, every time.
  struct Case {
    uint8_t weight;
    uint8_t expected[4];
  };
  for (const Case& c : {Case{128, {80, 88, 92, 94}}, Case{255, {96, 96, 96, 96}}}) {
    Dodge d(kDodgeMidtones, 64, c.weight);
    d.record.opacity = 0.5;
    for (int pass = 0; pass < 4; ++pass) {
      DodgeBurnDabDispatch(d.record);
      EXPECT_EQ(d.dest.Get(2, 2).r, c.expected[pass])
          << "weight " << int(c.weight) << " pass " << pass;
    }
    EXPECT_EQ(d.buffer.Get(2, 2).r, 128) << "the buffer holds T[u]";
  }
}

TEST(DodgeBurnDabLoop, AlphaThroughTheTableOrLeftToTheStore) {
  // "Dodge Alpha" under burn hilites at weight 128: div255(255 x 127) + div255(128 x 127).
  Dodge dodgeAlpha(kBurnHilites, 100, 128);
  dodgeAlpha.record.protectMask = 0;
  dodgeAlpha.buffer.Fill({0, 0, 0, 255});  // a stroke that already reached full coverage
  DodgeBurnDabDispatch(dodgeAlpha.record);
  EXPECT_EQ(dodgeAlpha.dest.Get(2, 2).a, 127);
  Dodge half(kBurnHilites, 100, 128);
  half.record.protectMask = 0;
  half.buffer.Fill({0, 0, 0, 128});
  half.tip.FillBytes(0);
  DodgeBurnDabDispatch(half.record);
  EXPECT_EQ(half.dest.Get(2, 2).a, 191);
  // "Paint Alpha": the store's alpha, 255 at full weight over any under alpha.
  Dodge paintAlpha(kBurnHilites, 100, 255);
  paintAlpha.record.protectMask = 0;
  paintAlpha.record.paintsAlpha = true;
  paintAlpha.base.Fill({100, 100, 100, 40});
  DodgeBurnDabDispatch(paintAlpha.record);
  EXPECT_EQ(paintAlpha.dest.Get(2, 2).a, 255);
  // The alpha channel alone: the colour stays, the alpha is T[under alpha].
  Dodge alphaOnly(kBurnHilites, 100, 255);
  alphaOnly.record.protectMask = 0xFFFFFF00;
  DodgeBurnDabDispatch(alphaOnly.record);
  EXPECT_EQ(alphaOnly.dest.Get(2, 2), (PixelBGRA8{100, 100, 100, 127}));
}

TEST(DodgeBurnDabLoop, PortsArePlacedByTheirOwnBounds) {
  Dodge d(kDodgeHilites, 0, 255);
  // A base of the same size whose bounds start at (10, 10) lends its first pixel to (10, 10).
  TestSurface under(MakeRect(10, 10, 16, 16), 4, 8);
  under.Fill({0, 0, 0, 255});
  under.Set(12, 12, {100, 100, 100, 255});
  d.record.basePort = under.Surface();
  d.record.destPort.mBounds = MakeRect(10, 10, 16, 16);
  d.record.bufferPort.mBounds = MakeRect(10, 10, 16, 16);
  d.record.dabMatrix = Translation(12, 12);
  DodgeBurnDabDispatch(d.record);
  EXPECT_EQ(d.dest.Get(2, 2).r, 197) << "frame pixel (12, 12)";
}

TEST(DodgeBurnDabLoop, MaskProtectsButTheBufferStillFills) {
  Dodge d(kDodgeHilites, 100, 255);
  d.UseMask();
  d.mask.FillBytes(255);
  DodgeBurnDabDispatch(d.record);
  EXPECT_EQ(d.dest.Get(2, 2).r, 100);
  EXPECT_EQ(d.buffer.Get(2, 2), (PixelBGRA8{197, 197, 197, 255}));
}

TEST(DodgeBurnDabLoop, EvenFieldFromANegativeRow) {
  DabScene scene(MakeRect(0, -3, 2, 5), MakeRect(0, 0, 2, 8));
  scene.base.Fill({100, 100, 100, 255});
  scene.dest.Fill({100, 100, 100, 255});
  scene.tip.FillBytes(255);
  scene.record.dabMatrix = Translation(0, -2);  // rows -2 to 6, grown to -3 and cut at 5
  scene.record.dodgeTable = kDodgeHilites.data();
  scene.record.fieldMode = 2;
  DodgeBurnDabDispatch(scene.record);
  for (int y = -3; y < 5; ++y)
    EXPECT_EQ(scene.dest.Get(0, y).r == 197, y == -2 || y == 0 || y == 2 || y == 4) << y;
}

TEST(DodgeBurnDabLoop, FailuresTouchNothing) {
  Dodge d(kDodgeHilites, 100, 255);
  const std::vector<uint8_t> before = d.dest.Bytes();
  d.record.dodgeTable = nullptr;
  EXPECT_THROW(DodgeBurnDabDispatch(d.record), LException);
  d.record.dodgeTable = kDodgeHilites.data();
  d.record.dabMatrix = Matrix3x3d{};
  EXPECT_THROW(DodgeBurnDabDispatch(d.record), LException);
  d.record.dabMatrix = Translation(2, 2);
  d.record.blendMode = 8;
  EXPECT_THROW(DodgeBurnDabDispatch(d.record), LException);
  EXPECT_TRUE(d.dest.Bytes() == before);
}

// A loop instance blends by its own mode at every row set, whatever mode the record names.
TEST(DodgeBurnDabLoop, TheInstancesModeBlendsAtEveryRowSet) {
  // Multiply of the dodged 197 over the base 100: mul(100, 197) = 77.
  for (DabRowSet set : {DabRowSet::kReference, DabRowSet::kSse2, DabRowSet::kAvx2}) {
    Dodge d(kDodgeHilites, 100, 255);
    d.record.blendMode = kBrushNormal;
    ChoosePixelStore(d.record, false);
    SetDabRowSet(set);
    DodgeBurnDabLoopFor(kBrushMultiply)(d.record);
    SetDabRowSet(DabRowSet::kAvx512);
    EXPECT_EQ(d.dest.Get(2, 2).b, 77) << "rows capped at " << int(set);
  }
}

}  // namespace
}  // namespace dab
