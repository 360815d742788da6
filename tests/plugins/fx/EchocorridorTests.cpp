// "Echo Corridor": copies of the layer from other moments over it, receding down a corridor.
#include "tests/plugins/fx/FxTestSupport.h"

#include <vector>

using namespace pftest;

namespace {

enum { kRepetitions = 1, kEchoTime, kScale, kRotation, kOffset, kMode, kFade, kBlend };
enum { kBehind = 1, kInFront = 2 };
constexpr int32_t kFrame = 128;  // the test host's frame: 1/24 s at 3072 units a second

// A layer whose frame at each time is one colour, opaque, with the times checked out recorded.
struct Echoes {
  FxHarness h{"Echocorridor", 20, 16};
  std::vector<TestWorld> frames;
  Echoes() {
    h.input.Fill(Px(255, 200, 0, 0));
    frames.reserve(30);
    for (int f = 0; f < 30; ++f) {
      frames.emplace_back(20, 16);
      frames.back().Fill(Px(255, 0, uint8_t(f * 8), 100));
    }
    h.Set([this](TestHost& host) {
      for (int f = 0; f < 30; ++f) host.SetLayerFrame(0, f * kFrame, &frames[size_t(f)]);
      host.SetFixed(kScale, 1.0);
    });
  }
  // The frame whose colour the output's middle shows; -1 for the input's.
  int Shown() const {
    const PF_Pixel p = h.output.At(10, 8);
    return p.red == 200 ? -1 : p.green / 8;
  }
};

TEST(Echocorridor, Parameters) {
  FxHarness h("Echocorridor", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_STREQ(d[1].name, "Echo Time (seconds)");
  EXPECT_EQ(d[1].u.fd.dephault, PF_Fixed(0.1 * 65536));
  EXPECT_EQ(d[0].u.sd.valid_max, 500);
  EXPECT_EQ(h.host.NamesText(5),
            "Behind|In Front|Dissolve|Dancing Dissolve|Add|Multiply|Screen|Overlay|Soft Light|"
            "Hard Light|Darken|Lighten|Difference|Hue|Saturation|Color|Luminosity");
  EXPECT_EQ(d[5].u.pd.dephault, kInFront);
  EXPECT_EQ(d[7].u.fd.precision, 1);
  EXPECT_EQ(d[kOffset - 1].u.td.x_dephault, 50 << 16);
}

// At scale 1 each echo covers the layer, so the last one drawn shows: echo i of frame n is frame
// n - i x (echo time in frames), and the walk stops before time 0 or at the layer's end.
TEST(Echocorridor, EchoesComeFromFramesOneEchoTimeApart) {
  struct Case {
    int frame, repetitions;
    double echoSeconds;
    int shown;
  } cases[] = {
      {10, 1, 3.0 / 24, 7},      // 0.125 s: three frames back
      {10, 3, 3.0 / 24, 1},      // 7, 4, 1
      {10, 5, 3.0 / 24, 1},      // the fourth would be before 0
      {2, 1, 3.0 / 24, -1},      // before the start: no echo at all
      {10, 2, -3.0 / 24, 16},    // later frames: 13, 16
      {25, 3, -3.0 / 24, 28},    // 28, then 31 is past the layer's 30 frames
      {12, 2, 2.0 / 24 * 3, 0},  // 0.25 s: six frames back, twice
  };
  for (const Case& c : cases) {
    Echoes e;
    e.h.host.InData().current_time = c.frame * kFrame;
    e.h.Set([&](TestHost& host) {
      host.SetSlider(kRepetitions, c.repetitions);
      host.SetFixed(kEchoTime, c.echoSeconds);
    });
    ASSERT_EQ(e.h.Render(), PF_Err_NONE);
    EXPECT_EQ(e.Shown(), c.shown) << "frame " << c.frame << " repetitions " << c.repetitions;
    EXPECT_EQ(e.h.host.OutstandingCheckouts(), 0);
  }
}

TEST(Echocorridor, NoRepetitionsGiveATransparentOutput) {
  Echoes e;
  e.h.Set([](TestHost& host) { host.SetSlider(kRepetitions, 0); });
  ASSERT_EQ(e.h.Render(), PF_Err_NONE);
  for (uint8_t b : e.h.output.Bytes()) ASSERT_EQ(b, 0);
}

TEST(Echocorridor, BehindLeavesTheOpaqueLayerAndAFullBlendCopiesIt) {
  for (bool blend : {false, true}) {
    Echoes e;
    e.h.host.InData().current_time = 10 * kFrame;
    e.h.Set([&](TestHost& host) {
      host.SetPopup(kMode, blend ? kInFront : kBehind);
      if (blend) host.SetFixed(kBlend, 1.0);
      host.SetFixed(kEchoTime, 3.0 / 24);
    });
    ASSERT_EQ(e.h.Render(), PF_Err_NONE);
    EXPECT_EQ(e.h.output.Bytes(), e.h.input.Bytes()) << blend;
  }
}

// An empty frame ends the walk quietly; the copies before it stay.
TEST(Echocorridor, AnEmptyFrameEndsTheEchoes) {
  Echoes e;
  e.h.host.InData().current_time = 10 * kFrame;
  TestWorld none;
  e.h.Set([&](TestHost& host) {
    host.SetSlider(kRepetitions, 3);
    host.SetFixed(kEchoTime, 3.0 / 24);
    host.SetLayerFrame(0, 4 * kFrame, &none);
  });
  ASSERT_EQ(e.h.Render(), PF_Err_NONE);
  EXPECT_EQ(e.Shown(), 7);
}

// A smaller echo leaves the layer showing at the corners; a fade leaves some of the layer in the
// second echo's colour.
TEST(Echocorridor, ScaleShrinksAndFadeThinsTheLaterEchoes) {
  Echoes e;
  e.h.host.InData().current_time = 10 * kFrame;
  e.h.Set([](TestHost& host) {
    host.SetSlider(kRepetitions, 2);
    host.SetFixed(kEchoTime, 3.0 / 24);
    host.SetFixed(kScale, 0.5);
    host.SetFixed(kFade, 0.5);
    // The offset at the centre keeps the echoes centred.
    host.Param(kOffset).u.td.x_value = 10 << 16;
    host.Param(kOffset).u.td.y_value = 8 << 16;
  });
  ASSERT_EQ(e.h.Render(), PF_Err_NONE);
  // The first echo (frame 7) covers everything at scale 1; the second (frame 4) is half the
  // size at half the opacity, in the middle only.
  EXPECT_EQ(e.h.output.At(0, 0), Px(255, 0, 56, 100));
  const PF_Pixel middle = e.h.output.At(10, 8);
  EXPECT_EQ(middle.alpha, 255);
  EXPECT_GT(middle.green, 32);
  EXPECT_LT(middle.green, 56);
}

TEST(Echocorridor, ACancelChecksTheLayerBackIn) {
  Echoes e;
  e.h.host.InData().current_time = 20 * kFrame;
  e.h.Set([](TestHost& host) {
    host.SetSlider(kRepetitions, 5);
    host.SetFixed(kEchoTime, 1.0 / 24);
  });
  e.h.host.CancelAtProgressCall(2);
  EXPECT_EQ(e.h.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(e.h.host.OutstandingCheckouts(), 0);
}

}  // namespace
