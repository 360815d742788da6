// "Grainquiet": each pixel averaged with its neighbours in time while they stay like it.
#include "tests/plugins/fx/FxTestSupport.h"

#include <vector>

using namespace pftest;

namespace {

enum { kTimeDepth = 1, kRange, kBlend };
constexpr int32_t kStep = 128;  // the test host's local time step

// A clip of frames at times 0, 128, ...; frames before it (and absent ones) are empty worlds,
// which the host hands over as no image.
struct Clip {
  FxHarness h;
  std::vector<TestWorld> frames;
  TestWorld none;
  Clip(int width, int height, int count, int current) : h("Grainquiet", width, height) {
    // Built in place: a world's view points into its own pixels.
    frames.reserve(size_t(count));
    for (int t = 0; t < count; ++t) frames.emplace_back(width, height);
    h.Set([this, current](TestHost& host) {
      host.InData().current_time = current * kStep;
      for (int t = -10; t < 0; ++t) host.SetLayerFrame(0, t * kStep, &none);
      for (size_t t = 0; t < frames.size(); ++t)
        host.SetLayerFrame(0, int32_t(t) * kStep, &frames[t]);
      for (int t = int(frames.size()); t < int(frames.size()) + 10; ++t)
        host.SetLayerFrame(0, t * kStep, &none);
    });
  }
  // The layer's input at the current time is its frame.
  void Use(int current) { h.input.SetBytes(frames[size_t(current)].Bytes()); }
};

TEST(Grainquiet, Parameters) {
  FxHarness h("Grainquiet", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].param_type, PF_Param_SLIDER);
  EXPECT_EQ(d[0].u.sd.valid_min, 1);
  EXPECT_EQ(d[0].u.sd.valid_max, 10);
  EXPECT_EQ(d[0].u.sd.dephault, 2);
  EXPECT_STREQ(d[1].name, "Average Range");
  EXPECT_EQ(d[1].u.fd.dephault, 6553);
}

TEST(Grainquiet, AMovingEdgeStopsTheWalkWhereThePictureChanges) {
  // Five frames of grain over an edge that moves one pixel right each frame: white left of
  // x = 2 + t, black right of it; each frame's grain is +2, -2, +1, -1, 0.
  const int grain[5] = {2, -2, 1, -1, 0};
  Clip c(8, 2, 5, 2);
  for (int t = 0; t < 5; ++t)
    c.frames[size_t(t)].Generate([&](int x, int) {
      const uint8_t v = uint8_t((x < 2 + t ? 200 : 20) + grain[t]);
      return Px(255, v, v, v);
    });
  c.Use(2);
  ASSERT_EQ(c.h.Render(), PF_Err_NONE);
  // x 0, 1: white throughout, all five averaged. x 2: black at t = 0 ends the backward walk. x 3:
  // black at t = 1. x 4: the white of t = 3 ends the forward walk at once; x 5 after one frame.
  const int want[8] = {200, 200, 199, 200, 20, 20, 20, 20};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(c.h.output.At(x, 1), Px(255, uint8_t(want[x]), uint8_t(want[x]), uint8_t(want[x])))
        << x;
}

TEST(Grainquiet, EachWalkStopsAtTheFirstUnlikeFrame) {
  struct Case {
    const char* what;
    int current, depth;
    double range;
    std::vector<PF_Pixel> frames;
    PF_Pixel want;
  } cases[] = {
      // A one-frame flash at t = 3 hides t = 4 (104) behind it.
      {"flash",
       2,
       2,
       0.1,
       {Px(255, 100, 100, 100), Px(255, 100, 100, 100), Px(255, 100, 100, 100),
        Px(255, 255, 255, 255), Px(255, 104, 104, 104)},
       Px(255, 100, 100, 100)},
      // At the start only later frames count.
      {"start",
       0,
       2,
       0.1,
       {Px(255, 100, 0, 0), Px(255, 103, 0, 0), Px(255, 103, 0, 0)},
       Px(255, 102, 0, 0)},
      // Range 0: a red one level off is unlike; the identical frames behind count.
      {"range 0",
       2,
       2,
       0,
       {Px(255, 100, 0, 0), Px(255, 100, 0, 0), Px(255, 100, 0, 0), Px(255, 103, 0, 0),
        Px(255, 103, 0, 0)},
       Px(255, 100, 0, 0)},
      {"range 1 %",
       2,
       2,
       0.01,
       {Px(255, 100, 0, 0), Px(255, 100, 0, 0), Px(255, 100, 0, 0), Px(255, 103, 0, 0),
        Px(255, 103, 0, 0)},
       Px(255, 101, 0, 0)},
      // Alpha within 10 is alike, 11 off is not.
      {"alpha 10",
       1,
       1,
       0.1,
       {Px(200, 10, 0, 0), Px(200, 20, 0, 0), Px(210, 30, 0, 0)},
       Px(200, 20, 0, 0)},
      {"alpha 11",
       1,
       1,
       0.1,
       {Px(189, 10, 0, 0), Px(200, 40, 0, 0), Px(211, 30, 0, 0)},
       Px(200, 40, 0, 0)},
      // Alpha 4 and below passes through.
      {"transparent",
       1,
       1,
       1,
       {Px(4, 90, 0, 0), Px(4, 10, 0, 0), Px(4, 90, 0, 0)},
       Px(4, 10, 0, 0)},
      // Depth 1 reaches one frame each way, not two.
      {"depth 1",
       2,
       1,
       0.1,
       {Px(255, 0, 0, 0), Px(255, 20, 0, 0), Px(255, 20, 0, 0), Px(255, 23, 0, 0),
        Px(255, 50, 0, 0)},
       Px(255, 21, 0, 0)},
  };
  for (const Case& k : cases) {
    Clip c(3, 2, int(k.frames.size()), k.current);
    for (size_t t = 0; t < k.frames.size(); ++t) c.frames[t].Fill(k.frames[t]);
    c.Use(k.current);
    c.h.Set([&](TestHost& host) {
      host.SetSlider(kTimeDepth, k.depth);
      host.SetFixed(kRange, k.range);
    });
    ASSERT_EQ(c.h.Render(), PF_Err_NONE) << k.what;
    EXPECT_EQ(c.h.output.At(1, 1), k.want) << k.what;
  }
}

TEST(Grainquiet, NoImageAtTheCurrentTimeIsAnInternalError) {
  Clip c(3, 2, 3, 1);
  c.h.Set([&](TestHost& host) { host.SetLayerFrame(0, kStep, &c.none); });
  EXPECT_EQ(c.h.Render(), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

TEST(Grainquiet, ACancelWhileFetchingChecksEveryFrameBackIn) {
  // Render checks the balance: the frames fetched before the cancel are given back.
  Clip c(4, 60, 21, 10);
  c.Use(10);
  c.h.Set([](TestHost& host) { host.SetSlider(kTimeDepth, 10); });
  for (int n : {2, 9, 30}) {
    c.h.host.CancelAtProgressCall(c.h.host.ProgressCalls() + n);
    EXPECT_EQ(c.h.Render(), PF_Interrupt_CANCEL) << n;
  }
}

}  // namespace
