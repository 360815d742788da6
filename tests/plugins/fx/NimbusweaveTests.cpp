// "Nimbus Weave": the noise plane through its gradient, its time integration and its paint modes.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum {
  kGrade = 1,
  kMode,
  kAppearance,
  kDetail,
  kScale,
  kBias,
  kGain,
  kBlackClip,
  kWhiteClip,
  kAspect,
  kRotation,
  kPosition,
  kMutationRate,
  kMutationOffset,
  kBlend
};

struct Plane {
  FxHarness h{"Nimbusweave", 24, 16};
  Plane() {
    h.input.Fill(Px(255, 40, 80, 120));
    h.Set([](TestHost& host) {
      host.Param(kPosition).u.td.x_value = 12 << 16;
      host.Param(kPosition).u.td.y_value = 8 << 16;
    });
  }
  std::vector<uint8_t> At(int frame) {
    h.host.InData().current_time = 128 * frame;
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  }
};

TEST(Nimbusweave, TheDefaultPlaneIsGreyAndOpaqueAndVaries) {
  Plane p;
  const std::vector<uint8_t> b = p.At(0);
  bool varies = false;
  for (size_t i = 0; i < b.size(); i += 4) {
    ASSERT_EQ(b[i], 255) << i;
    ASSERT_EQ(b[i + 1], b[i + 2]);
    ASSERT_EQ(b[i + 1], b[i + 3]);
    varies = varies || b[i + 1] != b[1];
  }
  EXPECT_TRUE(varies);
}

TEST(Nimbusweave, MutationMovesThePatternOnlyWhenItsRateIsNotZero) {
  Plane still;
  still.h.Set([](TestHost& host) { host.SetFixed(kMutationRate, 0); });
  EXPECT_EQ(still.At(10), still.At(0));
  Plane moving;
  EXPECT_NE(moving.At(10), moving.At(0));
  // The history, not the current rate alone: a rate of 0 until frame 5 and 0.1 after gives
  // another picture at frame 10 than 0.1 throughout.
  Plane late;
  late.h.host.SetParamTimeline(kMutationRate, [](int32_t time, PF_ParamDef& def) {
    def.u.fd.value = time < 5 * 128 ? 0 : 6554;
  });
  const std::vector<uint8_t> lateTen = late.At(10);
  EXPECT_NE(lateTen, moving.At(10));
  // Frames in any order: frame 10 again after frame 3 is the same.
  late.At(3);
  EXPECT_EQ(late.At(10), lateTen);
  // "Mutation Offset" moves a frozen pattern.
  still.h.Set([](TestHost& host) { host.SetFixed(kMutationOffset, 2.5); });
  EXPECT_NE(still.At(0), moving.At(0));
}

TEST(Nimbusweave, AScaleBeyondTheLayerGivesOneFlatValue) {
  // s = 1023/1024 is above H / 128 for a layer 16 high: no octave, every pixel the shaped zero.
  Plane p;
  p.h.Set([](TestHost& host) { host.SetFixed(kScale, 1.0); });
  const std::vector<uint8_t> b = p.At(4);
  for (size_t i = 0; i < b.size(); i += 4)
    ASSERT_EQ(std::vector<uint8_t>(b.begin() + long(i), b.begin() + long(i) + 4),
              std::vector<uint8_t>(b.begin(), b.begin() + 4));
  // Clouds: S[0.6 x 512] = Bias(Gain(0.6, 0.49), 0.5) = 0.597 -> entry 152, where the black to
  // white spline (0.5 t + 1.5 t^2 - t^3) gives 157.
  EXPECT_EQ(b[1], 157);
}

TEST(Nimbusweave, ScaleIsTheNoisesFrequencySoALargerScaleIsFiner) {
  // s = (e^(6.93 Scale) - 1) / 1024 multiplies every octave's frequency: at 0.15 the first octave
  // spans a fifth of a cycle over the layer's height (a near-flat grey), at 0.75 some 18 cycles.
  struct Case {
    double scale;
    int minSpread, maxSpread;  // of the grey values over the plane
  };
  const Case cases[] = {{0.15, 0, 40}, {0.35, 100, 255}, {0.55, 150, 255}, {0.75, 150, 255}};
  double lastStep = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    FxHarness h{"Nimbusweave", 64, 48};
    h.Set([&](TestHost& host) {
      host.Param(kPosition).u.td.x_value = 32 << 16;
      host.Param(kPosition).u.td.y_value = 24 << 16;
      host.SetFixed(kScale, c.scale);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    int low = 255, high = 0;
    double step = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const int v = h.output.At(x, y).red;
        low = std::min(low, v);
        high = std::max(high, v);
        if (x > 0) step += std::abs(v - int(h.output.At(x - 1, y).red));
      }
    EXPECT_GE(high - low, c.minSpread);
    EXPECT_LE(high - low, c.maxSpread);
    // The mean change from one pixel to the next grows with the scale.
    EXPECT_GT(step, lastStep);
    lastStep = step;
  }
}

TEST(Nimbusweave, ClipsAspectAndPaintModes) {
  // Black Clip above White Clip: white becomes 1, black 0.99, and nearly all of it is black.
  Plane clipped;
  clipped.h.Set([](TestHost& host) {
    host.SetFixed(kBlackClip, 0.995);
    host.SetFixed(kWhiteClip, 0.2);
  });
  const std::vector<uint8_t> c = clipped.At(0);
  for (size_t i = 0; i < c.size(); i += 4) ASSERT_EQ(c[i + 1], 0) << i;
  // 0 % and 100 % stretch the noise across and along: two other pictures than 50 %.
  Plane round, across, along;
  across.h.Set([](TestHost& host) { host.SetFixed(kAspect, 0); });
  along.h.Set([](TestHost& host) { host.SetFixed(kAspect, 1); });
  const std::vector<uint8_t> r = round.At(0);
  EXPECT_NE(across.At(0), r);
  EXPECT_NE(along.At(0), r);
  EXPECT_NE(across.At(0), along.At(0));
  // Mask (5) multiplies the layer's alpha by the plane's: the colours stay the layer's.
  Plane mask;
  mask.h.Set([](TestHost& host) { host.SetPopup(kMode, 5); });
  const std::vector<uint8_t> m = mask.At(0);
  EXPECT_EQ(m[1], 40);
  EXPECT_EQ(m[2], 80);
  // A full blend is the layer.
  Plane full;
  full.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  EXPECT_EQ(full.At(3), full.h.input.Bytes());
}

TEST(Nimbusweave, OnlyTheExtentHintIsPainted) {
  Plane p;
  p.h.output.World()->extent_hint = PF_Rect{0, 0, 8, 24};
  const std::vector<uint8_t> b = p.At(0);
  EXPECT_EQ(p.h.output.At(3, 12), Px(255, 40, 80, 120));
  EXPECT_NE(p.h.output.At(3, 2), Px(255, 40, 80, 120));
  (void)b;
}

}  // namespace
