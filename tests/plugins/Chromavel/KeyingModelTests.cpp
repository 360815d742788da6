// The keying model: its direction and face tables, the face lookup, the shells' planes and the
// classification of one pixel; the backing colour's hue classes and the probe and spill colours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "plugins/Chromavel/KeyingEngine.h"

using namespace chromavel;

namespace {

KeyingModel Model(float r, float g, float b, float inner, float middle, float outer) {
  KeyingModel m;
  InitKeyingModel(m);
  m.backing[0] = r;
  m.backing[1] = g;
  m.backing[2] = b;
  for (int v = 0; v < kShellVertices; ++v) {
    m.radii[kInnerShell][v] = inner;
    m.radii[kMiddleShell][v] = middle;
    m.radii[kOuterShell][v] = outer;
  }
  ComputeShellPlanes(m);
  return m;
}

Pixel16 Px(int r, int g, int b, int a = 0) {
  return Pixel16{uint16_t(r), uint16_t(g), uint16_t(b), uint16_t(a)};
}

Pixel16 Classified(const Pixel16& in, const KeyingModel& m) {
  Pixel16 out{};
  ClassifyPixel(in, out, m);
  return out;
}

void ExpectPixel(const Pixel16& p, int r, int g, int b, int a) {
  EXPECT_EQ(p.red, r);
  EXPECT_EQ(p.green, g);
  EXPECT_EQ(p.blue, b);
  EXPECT_EQ(p.alpha, a);
}

}  // namespace

TEST(KeyingTables, DirectionsAndFacesAsStored) {
  const ShellTables& t = GetShellTables();
  auto expectDirection = [&](int v, double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    EXPECT_FLOAT_EQ(t.directions[v][0], float(x / n)) << v;
    EXPECT_FLOAT_EQ(t.directions[v][1], float(y / n)) << v;
    EXPECT_FLOAT_EQ(t.directions[v][2], float(z / n)) << v;
  };
  expectDirection(0, 1, 0, 0);
  expectDirection(5, 0, 0, -1);
  expectDirection(6, 0.5, 0.5, 0);
  EXPECT_EQ(t.directions[6][0], 0.70710677f);
  expectDirection(18, 0.25, 0.75, 0);
  expectDirection(19, 0.75, 0.25, 0);
  expectDirection(65, 0.5, -0.25, 0.25);
  const struct {
    int label, a, b, c;
  } faces[] = {{0, 39, 37, 4}, {3, 1, 18, 20}, {8, 38, 59, 16}, {63, 6, 52, 51}, {127, 52, 53, 51}};
  for (const auto& f : faces) {
    const uint8_t* v = FaceVertices(f.label);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{f.a, f.b, f.c})) << f.label;
  }
  // Every face has three different corners, and every direction is a corner of some face.
  std::set<int> used;
  for (int f = 0; f < kShellFaces; ++f) {
    const uint8_t* v = FaceVertices(f);
    EXPECT_TRUE(v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) << f;
    used.insert({v[0], v[1], v[2]});
  }
  EXPECT_EQ(used.size(), size_t(kShellVertices));
}

TEST(KeyingTables, FindFaceSpansTheRay) {
  const KeyingModel m = Model(30000, 30000, 30000, 0, 0, 0);
  const struct {
    int dr, dg, db, label, a, b, c;
  } cases[] = {
      {1000, 0, 0, 81, 26, 0, 34},         {0, 1000, 0, 2, 1, 20, 22}, {0, 0, -1000, 80, 28, 5, 36},
      {1000, 1000, 1000, 127, -1, -1, -1}, {0, 0, 0, 120, -1, -1, -1},
  };
  for (const auto& c : cases) {
    const int label = FindFace(Px(30000 + c.dr, 30000 + c.dg, 30000 + c.db), m);
    EXPECT_EQ(label, c.label) << c.dr << " " << c.dg << " " << c.db;
    if (c.a < 0) continue;
    const uint8_t* v = FaceVertices(label);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{c.a, c.b, c.c}));
  }
  // Over a sweep of directions the face found holds the ray: its weights are all non-negative.
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const Pixel16 p = Px(int(seed >> 16), int(seed >> 8 & 0xFFFF), int((seed * 7) >> 16));
    int32_t vertices[3];
    float weights[3];
    if (!ComputeAxisWeights(p, vertices, weights, m)) continue;
    for (float w : weights) EXPECT_GE(w, -1e-4f) << "seed step " << i;
  }
}

