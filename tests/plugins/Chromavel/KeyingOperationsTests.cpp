// The keying operations on picked colours, the fine-tuning selection, the row pipeline, and a
// green-screen shot keyed from scripted picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "plugins/Chromavel/KeyingEngine.h"

using namespace chromavel;

namespace {

// An engine over images of the test's own: Pixel16 rows in, rows out, blocks from the heap
// (the nth block refused when asked).
class MemoryEngine : public KeyingEngine {
 public:
  MemoryEngine(int width, int height)
      : mWidth(width),
        mHeight(height),
        source(size_t(width * height)),
        result(size_t(width * height), Pixel16{1, 1, 1, 1}) {
    ResetKeyingModel();
  }
  void* AllocateEngineBlock(int32_t size, void** handle) override {
    ++blocks;
    if (refuseBlock == blocks) return *handle = nullptr;
    auto* block = new std::vector<uint8_t>(size_t(size));
    *handle = block;
    return block->data();
  }
  void FreeEngineBlock(void* handle) override {
    ++freed;
    delete static_cast<std::vector<uint8_t>*>(handle);
  }
  Pixel16* ReadSourceRow(Pixel16* span, int32_t row, int32_t x, int32_t count) override {
    ++reads;
    for (int32_t i = 0; i < count; ++i) span[i] = source[size_t(row * mWidth + x + i)];
    return span;
  }
  Pixel16* ReadBackgroundRow(Pixel16* span, int32_t, int32_t, int32_t count) override {
    ++reads;
    for (int32_t i = 0; i < count; ++i) span[i] = background;
    return span;
  }
  int WriteResultRow(Pixel16* span, int32_t row, int32_t x, int32_t count) override {
    ++writes;
    for (int32_t i = 0; i < count; ++i) result[size_t(row * mWidth + x + i)] = span[i];
    return 0;
  }
  void IgnoreRow(Pixel16*, int32_t, int32_t, int32_t) override {}
  int WriteResultRowAlt(Pixel16* s, int32_t r, int32_t x, int32_t c) override {
    return WriteResultRow(s, r, x, c);
  }
  Pixel16* ReadSourceRowAlt(Pixel16* s, int32_t r, int32_t x, int32_t c) override {
    return ReadSourceRow(s, r, x, c);
  }
  Pixel16* ReadBackgroundRowAlt(Pixel16* s, int32_t r, int32_t x, int32_t c) override {
    return ReadBackgroundRow(s, r, x, c);
  }

  void Area() {
    frameWidth = areaWidth = mWidth;
    frameHeight = areaHeight = mHeight;
    areaLeft = areaTop = 0;
  }

  int mWidth, mHeight;
  std::vector<Pixel16> source, result;
  Pixel16 background{0, 0, 0, 0};
  int blocks = 0, freed = 0, refuseBlock = 0, reads = 0, writes = 0;
};

Pixel16 Px(int r, int g, int b) { return Pixel16{uint16_t(r), uint16_t(g), uint16_t(b), 0}; }

// Picks as the tools window hands them: the first starts the list, the others add, then apply.
void Pick(KeyingEngine& e, int operation, const std::vector<Pixel16>& colours) {
  e.operation = operation;
  for (size_t i = 0; i < colours.size(); ++i)
    e.SampleCommand(i == 0 ? kStartSamples : kAddSample, colours[i]);
  e.SampleCommand(kApplyOperation, colours.empty() ? Px(0, 0, 0) : colours[0]);
}

bool Nested(const KeyingModel& m) {
  for (int v = 0; v < kShellVertices; ++v)
    if (!(m.radii[0][v] <= m.radii[1][v] && m.radii[1][v] <= m.radii[2][v])) return false;
  return true;
}

}  // namespace

