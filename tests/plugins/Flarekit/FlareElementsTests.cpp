// The element kinds: their records, the default flare, the presets, and each renderer's edge
// cases in a frame with a guard border no element may touch.
#include "tests/plugins/Flarekit/FlareTestSupport.h"

#include <cstring>

using namespace flare;
using flaretest::Target;

namespace {

std::string Name(const FlareElement& e) {
  return std::string(reinterpret_cast<const char*>(e.name + 1), e.name[0]);
}

FlareElement Element(int16_t kind) {
  FlareElement e;
  std::memset(&e, 0xA5, sizeof e);
  InitFlareElement(kind, &e);
  return e;
}

// Draws one element into a fresh 160 x 120 target; returns the lit channel count.
int Draw(const FlareElement& e, Target& t) {
  t.Clear(0);
  FlareElement copy = e;
  DrawFlareElement(&copy, &t.ctx);
  EXPECT_TRUE(t.GuardUntouched(0)) << "kind " << e.kind;
  return t.Lit(0);
}

}  // namespace

TEST(FlareKinds, InitialisesEveryKindWithItsNameAndDefaults) {
  const struct {
    int16_t kind;
    const char* name;
  } names[] = {{0, "GlowBall"},
               {1, "SpikeBall"},
               {2, "StarFilter"},
               {3, "PolySpread"},
               {4, "CircleSpread"},
               {5, "Elliptical Caustic"},
               {6, "Star Caustic"},
               {9, "FadedRing"},
               {10, "Stripe"},
               {11, "RandomFan"},
               {12, "PolySpikeBall"},
               {13, "PhotonSpikeBall"},
               {14, "Aperture Reflection"},
               {15, "Chroma Hoop"},
               {16, "Single Poly"},
               {17, "Disc"},
               {18, "Ellipse"},
               {19, "Sparkle"},
               {20, "ChromaFan"}};
  for (const auto& n : names) {
    const FlareElement e = Element(n.kind);
    EXPECT_EQ(Name(e), n.name);
    EXPECT_EQ(e.name[1 + e.name[0]], 0) << n.name;
    EXPECT_EQ(e.kind, n.kind);
    EXPECT_EQ(e.enabled, 1);
    EXPECT_EQ(e.auxLow, -1.0f);
  }
  EXPECT_EQ(Element(16).name[0], 11);
  EXPECT_EQ(Element(20).count, 3);
  const FlareElement glow = Element(0);
  EXPECT_EQ(glow.paramC, 500);
  EXPECT_EQ(glow.color[0], 200);
  EXPECT_EQ(glow.color[3], 255);
  EXPECT_EQ(glow.color2[2], 150);
  EXPECT_EQ(Element(14).paramB, 1400);
  EXPECT_EQ(Element(18).angle, -90.0f);
  for (int16_t kind : {7, 8, -1, 21}) {
    const FlareElement e = Element(kind);
    EXPECT_EQ(e.kind, kind);
    EXPECT_EQ(e.name[0], 0);
    EXPECT_EQ(e.count, 20);
    EXPECT_EQ(e.spread, 50.0f);
    Target t(40, 30);
    EXPECT_EQ(Draw(e, t), 0) << kind;
  }
}

TEST(FlareKinds, DefaultFlareReplacesTheListAndLeavesLaterRecords) {
  FlareLayout layout;
  std::memset(&layout, 0x3C, sizeof layout);
  layout.count = 9;
  BuildDefaultFlare(&layout);
  EXPECT_EQ(layout.count, 3);
  EXPECT_EQ(layout.elements[0].kind, kGlowBall);
  EXPECT_EQ(layout.elements[0].variant, 1);
  EXPECT_EQ(layout.elements[1].paramB, 1458);
  EXPECT_EQ(layout.elements[1].auxHigh, 0.625f);
  EXPECT_EQ(layout.elements[2].kind, kStarFilter);
  EXPECT_EQ(layout.elements[2].anamorphic, 1);
  const uint8_t* fourth = reinterpret_cast<const uint8_t*>(&layout.elements[3]);
  for (size_t i = 0; i < sizeof(FlareElement); ++i) ASSERT_EQ(fourth[i], 0x3C);
}