TEST(KeyingClassify, EdgeCases) {
  // A fresh model: black within 4 goes transparent, everything else is kept opaque.
  KeyingModel fresh;
  InitKeyingModel(fresh);
  ComputeShellPlanes(fresh);
  ExpectPixel(Classified(Px(0, 0, 0, 65535), fresh), 0, 0, 0, 0);
  ExpectPixel(Classified(Px(4, 4, 4), fresh), 0, 0, 0, 0);
  ExpectPixel(Classified(Px(5, 0, 0), fresh), 5, 0, 0, 65535);
  ExpectPixel(Classified(Px(100, 2000, 30000), fresh), 100, 2000, 30000, 65535);

  // Backing green, shells of 10000, 20000 and 30000 along every direction.
  const KeyingModel m = Model(10000, 50000, 10000, 10000, 20000, 30000);
  ExpectPixel(Classified(Px(10003, 49996, 10004, 65535), m), 0, 0, 0, 0);
  // Along +red: inside the inner shell, between inner and middle, inside the outer, outside.
  ExpectPixel(Classified(Px(15000, 50000, 10000), m), 0, 0, 0, 0);
  const Pixel16 half = Classified(Px(25000, 50000, 10000), m);  // 15000 out of 10000..20000
  EXPECT_EQ(half.green, 50000);
  EXPECT_EQ(half.blue, 10000);
  EXPECT_NEAR(half.red, 40000, 2);  // moved onto the outer shell along the ray
  EXPECT_NEAR(half.alpha, 32767, 4);
  const Pixel16 spill = Classified(Px(35000, 50000, 10000), m);
  EXPECT_NEAR(spill.red, 40000, 2);
  EXPECT_EQ(spill.alpha, 65535);
  ExpectPixel(Classified(Px(45000, 50000, 10000, 0), m), 45000, 50000, 10000, 65535);
  // Projection beyond the cube is held to it.
  const KeyingModel wide = Model(10000, 50000, 10000, 100, 200, 90000);
  EXPECT_EQ(Classified(Px(10000, 50000, 20000), wide).blue, 65535);
  EXPECT_EQ(Classified(Px(10000, 50000, 9000), wide).blue, 0);

  // A hard matte with 0x80: either transparent or the input colour opaque.
  KeyingModel hard = m;
  hard.modeFlags = kModeMiddleEverywhere;
  ComputeShellPlanes(hard);
  ExpectPixel(Classified(Px(25000, 50000, 10000), hard), 0, 0, 0, 0);
  ExpectPixel(Classified(Px(35000, 50000, 10000), hard), 35000, 50000, 10000, 65535);
  // 0x100: the outer shell is the middle, so opaque colours keep theirs.
  KeyingModel soft = m;
  soft.modeFlags = kModeMiddleAsOuter;
  ComputeShellPlanes(soft);
  const Pixel16 part = Classified(Px(25000, 50000, 10000), soft);
  EXPECT_NEAR(part.red, 30000, 2);
  EXPECT_NEAR(part.alpha, 32767, 4);
  const Pixel16 edge = Classified(Px(15000, 50000, 10000), soft);
  EXPECT_EQ(edge.alpha, 0);
  ExpectPixel(Classified(Px(35000, 50000, 10000), soft), 35000, 50000, 10000, 65535);
}

TEST(KeyingClassify, DamagedModelsClassifyWithoutFault) {
  KeyingModel m = Model(NAN, 1e30f, -1e30f, NAN, INFINITY, -INFINITY);
  ComputeShellPlanes(m);
  Pixel16 out{};
  for (int v : {0, 1, 32768, 65535}) ClassifyPixel(Px(v, v, v), out, m);
  SUCCEED();
}