TEST(KeyingOperations, SelectBackgroundBuildsNestedShellsAwayFromProbes) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  Pick(*e, kSelectBackground, {Px(10000, 50000, 12000), Px(10002, 50002, 12002)});
  EXPECT_EQ(e->sampleMean[0], 10001);
  EXPECT_EQ(e->mainModel.backing[1], 50001.0f);
  EXPECT_EQ(e->freed, 1);
  const KeyingModel& m = e->mainModel;
  EXPECT_TRUE(Nested(m));
  for (int v = 0; v < kShellVertices; ++v) {
    EXPECT_EQ(m.radii[kMiddleShell][v], m.radii[kOuterShell][v]) << v;
    EXPECT_EQ(m.radii[kInnerShell][v], std::fmin(2550.0f, m.radii[kOuterShell][v])) << v;
  }
  // The probes, which no green-dominated colour is, all lie outside the outer shell now.
  std::vector<Pixel16> probes(kProbeColours);
  GenerateProbeColours(probes.data(), m);
  const uint8_t* k;
  int inside = 0;
  for (int i = 0; i < 9200; ++i) {
    k = FaceVertices(FindFace(probes[size_t(i)], m));
    const float r[3] = {m.radii[2][k[0]], m.radii[2][k[1]], m.radii[2][k[2]]};
    inside += IsStrictlyInside(r, k, probes[size_t(i)], m);
  }
  EXPECT_EQ(inside, 0);
  // Without its probe block the shells keep their fill values.
  auto bare = std::make_unique<MemoryEngine>(1, 1);
  bare->refuseBlock = 1;
  Pick(*bare, kSelectBackground, {Px(10000, 50000, 12000)});
  EXPECT_EQ(bare->mainModel.radii[kOuterShell][7], 130560.0f);
  EXPECT_EQ(bare->mainModel.radii[kInnerShell][7], 2550.0f);
}

TEST(KeyingOperations, GrowAndShrinkEachShell) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  Pick(*e, kSelectBackground, {Px(10000, 50000, 12000)});
  const KeyingModel start = e->mainModel;
  auto inside = [&](int shell, const Pixel16& c) {
    const KeyingModel& m = e->mainModel;
    const uint8_t* k = FaceVertices(FindFace(c, m));
    const float r[3] = {m.radii[shell][k[0]], m.radii[shell][k[1]], m.radii[shell][k[2]]};
    return IsStrictlyInside(r, k, c, m);
  };
  // Where the ray through the colour meets the shell: the searches stop within a unit of it, on
  // either side.
  auto crossing = [&](int shell, const Pixel16& c) {
    KeyingModel m = e->mainModel;
    ComputeShellPlanes(m);
    const Crossings t = ShellCrossings(c, FindFace(c, m), m);
    return shell == kInnerShell ? t.inner : shell == kMiddleShell ? t.middle : t.outer;
  };
  const Pixel16 noise = Px(14000, 47000, 15000);
  ASSERT_FALSE(inside(kInnerShell, noise));
  Pick(*e, kCleanBackgroundNoise, {noise});
  EXPECT_GT(crossing(kInnerShell, noise), 0.9999);
  EXPECT_LT(crossing(kInnerShell, noise), 1.0002);
  EXPECT_TRUE(Nested(e->mainModel));
  // Again: already inside, nothing moves.
  KeyingModel before = e->mainModel;
  Pick(*e, kCleanBackgroundNoise, {noise});
  EXPECT_EQ(0, std::memcmp(before.radii, e->mainModel.radii, sizeof before.radii));
  // Restore Detail leaves it out of the inner shell, and never moves the others.
  before = e->mainModel;
  Pick(*e, kRestoreDetail, {noise});
  EXPECT_LT(crossing(kInnerShell, noise), 1.0001);
  EXPECT_EQ(0, std::memcmp(before.radii[1], e->mainModel.radii[1], sizeof before.radii[1]));
  EXPECT_EQ(0, std::memcmp(before.radii[2], e->mainModel.radii[2], sizeof before.radii[2]));

  // A greenish foreground colour still inside the outer shell: Clean FG Noise leaves it out.
  const Pixel16 leaf = Px(30000, 52000, 20000);
  ASSERT_TRUE(inside(kOuterShell, leaf));
  Pick(*e, kCleanForegroundNoise, {leaf});
  EXPECT_LT(crossing(kOuterShell, leaf), 1.0001);
  EXPECT_GT(crossing(kOuterShell, leaf), 0.999);
  EXPECT_TRUE(Nested(e->mainModel));
  const Pixel16 outside = Px(31000, 52000, 20000);
  ASSERT_FALSE(inside(kOuterShell, outside));
  before = e->mainModel;
  Pick(*e, kCleanForegroundNoise, {outside});  // outside already: no effect
  EXPECT_EQ(0, std::memcmp(before.radii, e->mainModel.radii, sizeof before.radii));

  // Make FG Transparent past the outer shell pushes the outer shell out too.
  const Pixel16 far = Px(60000, 40000, 60000);
  ASSERT_FALSE(inside(kOuterShell, far));
  Pick(*e, kMakeForegroundTransparent, {far});
  EXPECT_GT(crossing(kMiddleShell, far), 0.9999);
  EXPECT_GT(crossing(kOuterShell, far), 0.9999);
  EXPECT_TRUE(Nested(e->mainModel));
  Pick(*e, kMatteSponge, {far});
  EXPECT_LT(crossing(kMiddleShell, far), 1.0001);
  EXPECT_TRUE(Nested(e->mainModel));
  (void)start;
}

