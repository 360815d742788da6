// "Grimewash": edges eroded by picks of a generator seeded with 42 inside the visible box.
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>
#include <set>

using namespace pftest;

namespace {

enum { kStyle = 1, kAmount, kSmoothing, kBlend };
enum { kDecay = 1, kSandBlast, kAcidBath };

// An opaque block [8, 28) x [6, 22) of a 36 x 28 layer, colours everywhere.
void Block(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x >= 8 && x < 28 && y >= 6 && y < 22;
    return Px(inside ? 255 : 0, uint8_t(x * 7), uint8_t(y * 9), uint8_t(x ^ y));
  });
}

// A soft, uneven matte: alpha varies inside, so Acid Bath meets lower and higher neighbours.
void Uneven(TestWorld& w) {
  w.Generate([](int x, int y) {
    const bool inside = x >= 8 && x < 28 && y >= 6 && y < 22;
    return Px(inside ? uint8_t(60 + (x * 37 + y * 53) % 196) : 0, uint8_t(x * 7), 50,
              uint8_t(y * 9));
  });
}

void Erode(TestHost& host, int style, double amount, double smoothing = 0) {
  host.SetPopup(kStyle, style);
  host.SetFixed(kAmount, amount);
  host.SetFixed(kSmoothing, smoothing);
}

