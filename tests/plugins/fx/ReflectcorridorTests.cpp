// "Reflect Corridor": copies of the current frame over it, the first already one step smaller,
// turned and faded.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kRepetitions = 1, kScale, kRotation, kOffset, kMode, kFade, kBlend };
enum { kInFront = 2, kDissolve = 3, kDancingDissolve = 4 };

struct Reflect {
  FxHarness h{"Reflectcorridor", 40, 40};
  explicit Reflect(int repetitions) {
    // A horizontal bar across the middle row of a transparent layer.
    h.input.Generate([](int x, int y) {
      return y == 20 && x >= 5 && x < 35 ? Px(255, 250, 250, 250) : Px(0, 0, 0, 0);
    });
    h.Set([=](TestHost& host) {
      host.SetSlider(kRepetitions, repetitions);
      host.Param(kOffset).u.td.x_value = 20 << 16;
      host.Param(kOffset).u.td.y_value = 20 << 16;
    });
  }
};

TEST(Reflectcorridor, Parameters) {
  FxHarness h("Reflectcorridor", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0].u.sd.valid_max, 100);
  EXPECT_STREQ(d[1].name, "Scale");
  EXPECT_EQ(d[6].u.fd.precision, 0);
}

TEST(Reflectcorridor, OneRepetitionIsTheLayerAndNoneIsTransparent) {
  for (int repetitions : {0, 1}) {
    Reflect r(repetitions);
    ASSERT_EQ(r.h.Render(), PF_Err_NONE);
    if (repetitions == 1) {
      EXPECT_EQ(r.h.output.Bytes(), r.h.input.Bytes());
    } else {
      for (uint8_t b : r.h.output.Bytes()) ASSERT_EQ(b, 0);
    }
  }
}

// Copy i turns by i x the rotation about the centre: a quarter turn stands the bar upright.
TEST(Reflectcorridor, TheFirstCopyIsAlreadyTurnedScaledAndFaded) {
  Reflect r(2);
  r.h.Set([](TestHost& host) {
    host.SetFixed(kScale, 1.0);
    host.SetAngle(kRotation, 90);
    host.SetFixed(kFade, 0.2);
  });
  ASSERT_EQ(r.h.Render(), PF_Err_NONE);
  EXPECT_EQ(r.h.output.At(8, 20), Px(255, 250, 250, 250)) << "the layer itself";
  const PF_Pixel turned = r.h.output.At(20, 8);
  EXPECT_EQ(turned.alpha, 204) << "one step of fade: 255 x 0.8";
  EXPECT_EQ(r.h.output.At(8, 8).alpha, 0);

  // The scale shrinks the first copy already: at 0.5 the bar reaches 7 pixels from the centre.
  Reflect half(2);
  half.h.Set([](TestHost& host) {
    host.SetFixed(kScale, 0.5);
    host.SetAngle(kRotation, 90);
  });
  ASSERT_EQ(half.h.Render(), PF_Err_NONE);
  EXPECT_EQ(half.h.output.At(20, 8).alpha, 0);
  EXPECT_GT(half.h.output.At(20, 14).alpha, 0);
}

// Dissolve seeds with 42, Dancing Dissolve with the current time: the same noise at time 42.
TEST(Reflectcorridor, DancingDissolveChangesWithTheTime) {
  auto render = [](int item, int32_t time) {
    FxHarness h("Reflectcorridor", 40, 40);
    h.input.Generate([](int x, int y) { return Px(255, uint8_t(x * 6), uint8_t(y * 6), 0); });
    h.host.InData().current_time = time;
    h.Set([=](TestHost& host) {
      host.SetSlider(kRepetitions, 2);
      host.SetPopup(kMode, item);
      host.SetFixed(kScale, 1.0);
      host.SetAngle(kRotation, 180);
      host.SetFixed(kFade, 0.5);
    });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return h.output.Bytes();
  };
  const auto still = render(kDissolve, 0);
  EXPECT_EQ(still, render(kDissolve, 128));
  EXPECT_NE(render(kDancingDissolve, 0), render(kDancingDissolve, 128));
  EXPECT_EQ(render(kDancingDissolve, 42), still);
}

}  // namespace