TEST(KeyingOperations, SpillSpongeGrowsTheOuterShellPastTheSpill) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  Pick(*e, kSelectBackground, {Px(10000, 50000, 12000)});
  // A green-tinged grey: after the sponge the outer shell lies past the point where green stops
  // dominating, so it renders moved there, its alpha (the inner and middle shells') unchanged.
  const Pixel16 tinged = Px(30000, 38000, 30000);
  auto classified = [&] {
    KeyingModel m = e->mainModel;
    ComputeShellPlanes(m);
    Pixel16 out{};
    ClassifyPixel(tinged, out, m);
    return out;
  };
  const Pixel16 unsponged = classified();
  Pick(*e, kSpillSponge, {tinged});
  EXPECT_EQ(e->freed, 2);
  const Pixel16 out = classified();
  EXPECT_EQ(out.alpha, unsponged.alpha);
  EXPECT_LT(out.green, out.red);
  EXPECT_LT(out.green, out.blue);
  // Without the block nothing changes.
  const KeyingModel before = e->mainModel;
  e->refuseBlock = e->blocks + 1;
  Pick(*e, kSpillSponge, {Px(20000, 40000, 20000)});
  EXPECT_EQ(0, std::memcmp(before.radii, e->mainModel.radii, sizeof before.radii));
}

TEST(KeyingOperations, AxisWeights) {
  KeyingModel m;
  InitKeyingModel(m);
  m.backing[0] = m.backing[1] = m.backing[2] = 30000;
  int32_t v[3];
  float w[3];
  // Along a direction of the table: weight 1 on that corner.
  ASSERT_TRUE(ComputeAxisWeights(Px(40000, 30000, 30000), v, w, m));
  EXPECT_EQ(v[0], 26);  // the face of +red starts at vertex 26, see the face test
  const int axis = v[0] == 0 ? 0 : v[1] == 0 ? 1 : 2;
  EXPECT_NEAR(w[axis], 1.0f, 1e-5f);
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
  ASSERT_TRUE(ComputeAxisWeights(Px(40000, 30000 + 1, 30000), v, w, m));
  // Within distance 1 of the backing: no weights, nothing written.
  v[0] = -7;
  EXPECT_FALSE(ComputeAxisWeights(Px(30000, 30000, 30000), v, w, m));
  EXPECT_EQ(v[0], -7);
}