TEST(FlarePresets, CountsAndRecords) {
  FlareLayout a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  const int counts[] = {0, 7, 12, 6, 0};
  for (int type = 0; type <= 4; ++type) {
    BuildPresetFlare(&a, int16_t(type));
    EXPECT_EQ(a.count, counts[type]) << type;
  }
  for (int type = 1; type <= 3; ++type) {
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    BuildPresetFlare(&a, int16_t(type));
    BuildPresetFlare(&b, int16_t(type));
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << type;
  }
  BuildPresetFlare(&a, 1);
  const FlareElement fan = Element(kRandomFan);
  EXPECT_EQ(std::memcmp(&a.elements[2], &fan, 53 + 1 + fan.name[0] + 1), 0);
  EXPECT_EQ(a.elements[4].position, 0.5f);
  EXPECT_EQ(a.elements[3].spread, 10.0f);
  BuildPresetFlare(&a, 2);
  EXPECT_EQ(a.elements[2].angle, 54.000004f);
  EXPECT_NE(a.elements[2].angle, 54.0f);
  EXPECT_EQ(a.elements[1].color[0], 255);  // only green and blue of the Disc are set
  EXPECT_EQ(a.elements[1].color[1], 99);
  EXPECT_EQ(a.elements[11].position, -1.010526f);
  BuildPresetFlare(&a, 3);
  for (int i = 0; i < a.count; ++i) EXPECT_EQ(a.elements[i].anamorphic, 1) << i;
}

// Every renderer at its kind's defaults, placed inside the frame, lights something and nothing
// outside the clip; the same element and context always give the same light.
TEST(FlareRenderers, EveryKindDrawsDeterministicallyInsideTheClip) {
  for (int16_t kind = 0; kind <= kLastKind; ++kind) {
    if (kind == 7 || kind == 8) continue;
    FlareElement e = Element(kind);
    Target a(160, 120, 4, 3, 160 * 60), b(160, 120, 4, 3, 160 * 60);
    a.ctx.lightX = b.ctx.lightX = 20.0f;
    a.ctx.lightY = b.ctx.lightY = 10.0f;
    if (kind == kApertureReflection) a.ctx.lightX = b.ctx.lightX = -6.0f;
    const int lit = Draw(e, a);
    Draw(e, b);
    EXPECT_GT(lit, 0) << "kind " << kind;
    EXPECT_EQ(a.bytes, b.bytes) << "kind " << kind;
    // Three bytes a pixel (a motion-blur tile) give the same light.
    Target c(160, 120, 3, 3, 160 * 60);
    c.ctx.lightX = a.ctx.lightX;
    c.ctx.lightY = a.ctx.lightY;
    Draw(e, c);
    bool same = true;
    for (int y = 0; y < 120 && same; ++y)
      for (int x = 0; x < 160 && same; ++x)
        for (int ch = 0; ch < 3; ++ch) same = same && a.At(x, y, ch) == c.At(x, y, ch);
    EXPECT_TRUE(same) << "kind " << kind;
    // A clip rectangle inside the frame: nothing outside it.
    Target d(160, 120, 4, 3, 160 * 60);
    d.ctx.lightX = a.ctx.lightX;
    d.ctx.lightY = a.ctx.lightY;
    d.ctx.clipTop = 0;
    d.ctx.clipBottom = 60;
    d.ctx.clipLeft = 0;
    d.ctx.clipRight = 80;
    d.Clear(0);
    DrawFlareElement(&e, &d.ctx);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x)
        if (x >= 80 || y >= 60) {
          for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(d.At(x, y, ch), 0) << kind;
        }
  }
}

