// "Cinder Veil" and its simulation: particles that depend only on the time and the parameters
// (any frame alone is the frame of a sequence), where the simulation puts them, the drawing
// qualities, and the matrices handed to the host for motion blur.
#include "plugins/AELib/NoiseRows.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/fx/Cinderveil/ParticleSimulation.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

using namespace pftest;
namespace cv = cinderveil;

namespace {

enum {
  kQuality = 1,
  kCompositeMode,
  kPreserve,
  kSlowTime,
  kTimeOffset,
  kColorMode = 24,
  kBlend = 50,
};

void SetPoint(TestHost& host, int index, double fx, double fy) {
  host.Param(index).u.td.x_value = PF_Fixed(fx * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(fy * 65536);
}

// Small, slow particles over a 48 x 36 layer, so that a frame shows a dozen of them whole.
struct Veil {
  FxHarness h{"Cinderveil", 48, 36};
  Veil() {
    h.input.Fill(Px(255, 30, 60, 90));
    h.Set([](TestHost& host) {
      SetPoint(host, cv::kProducer, 0.5, 0.9);
      host.SetFixed(cv::kVelocity, 0.2);
      host.SetFixed(cv::kSpread, 40);
      host.SetFixed(cv::kBirthRadius, 4);
      host.SetFixed(cv::kDeathRadius, 7);
      host.SetFixed(cv::kBrownian, 0.3);
      host.SetPopup(kCompositeMode, 3);  // in front of the layer
    });
  }
  std::vector<uint8_t> At(int frame) {
    h.host.InData().current_time = 128 * frame;
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  }
};

TEST(Cinderveil, FramesRenderedAloneEqualTheSequence) {
  Veil sequence;
  std::map<int, std::vector<uint8_t>> seen;
  for (int frame = 1; frame <= 30; ++frame) seen[frame] = sequence.At(frame);
  EXPECT_NE(seen[30], sequence.h.input.Bytes());
  EXPECT_NE(seen[30], seen[7]);
  for (int frame : {1, 30, 7}) {
    Veil alone;
    EXPECT_EQ(alone.At(frame), seen[frame]) << "frame " << frame;
  }
}

// The simulation called as the render calls it, at frame 24 (1 s) of a 24 fps layer.
struct Simulated {
  TestHost host{64, 48};
  TestWorld input{64, 48}, output{64, 48};
  std::vector<cv::Particle> particles;
  int sprite = 0;

  explicit Simulated(const std::function<void(TestHost&)>& set = nullptr, int frame = 24) {
    UseDeliverablePiPL("Cinderveil");
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    host.BuildParams(input);
    SetPoint(host, cv::kProducer, 0.5, 0.75);
    if (set) set(host);
    host.InData().current_time = 128 * frame;
    FrameworkScope scope(host, output.World());
    const cv::Particles p = cv::SimulateParticles(cv::SimulationInput{1, 10, 1, false, 0, 64, 48});
    if (p.handle) {
      const auto* all = static_cast<const cv::Particle*>(*p.handle);
      particles.assign(all, all + p.count);
      host.DisposeHeld(p.handle);
    }
    sprite = p.sprite;
  }
};

TEST(CinderveilSimulation, ABeamWithoutSpreadRisesAtItsVelocity) {
  // Birth rate 10 over 1 s: 24 steps each adding 10/24 to the accumulator, whose sum falls just
  // short of 10, so 9 particles; each straight up from (32, 36) at 100 px/s, so
  // y = 36 - 100 x its age in seconds.
  Simulated s;
  ASSERT_EQ(s.particles.size(), 9u);
  for (const cv::Particle& p : s.particles) {
    EXPECT_FLOAT_EQ(p.x, 32);
    EXPECT_NEAR(p.y, 36 - 100 * 10 * double(p.age), 1e-3);
    EXPECT_EQ(p.z, 0);
    EXPECT_FLOAT_EQ(p.radius, float(40 + 30 * aelib::BiasSchlick(p.age, 0.5)));
  }
  // Death radius 70 at most: the sprite holds 2 x ceil(radius) + 1.
  EXPECT_EQ(s.sprite % 2, 1);
  // The previous position is one step (1/24 s) back, or the birth point for a particle born
  // during the last step.
  for (const cv::Particle& p : s.particles)
    EXPECT_NEAR(p.py, std::min(36.0, double(p.y) + 100.0 / 24), 1e-3) << p.age;
  // Clip limits are stored with the particle.
  Simulated clipped([](TestHost& host) {
    host.SetFixed(cv::Shape::kBlackClip, 1);
    host.SetFixed(cv::Shape::kWhiteClip, 0);
  });
  ASSERT_FALSE(clipped.particles.empty());
  EXPECT_FLOAT_EQ(clipped.particles[0].blackClip, 0.95f);
  EXPECT_FLOAT_EQ(clipped.particles[0].whiteClip, 0.05f);
}

TEST(CinderveilSimulation, TheSameParticleInEveryFrame) {
  // With spread, variation and Brownian motion every particle draws random numbers: the one born
  // at a given time is the same particle, one step further on, in the next frame.
  auto set = [](TestHost& host) {
    host.SetFixed(cv::kSpread, 90);
    host.SetFixed(cv::kVelocityVariation, 0.5);
    host.SetFixed(cv::kBirthRadiusVariation, 0.5);
  };
  Simulated a(set, 20), b(set, 21);
  std::map<int32_t, const cv::Particle*> later;
  for (const cv::Particle& p : b.particles) later[p.identity] = &p;
  int matched = 0;
  for (const cv::Particle& p : a.particles) {
    auto it = later.find(p.identity);
    if (it == later.end()) continue;
    ++matched;
    const cv::Particle& q = *it->second;
    EXPECT_NEAR(double(q.age) - double(p.age), 1.0 / 24 / 10, 1e-6);
    EXPECT_FLOAT_EQ(q.px, p.x);
    EXPECT_FLOAT_EQ(q.py, p.y);
  }
  EXPECT_EQ(matched, int(a.particles.size()));
}

TEST(CinderveilSimulation, NoParticlesBeforeTimeOrWithoutBirths) {
  Simulated none([](TestHost& host) { host.SetFixed(cv::kBirthRate, 0); });
  EXPECT_TRUE(none.particles.empty());
  Simulated first({}, 0);
  EXPECT_TRUE(first.particles.empty());
  // A negative offset past the current time: the layer becomes the empty scratch composited.
  Veil early;
  early.h.Set([](TestHost& host) {
    host.SetFixed(kTimeOffset, -5);
    host.SetPopup(kCompositeMode, 1);
  });
  const std::vector<uint8_t> b = early.At(10);
  EXPECT_EQ(b, std::vector<uint8_t>(b.size(), 0));
  // A full blend is the layer, with no simulation at all.
  Veil full;
  full.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  EXPECT_EQ(full.At(10), full.h.input.Bytes());
}

// Values inside the ranges that ask for a million particles stepped through thousands of frames:
// the simulation stops at the user's cancel instead of running for hours.
TEST(CinderveilSimulation, AHugeSimulationStopsAtTheCancel) {
  Veil v;
  v.h.Set([](TestHost& host) {
    host.SetFixed(cv::kBirthRate, 1000);
    host.SetFixed(cv::kLifetime, 1000);
    host.SetFixed(kTimeOffset, 1000);
  });
  v.h.host.CancelAtAbortCall(3);
  const auto start = std::chrono::steady_clock::now();
  v.h.host.InData().current_time = 128 * 10;
  EXPECT_EQ(v.h.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(v.h.host.AbortCalls(), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(v.h.host.OutData().return_msg[0], 0);
}

TEST(Cinderveil, DraftPlotsOneWhitePixelPerParticle) {
  Veil v;
  v.h.Set([](TestHost& host) {
    host.SetPopup(kQuality, 1);
    host.SetFixed(cv::kSpread, 0);
    host.SetFixed(cv::kBrownian, 0);
  });
  v.At(12);
  // Straight up from (24, 32) at 20 px/s: every particle in the column x = 24.
  int white = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool w = v.h.output.At(x, y) == Px(255, 255, 255, 255);
      white += w ? 1 : 0;
      if (w) {
        EXPECT_EQ(x, 24) << y;
      }
    }
  EXPECT_GT(white, 2);
}

// transform_world seen from the test: how many matrices each call passes.
decltype(PF_UtilCallbacks::transform_world) gTransform = nullptr;
std::vector<int32_t> gCounts;
PF_Err PF_CALL CountingTransform(PF_EffectRef ref, PF_Quality q, PF_ModeFlags f, PF_Field field,
                                 const PF_EffectWorld* src, const PF_CompositeMode* mode,
                                 const PF_MaskWorld* mask, const PF_FloatMatrix* matrices,
                                 int32_t count, uint8_t src2dst, const PF_Rect* rect,
                                 PF_EffectWorld* dst) {
  gCounts.push_back(count);
  return gTransform(ref, q, f, field, src, mode, mask, matrices, count, src2dst, rect, dst);
}

TEST(Cinderveil, TheShutterDecidesBetweenOneMatrixAndTwo) {
  for (const int32_t shutter : {0, 0x8000}) {
    Veil v;
    v.h.host.InData().shutter_angle = shutter;
    gTransform = v.h.host.Utils().transform_world;
    v.h.host.Utils().transform_world = CountingTransform;
    gCounts.clear();
    v.At(10);
    ASSERT_FALSE(gCounts.empty());
    for (int32_t c : gCounts) EXPECT_EQ(c, shutter ? 2 : 1);
  }
}

TEST(Cinderveil, PreserveTransparencyKeepsParticlesOnTheLayer) {
  Veil v;
  v.h.input.Generate([](int x, int) { return x < 24 ? Px(0, 0, 0, 0) : Px(255, 30, 60, 90); });
  v.h.Set([](TestHost& host) { host.SetCheckbox(kPreserve, true); });
  v.At(20);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(v.h.output.At(x, y).alpha, 0) << x << "," << y;
}

// Run by hand: the defaults with the producer at its default place (50 %, 75 %) on a 1920 x 1080
// layer, after 1.25 s and after a full lifetime of 10 s, in milliseconds.
TEST(Cinderveil, DISABLED_FullHdRenderTimes) {
  FxHarness h("Cinderveil", 1920, 1080);
  h.input.Fill(Px(255, 30, 60, 90));
  h.Set([](TestHost& host) {
    SetPoint(host, cv::kProducer, 0.5, 0.75);
    SetPoint(host, cv::kInfluencer, 0.5, 0.1);
  });
  for (int frame : {30, 240}) {
    h.host.InData().current_time = 128 * frame;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("Cinderveil 1920x1080 frame %d: %.1f ms\n", frame, took.count());
  }
}

}  // namespace

namespace {

// A seeded sweep of the drawing's settings (quality, colour mode, appearance, rim, transparency,
// fades, aspects and the noise's shape) over frames of small particles, every render's bytes
// folded into one digest: the one the pixel-at-a-time drawing gave (noise through PerlinNoise3,
// a hypot and a colour mix a pixel), which the drawing by rows must give to the bit on every
// build, by the SSE2 rows and (where the processor has them) the AVX2 ones.
TEST(Cinderveil, TheSweepGivesTheDigestOfThePixelAtATimeDrawing) {
  struct Restore {
    ~Restore() { aelib::AllowNoiseRowsAvx2(true); }
  } restore;
  for (bool avx2 : {false, true}) {
    aelib::AllowNoiseRowsAvx2(avx2);
    if (avx2 && !aelib::NoiseRowsAvx2()) continue;
    uint32_t seed = 0xC1DE4u;
    auto next = [&] {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      return seed;
    };
    auto unit = [&] { return (next() & 0xFFFF) / 65536.0; };
    uint64_t digest = 0xCBF29CE484222325u;
    int drawn = 0;
    for (int trial = 0; trial < 24; ++trial) {
      Veil v;
      const int quality = 1 + int(next() % 3), colour = 1 + int(next() % 4);
      const int appearance = 1 + int(next() % 3);
      const double rim = unit(), extra = unit(), fadeIn = 2 * unit(), fadeOut = 2 * unit();
      const double birthAspect = 4 * unit() - 2, deathAspect = 4 * unit() - 2,
                   detail = 1.2 * unit();
      const double scale = 0.01 + 0.99 * unit(), bias = unit(), gain = unit();
      const double black = 0.3 * unit(), white = 0.6 + 0.4 * unit(), radius = 2 + 8 * unit();
      v.h.Set([=](TestHost& host) {
        host.SetPopup(kQuality, quality);
        host.SetPopup(kColorMode, colour);
        host.SetPopup(33, appearance);
        host.SetFixed(cv::kRimFeather, rim);
        host.SetFixed(cv::kExtraTransparency, extra);
        host.SetFixed(cv::kFadeIn, fadeIn);
        host.SetFixed(cv::kFadeOut, fadeOut);
        host.SetFixed(cv::kBirthAspect, birthAspect);
        host.SetFixed(cv::kDeathAspect, deathAspect);
        host.SetFixed(cv::Shape::kDetail, detail);
        host.SetFixed(cv::Shape::kScale, scale);
        host.SetFixed(cv::Shape::kBias, bias);
        host.SetFixed(cv::Shape::kGain, gain);
        host.SetFixed(cv::Shape::kBlackClip, black);
        host.SetFixed(cv::Shape::kWhiteClip, white);
        host.SetFixed(cv::kBirthRadius, radius);
        host.SetFixed(cv::kDeathRadius, 1.5 * radius);
      });
      const std::vector<uint8_t> bytes = v.At(10 + int(next() % 40));
      drawn += bytes != v.h.input.Bytes();
      for (uint8_t b : bytes) digest = (digest ^ b) * 0x100000001B3u;
    }
    EXPECT_GE(drawn, 20) << "most frames show particles";
    EXPECT_EQ(digest, 0xCA52067AC2449473u) << (avx2 ? "AVX2 rows" : "SSE2 rows");
  }
}

}  // namespace