TEST(KeyingProbes, HueClassTable) {
  const struct {
    double r, g, b;
    int cls;
  } cases[] = {
      {0, 0, 1, 3},       {0, 1, 0, 4},          {1, 0, 0, 5},       {1, 1, 0, 8},
      {0, 1, 1, 6},       {1, 0, 1, 7},          {0.5, 0.5, 0.5, 2}, {1, 1, 1, 1},
      {0, 0, 0, 0},       {0.29, 0.29, 0.29, 0}, {0.3, 0.3, 0.3, 2}, {0.71, 0.71, 0.71, 1},
      {0.7, 0.7, 0.7, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BackingHueClass(RgbToHsv(c.r, c.g, c.b)), c.cls) << c.r << " " << c.g << " " << c.b;
  EXPECT_EQ(BackingHueClass(Hsv{5.5, 1, 1}), 5);
  EXPECT_EQ(BackingHueClass(Hsv{0.5, 1, 1}), 8);
  EXPECT_EQ(BackingHueClass(Hsv{5.49, 1, 1}), 7);
  EXPECT_EQ(BackingHueClass(Hsv{3, 0.09, 1}), 1);
}

TEST(KeyingProbes, ProbeSetsByClass) {
  EXPECT_EQ(GenerateProbeColours(nullptr, Model(0, 65535, 0, 0, 0, 0)), kProbeColours);
  std::vector<Pixel16> probes(kProbeColours);
  auto written = [&](const KeyingModel& m) {
    GenerateProbeColours(probes.data(), m);
    int last = 0;
    for (int i = 0; i < kProbeColours; ++i)
      if (probes[size_t(i)].red || probes[size_t(i)].green || probes[size_t(i)].blue) last = i + 1;
    return last;
  };
  // Green: its own channel c, the two others at least 0.9 c + 6553.5.
  EXPECT_EQ(written(Model(0, 65535, 0, 0, 0, 0)), 9200);
  for (int i = 0; i < 9200; ++i) {
    const Pixel16& p = probes[size_t(i)];
    EXPECT_GE(p.red + 1.0, 0.9 * p.green + 6553.5) << i;
    EXPECT_GE(p.blue + 1.0, 0.9 * p.green + 6553.5) << i;
  }
  EXPECT_EQ(written(Model(0, 0, 65535, 0, 0, 0)), 9200);
  EXPECT_EQ(written(Model(65535, 65535, 0, 0, 0, 0)), 9194);
  // Unsaturated: the sphere of 32767.5 around it, held to the cube.
  const KeyingModel grey = Model(32768, 32768, 32768, 0, 0, 0);
  GenerateProbeColours(probes.data(), grey);
  for (int i = 0; i < kProbeColours; i += 37) {
    const Pixel16& p = probes[size_t(i)];
    const double dr = p.red - 32768.0, dg = p.green - 32768.0, db = p.blue - 32768.0;
    EXPECT_NEAR(std::sqrt(dr * dr + dg * dg + db * db), 32767.5, 3.0) << i;
  }
  EXPECT_EQ(probes[0].blue, 0);  // 32768 - 32767.5, truncated
}

TEST(KeyingProbes, PortableTrigonometry) {
  for (double x = -7.0; x < 7.0; x += 0.0123) {
    EXPECT_NEAR(PortableSin(x), std::sin(x), 1e-14) << x;
    EXPECT_NEAR(PortableCos(x), std::cos(x), 1e-14) << x;
  }
}

TEST(KeyingProbes, SpillCorrection) {
  const KeyingModel blue = Model(5000, 10000, 60000, 0, 0, 0);
  const Pixel16 samples[2] = {Px(20000, 20000, 40000), Px(8000, 10000, 64000)};
  Pixel16 out[2];
  CorrectSpillSamples(out, samples, 2, blue);
  // On the same ray from the backing, 2550 beyond where green catches up with blue.
  const double d[3] = {15000, 10000, -20000};
  const double m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double u[3] = {d[0] / m, d[1] / m, d[2] / m};
  EXPECT_NEAR(u[0] - u[2], 1.30, 0.005);
  EXPECT_NEAR(u[1] - u[2], 1.11, 0.005);
  const double a = std::fmax(55000 / (u[0] - u[2]), 50000 / (u[1] - u[2])) + 2550;
  EXPECT_NEAR(out[0].red, 5000 + a * u[0], 2);
  EXPECT_NEAR(out[0].green, 10000 + a * u[1], 2);
  EXPECT_NEAR(out[0].blue, 60000 + a * u[2], 2);
  // Along (0.6, 0, 0.8) t1 is -0.2: passed through.
  EXPECT_EQ(out[1].red, 8000);
  EXPECT_EQ(out[1].blue, 64000);
  // Yellow and grey backings keep the samples.
  CorrectSpillSamples(out, samples, 1, Model(60000, 60000, 0, 0, 0, 0));
  EXPECT_EQ(out[0].red, 20000);
  CorrectSpillSamples(out, samples, 1, Model(30000, 30000, 30000, 0, 0, 0));
  EXPECT_EQ(out[0].blue, 40000);
}