TEST(FlareRenderers, EdgeCasesThatDrawNothing) {
  Target t(160, 120, 4, 3, 160 * 60);
  struct Case {
    int16_t kind;
    void (*set)(FlareElement&, flare::FlareDrawContext&);
    const char* what;
  };
  const Case cases[] = {
      {kChromaFan, [](FlareElement& e, FlareDrawContext&) { e.count = 0; }, "fan count 0"},
      {kChromaFan, [](FlareElement& e, FlareDrawContext&) { e.sides = 0; }, "fan sides 0, tapered"},
      {kStarFilter, [](FlareElement& e, FlareDrawContext&) { e.sides = 0; }, "star sides 0"},
      {kPhotonSpikeBall, [](FlareElement& e, FlareDrawContext&) { e.count = 0; }, "bursts 0"},
      {kCircleSpread, [](FlareElement& e, FlareDrawContext&) { e.count = 0; }, "circles 0"},
      {kCircleSpread,
       [](FlareElement&, FlareDrawContext& c) { c.lightX = 80.0f + 200.0f, c.lightY = 60.0f; },
       "light far from centre"},
      {kPolySpread, [](FlareElement& e, FlareDrawContext&) { e.count = -3; }, "polygons < 0"},
      {kPolySpread,
       [](FlareElement&, FlareDrawContext& c) { c.lightX = 80.0f + 200.0f, c.lightY = 60.0f; },
       "light far from centre"},
      {kChromaHoop, [](FlareElement&, FlareDrawContext& c) { c.lightX = 80.0f, c.lightY = 60.0f; },
       "light on centre"},
      {kChromaHoop, [](FlareElement& e, FlareDrawContext&) { e.count = 0; }, "hoop count 0"},
      {kStarCaustic, [](FlareElement& e, FlareDrawContext&) { e.position = 0.0f; },
       "caustic on centre"},
      {kStarCaustic, [](FlareElement& e, FlareDrawContext&) { e.sides = 0; }, "0 points"},
      {kApertureReflection,
       [](FlareElement&, FlareDrawContext& c) { c.lightX = 80.0f, c.lightY = 60.0f; },
       "light in the middle"},
      {kSinglePoly,
       [](FlareElement& e, FlareDrawContext&) { e.variant = 1, e.count = 0, e.position = 0.0f; },
       "fade to the centre"},
  };
  for (const Case& c : cases) {
    FlareElement e = Element(c.kind);
    t.ctx.lightX = 20.0f;
    t.ctx.lightY = 10.0f;
    c.set(e, t.ctx);
    EXPECT_EQ(Draw(e, t), 0) << c.what;
  }
}

TEST(FlareRenderers, EdgeCasesThatStillDraw) {
  Target t(160, 120, 4, 3, 160 * 60);
  t.ctx.lightX = 20.0f;
  t.ctx.lightY = 10.0f;
  // RandomFan with count 0 draws one pair; SpikeBall with count 0 one spike.
  FlareElement fan = Element(kRandomFan);
  fan.count = 0;
  EXPECT_GT(Draw(fan, t), 0);
  FlareElement spikes = Element(kSpikeBall);
  spikes.count = 0;
  EXPECT_GT(Draw(spikes, t), 0);
  // SpikeBall: angles 0 to 57 degrees draw the same.
  Target a(160, 120), b(160, 120);
  a.ctx.lightX = b.ctx.lightX = 20.0f;
  spikes = Element(kSpikeBall);
  spikes.angle = 0.0f;
  Draw(spikes, a);
  spikes.angle = 57.0f;
  Draw(spikes, b);
  EXPECT_EQ(a.bytes, b.bytes);
  // GlowBall: the element's brightness matters only with the variant ring.
  FlareElement glow = Element(kGlowBall);
  Draw(glow, a);
  glow.brightness = 3.0f;
  Draw(glow, b);
  EXPECT_EQ(a.bytes, b.bytes);
  glow.variant = 1;
  Draw(glow, b);
  EXPECT_NE(a.bytes, b.bytes);
  // A small brightness still leaves a core.
  a.ctx.brightness = 0.01f;
  a.ctx.litRed = a.ctx.litGreen = a.ctx.litBlue = 0.01f;
  glow.variant = 0;
  EXPECT_GT(Draw(glow, a), 0);
  // Single Poly: with the variant off, count has no effect.
  FlareElement poly = Element(kSinglePoly);
  Target p(160, 120), q(160, 120);
  Draw(poly, p);
  poly.count = 0;
  Draw(poly, q);
  EXPECT_EQ(p.bytes, q.bytes);
  // PolySpikeBall with a count below -24 still draws its two triangles.
  FlareElement ball = Element(kPolySpikeBall);
  ball.count = -30;
  EXPECT_GT(Draw(ball, t), 0);
  // Disc with paramC 0 keeps its 4-sample fall; Ellipse on the centre is a circle.
  FlareElement disc = Element(kDisc);
  disc.paramC = 0;
  disc.count = 20;
  EXPECT_GT(Draw(disc, t), 0);
  FlareElement ellipse = Element(kEllipse);
  ellipse.position = 0.0f;
  EXPECT_GT(Draw(ellipse, t), 0);
  // Elliptical caustic far off centre (modulation and aspect held).
  FlareElement caustic = Element(kEllipticalCaustic);
  caustic.position = -6.0f;
  Draw(caustic, t);
}