TEST(Grimewash, Parameters) {
  FxHarness h("Grimewash", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(h.host.NamesText(0), "Decay|Sand Blast|Acid Bath");
  EXPECT_EQ(d[0].u.pd.dephault, kDecay);
  EXPECT_STREQ(d[1].name, "Grimewash Amount");
  EXPECT_EQ(d[1].u.fd.valid_max, 100 << 16);
  EXPECT_EQ(d[1].u.fd.slider_max, 1 << 16);
  EXPECT_EQ(d[1].u.fd.dephault, 0);
  EXPECT_EQ(d[1].u.fd.precision, 1);
  EXPECT_STREQ(d[2].name, "Grimewash Smoothing");
}

// Whatever the style and smoothing: colours and transparent pixels untouched, alpha never above
// the input's (Acid Bath may raise a value towards its neighbours, the last step takes it back).
// Decay and Sand Blast eat only pixels beside transparent ones, so a light erosion keeps the
// block's centre.
TEST(Grimewash, ErosionOnlyLowersAlphaInsideTheVisibleArea) {
  for (int style : {kDecay, kSandBlast, kAcidBath})
    for (double smoothing : {0.0, 1.0})
      for (bool uneven : {false, true}) {
        FxHarness h("Grimewash", 36, 28);
        uneven ? Uneven(h.input) : Block(h.input);
        h.Set([&](TestHost& host) { Erode(host, style, 0.05, smoothing); });
        ASSERT_EQ(h.Render(), PF_Err_NONE);
        int lowered = 0;
        for (int y = 0; y < 28; ++y)
          for (int x = 0; x < 36; ++x) {
            const PF_Pixel in = h.input.At(x, y), out = h.output.At(x, y);
            if (in.alpha == 0) {
              ASSERT_EQ(out, in) << style << " at " << x << "," << y;
            }
            ASSERT_EQ(Px(in.alpha, out.red, out.green, out.blue), in);
            ASSERT_LE(out.alpha, in.alpha);
            lowered += out.alpha < in.alpha;
          }
        EXPECT_GT(lowered, 10) << style << " " << smoothing << " " << uneven;
        if (!uneven && smoothing == 0 && style != kAcidBath) {
          EXPECT_EQ(h.output.At(18, 14), h.input.At(18, 14)) << style << ": the centre is kept";
        }
      }
}

// Unsmoothed, each rule's steps show in the values left of an opaque block: Decay takes 64 at a
// time, Sand Blast 128.
TEST(Grimewash, EachStyleErodesByItsSteps) {
  struct Case {
    int style;
    std::set<int> values;
  } cases[] = {{kDecay, {0, 63, 127, 191, 255}}, {kSandBlast, {0, 127, 255}}};
  for (const Case& c : cases) {
    FxHarness h("Grimewash", 36, 28);
    Block(h.input);
    h.Set([&](TestHost& host) { Erode(host, c.style, 0.05); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    std::set<int> seen;
    for (int y = 6; y < 22; ++y)
      for (int x = 8; x < 28; ++x) seen.insert(h.output.At(x, y).alpha);
    EXPECT_TRUE(std::includes(c.values.begin(), c.values.end(), seen.begin(), seen.end()))
        << c.style;
    EXPECT_GE(seen.size(), 2u) << c.style;
  }
}

// The same layer erodes alike on every frame and every fresh set-up; more amount, more erosion.
TEST(Grimewash, TheErosionIsTheSameOnEveryFrame) {
  std::vector<uint8_t> first;
  for (int32_t time : {0, 128, 128 * 41}) {
    FxHarness h("Grimewash", 36, 28);
    Block(h.input);
    h.Set([&](TestHost& host) {
      Erode(host, kSandBlast, 0.5);
      host.InData().current_time = time;
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    if (first.empty())
      first = h.output.Bytes();
    else
      EXPECT_EQ(h.output.Bytes(), first) << time;
  }
  auto lost = [](double amount) {
    FxHarness h("Grimewash", 36, 28);
    Block(h.input);
    h.Set([&](TestHost& host) { Erode(host, kDecay, amount); });
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    int sum = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 36; ++x) sum += h.input.At(x, y).alpha - h.output.At(x, y).alpha;
    return sum;
  };
  EXPECT_LT(lost(0.2), lost(0.8));
}

// Nothing to erode, or too few picks (25 x 2 x 0.02 < 1 for a 2 x 1 area), leaves the input.
TEST(Grimewash, NothingOrTooLittleToErodeLeavesTheInput) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> visible;
    double amount, blend;
    bool changed;
  } cases[] = {{"transparent", {}, 1, 0, false},
               {"one pixel", {{5, 5}}, 1, 0, false},
               {"one pick", {{5, 5}, {6, 5}}, 0.02, 0, false},
               {"two picks", {{5, 5}, {6, 5}}, 0.05, 0, true},
               {"no amount", {{5, 5}, {6, 5}}, 0, 0, false},
               {"full blend", {{5, 5}, {6, 5}}, 1, 1, false}};
  for (const Case& c : cases) {
    FxHarness h("Grimewash", 12, 10);
    h.input.Fill(Px(0, 30, 60, 90));
    for (const auto& [x, y] : c.visible) h.input.At(x, y) = Px(255, 1, 2, 3);
    h.Set([&](TestHost& host) {
      Erode(host, kDecay, c.amount);
      host.SetFixed(kBlend, c.blend);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes() != h.input.Bytes(), c.changed) << c.what;
  }
}

// The amount scales by the smaller of the two downsampling ratios.
TEST(Grimewash, TheAmountFollowsTheSmallerDownsampling) {
  FxHarness full("Grimewash", 36, 28);
  Block(full.input);
  full.Set([](TestHost& host) { Erode(host, kDecay, 0.4); });
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  for (const auto& ratio : {std::pair{2u, 1u}, {1u, 2u}, {2u, 2u}}) {
    // Named copies: a lambda may not capture a structured binding before C++20 (clang refuses).
    const unsigned xDen = ratio.first, yDen = ratio.second;
    FxHarness reduced("Grimewash", 36, 28);
    Block(reduced.input);
    reduced.Set([&](TestHost& host) {
      Erode(host, kDecay, 0.8);
      host.SetDownsample(1, xDen, 1, yDen);
    });
    ASSERT_EQ(reduced.Render(), PF_Err_NONE);
    EXPECT_EQ(reduced.output.Bytes(), full.output.Bytes()) << xDen << " " << yDen;
  }
}

// The picks report progress, so a cancel ends the render with everything given back.
TEST(Grimewash, ACancelDuringThePicksEndsTheRender) {
  FxHarness h("Grimewash", 36, 28);
  Block(h.input);
  h.Set([](TestHost& host) {
    Erode(host, kAcidBath, 1);
    host.CancelAtProgressCall(3);
  });
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(h.host.OutData().return_msg[0], 0);
}

}  // namespace