TEST(KeyingOperations, FineTuningSelectionAndSetters) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  EXPECT_EQ(e->OuterRadiusAtSelection(e->mainModel), 0);
  EXPECT_EQ(e->InnerRadiusAtSelection(e->mainModel), 0);
  Pick(*e, kSelectBackground, {Px(10000, 50000, 12000)});
  EXPECT_EQ(e->MiddleRadiusAtSelection(e->mainModel), 0);
  Pick(*e, kFineTuning, {Px(30000, 50000, 12000), Px(30002, 50000, 12000)});
  ASSERT_TRUE(e->selectionPresent);
  const float* w = e->selectionWeights;
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f);
  // Setting a radius along the selection reads back as set; moving back does not accumulate.
  e->SetMiddleRadiusAtSelection(30000.0f, e->mainModel);
  EXPECT_NEAR(e->MiddleRadiusAtSelection(e->mainModel), 30000, 2);
  e->SetMiddleRadiusAtSelection(5000.0f, e->mainModel);
  e->SetMiddleRadiusAtSelection(30000.0f, e->mainModel);
  EXPECT_NEAR(e->MiddleRadiusAtSelection(e->mainModel), 30000, 2);
  EXPECT_TRUE(Nested(e->mainModel));

  // Weights (1, 0, 0): the outer radius set to 0 becomes 1 at that corner only, and the middle
  // and inner there follow it down.
  e->selectionWeights[0] = 1;
  e->selectionWeights[1] = e->selectionWeights[2] = 0;
  const int32_t* sv = e->selectionVertices;
  const float other = e->selectionRadii[6 + 1];
  e->SetOuterRadiusAtSelection(0.0f, e->mainModel);
  EXPECT_EQ(e->mainModel.radii[kOuterShell][sv[0]], 1.0f);
  EXPECT_EQ(e->mainModel.radii[kOuterShell][sv[1]], other);
  EXPECT_LE(e->mainModel.radii[kMiddleShell][sv[0]], 1.0f);
  EXPECT_LE(e->mainModel.radii[kInnerShell][sv[0]], 1.0f);
}

TEST(KeyingOperations, SampleListHoldsAtMost50000) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  e->SampleCommand(kStartSamples, Px(1, 2, 3));
  for (int i = 1; i < kMaxSamples + 5; ++i) e->SampleCommand(kAddSample, Px(i % 7, 0, 0));
  EXPECT_EQ(e->sampleCount, kMaxSamples);
  EXPECT_EQ(e->sampleList[kMaxSamples - 1].red, (kMaxSamples - 1) % 7);
  e->SampleCommand(kStartSamples, Px(9, 9, 9));
  EXPECT_EQ(e->sampleCount, 1);
  EXPECT_EQ(e->sampleList[0].red, 9);
  e->SampleCommand(5, Px(0, 0, 0));  // other commands do nothing
  EXPECT_EQ(e->sampleCount, 1);
}

TEST(KeyingPipeline, ViewsBuffersAndBlend) {
  auto e = std::make_unique<MemoryEngine>(3, 2);
  e->Area();
  for (size_t i = 0; i < e->source.size(); ++i)
    e->source[i] = Pixel16{uint16_t(1000 * i + 256), 65535, 0, 12};
  // Foreground copies the source exactly, background the blank background.
  e->engineView = 2;
  ASSERT_TRUE(e->ProcessRows(1));
  EXPECT_EQ(e->result[4].red, 4256);
  EXPECT_EQ(e->result[4].alpha, 12);
  e->engineView = 3;
  ASSERT_TRUE(e->ProcessRows(1));
  EXPECT_EQ(e->result[4].red, 0);
  EXPECT_EQ(e->blocks, e->freed);
  // Composite with a fresh model: opaque, each channel one lower (65535 x 65535 >> 16).
  e->engineView = 0;
  ASSERT_TRUE(e->ProcessRows(1));
  EXPECT_EQ(e->result[4].red, 4255);
  EXPECT_EQ(e->result[4].green, 65534);
  EXPECT_EQ(e->result[4].blue, 0);
  EXPECT_EQ(e->result[4].alpha, 65535);
  EXPECT_EQ(e->blocks, e->freed);
  // Alpha 0 over the blank background is black.
  Pixel16 keyed[1] = {{500, 600, 700, 0}};
  const Pixel16 blank[1] = {{0, 0, 0, 0}};
  e->BlendRowOverBackground(keyed, blank, 0, 0, 1);
  EXPECT_EQ(e->result[0].red, 0);
  // A refused second buffer frees the first and reads nothing.
  const int reads = e->reads;
  e->refuseBlock = e->blocks + 2;
  EXPECT_FALSE(e->ProcessRows(1));
  EXPECT_EQ(e->blocks - 1, e->freed);
  EXPECT_EQ(e->reads, reads);
  // A refused keyed buffer: false, the others given back.
  e->refuseBlock = e->blocks + 3;
  EXPECT_FALSE(e->ProcessRows(1));
  // An empty area: true, nothing written; a negative one likewise.
  const int writes = e->writes;
  e->frameWidth = 0;
  EXPECT_TRUE(e->ProcessRows(1));
  e->frameWidth = 3;
  e->frameHeight = -1;
  EXPECT_TRUE(e->ProcessRows(1));
  EXPECT_EQ(e->writes, writes + 2);  // the empty-width rows, two of them, write nothing wide
}

// A foreground (a warm disc with a darker rim and a grey bar) over a noisy green screen, keyed
// from picks as a user makes them: the backing, the screen's noise, then the foreground.
TEST(KeyingPipeline, GreenScreenKeyedFromScriptedPicks) {
  constexpr int kW = 96, kH = 64;
  auto e = std::make_unique<MemoryEngine>(kW, kH);
  e->Area();
  std::vector<uint8_t> truth(size_t(kW * kH));
  uint32_t seed = 2024;
  auto noise = [&seed](int spread) {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 16) % (2 * spread + 1) - spread;
  };
  std::vector<Pixel16> screenPicks, foregroundPicks;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = x - 40.0, dy = y - 30.0;
      const bool disc = dx * dx + dy * dy < 18.0 * 18.0;
      const bool bar = x >= 70 && x < 84 && y >= 10 && y < 54;
      Pixel16 p;
      if (disc) {
        const bool rim = dx * dx + dy * dy > 15.0 * 15.0;
        p = rim ? Px(30000, 18000, 12000) : Px(52000, 36000, 26000);
      } else if (bar) {
        p = Px(38000, 38000, 40000);
      } else {
        p = Px(9000 + 256 * noise(6), 46000 + 256 * noise(10), 11000 + 256 * noise(6));
      }
      truth[size_t(y * kW + x)] = disc || bar ? 255 : 0;
      e->source[size_t(y * kW + x)] = p;
      if (!disc && !bar && (x + y) % 5 == 0) screenPicks.push_back(p);
      if ((disc || bar) && (x + 2 * y) % 7 == 0) foregroundPicks.push_back(p);
    }
  Pick(*e, kSelectBackground, {Px(9000, 46000, 11000)});
  Pick(*e, kCleanBackgroundNoise, screenPicks);
  Pick(*e, kCleanForegroundNoise, foregroundPicks);
  e->engineView = 1;
  ASSERT_TRUE(e->ProcessRows(1));
  int wrong = 0;
  double total = 0;
  for (size_t i = 0; i < truth.size(); ++i) {
    const int alpha = e->result[i].alpha >> 8;
    const int error = std::abs(alpha - truth[i]);
    total += error;
    wrong += error > 8;
  }
  // Within 8 of the truth at every pixel, and on average within 1.
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(total / double(truth.size()), 1.0);
}

// The searches and the probes are plain IEEE arithmetic: the shells they build are the same bits
// on every build, so a project keyed on one renders the same on the others.
TEST(KeyingOperations, ShellsAreTheSameBitsOnEveryBuild) {
  auto e = std::make_unique<MemoryEngine>(1, 1);
  Pick(*e, kSelectBackground, {Px(9000, 46000, 11000)});
  Pick(*e, kCleanBackgroundNoise, {Px(11000, 43000, 12000), Px(8000, 49000, 10000)});
  Pick(*e, kSpillSponge, {Px(30000, 38000, 30000)});
  Pick(*e, kFineTuning, {Px(30000, 50000, 12000)});
  e->SetMiddleRadiusAtSelection(20000.0f, e->mainModel);
  auto grey = std::make_unique<MemoryEngine>(1, 1);
  Pick(*grey, kSelectBackground, {Px(32768, 32768, 30000)});
  uint64_t hash = 1469598103934665603u;
  auto mix = [&hash](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      hash = (hash ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211u;
  };
  mix(e->mainModel.radii, sizeof e->mainModel.radii);
  mix(grey->mainModel.radii, sizeof grey->mainModel.radii);
  EXPECT_EQ(hash, 12575423778496635732u);
}
