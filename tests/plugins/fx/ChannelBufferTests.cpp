// Channel buffers: the tent blur's weights, the edge ramp, the per-value operations and channel
// extraction; and the summed-area tables on a uniform frame.
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ChannelRows.h"
#include "plugins/AELib/SummedAreaTable.h"
#include "tests/plugins/fx/ProbeEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pftest;
using aelib::ChannelBuffer;

namespace {

// Copies the values out, since the buffers live only inside the render's lambda while the checks
// run after it.
std::vector<uint8_t> Bytes(const ChannelBuffer& c) {
  return std::vector<uint8_t>(c.Data(), c.Data() + c.Width() * c.Height());
}

TEST_F(ProbeTest, TentOfRadiusOneWeighsOneTwoOne) {
  std::vector<uint8_t> row, grid;
  ASSERT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer line(7, 1);
              line.Clear();
              line.At(3, 0) = 255;
              // In a buffer one row high the vertical pass meets the same clamped value at each
              // tap, so only the horizontal weights show.
              line.Blur(65536);
              row = Bytes(line);
              ChannelBuffer square(5, 5);
              square.Clear();
              square.At(2, 2) = 160;
              // 160 divides evenly by 16, so neither pass truncates: the first gives 40, 80, 40
              // along the row, and the second spreads the 80 into 20, 40, 20 down the column.
              square.Blur(65536);
              grid = Bytes(square);
            }),
            PF_Err_NONE);
  // 255 x (1, 2, 1) / 4, truncated.
  EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 63, 127, 63, 0, 0}));
  // 160 x (1 2 1)(1 2 1) / 16: 10, 20, 40.
  EXPECT_EQ(grid[12], 40);
  // With five values to a row, index 12 is the centre (2, 2), 11 its left neighbour, 7 the one
  // above and 6 the diagonal.
  EXPECT_EQ(grid[11], 20);
  EXPECT_EQ(grid[7], 20);
  EXPECT_EQ(grid[6], 10);
  EXPECT_EQ(grid[0], 0);
}

TEST_F(ProbeTest, ChannelBlurEdgeCases) {
  std::vector<uint8_t> zero, tiny, tenth;
  std::vector<std::vector<uint8_t>> constant;
  ASSERT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer c(9, 4);
              // The values reach 35 x 7 = 245 without wrapping, so all 36 differ and any change is
              // visible.
              for (int k = 0; k < 36; ++k) c.Data()[k] = uint8_t(k * 7);
              ChannelBuffer a = c;
              a.Blur(0);
              zero = Bytes(a);
              ChannelBuffer b = c;
              b.Blur(1);
              tiny = Bytes(b);
              ChannelBuffer d = c;
              d.Blur(6553);
              tenth = Bytes(d);
              for (PF_Fixed r : {6553, 32768, 65536, 3 * 65536 + 1234, 40 << 16}) {
                ChannelBuffer k(9, 4);
                k.Fill(200);
                k.Blur(r);
                constant.push_back(Bytes(k));
              }
            }),
            PF_Err_NONE);
  std::vector<uint8_t> original(36);
  for (int k = 0; k < 36; ++k) original[size_t(k)] = uint8_t(k * 7);
  EXPECT_EQ(zero, original);
  // A radius of 1/65536 gives the same result as 6553, about 0.1: tiny radii are raised to that
  // minimum, while exactly 0 leaves the buffer unchanged.
  EXPECT_EQ(tiny, tenth);
  // Each pass may truncate one below the constant.
  for (const auto& k : constant)
    for (uint8_t v : k) ASSERT_TRUE(v >= 198 && v <= 200) << int(v);
  EXPECT_EQ(constant[1], std::vector<uint8_t>(36, 200));  // radius 0.5: exact weights
}

// The blur runs both passes over many lines at once (in vectors where the build has them): each
// line must still be the tent's own, edges clamped, so it is held to one line at a time through
// TentKernel::Line, at every row set: on sizes around the vectors' widths and radii of each kernel
// form, then a seeded sweep of radii (whole, fractional, both quotients' forms, the 32-bit lanes
// past 31 taps) over pictures with flat runs of 0 and 255 beside noise, so the sums reach their
// ends.
TEST_F(ProbeTest, ChannelBlurIsTheTentOfEachLine) {
  struct Case {
    int w, h;
    PF_Fixed r;
  };
  std::vector<Case> cases;
  // Includes single rows and columns shorter than the larger radii, where many taps fall outside
  // and are clamped to the edge.
  const std::pair<int, int> sizes[] = {{37, 23}, {16, 16}, {33, 17}, {1, 5}, {5, 1}, {64, 3}};
  const PF_Fixed radii[] = {6553,    32768,    65536,   98304, 3 * 65536 + 20000,
                            7 << 16, 20 << 16, 40 << 16};
  for (const auto& [w, h] : sizes)
    for (PF_Fixed r : radii) cases.push_back({w, h, r});
  // An xorshift generator with a fixed seed, so each run tests the same cases. The seed must not
  // be zero, because the generator would then stay at zero.
  uint32_t sweep = 0x6C8E9CF5u;
  auto next = [&] {
    sweep ^= sweep << 13, sweep ^= sweep >> 17, sweep ^= sweep << 5;
    return sweep;
  };
  for (int k = 0; k < 60; ++k) {
    const int w = 1 + int(next() % 90), h = 1 + int(next() % 70);
    PF_Fixed r = PF_Fixed(6553 + next() % ((36u << 16) - 6553));
    if (k % 4 == 0) r &= ~0xFFFF;  // whole radii: no outer taps' fraction
    // Clearing the fraction turns a radius below 1 into 0, so the minimum is applied again.
    cases.push_back({w, h, std::max<PF_Fixed>(r, 6553)});
  }
  cases.push_back({41, 37, 378063});             // a quotient too fine for the 16-bit multiply
  cases.push_back({4100, 17, (5 << 16) + 777});  // lines past 4096: the 32-bit lanes
  cases.push_back({17, 4100, 2 << 16});
  const aelib::ChannelRowSet sets[] = {aelib::ChannelRowSet::kReference,
                                       aelib::ChannelRowSet::kSse2, aelib::ChannelRowSet::kAvx2};
  int checked = 0;
  ASSERT_EQ(RenderWith([&](Probe&) {
              uint32_t seed = 7;
              for (const Case& cs : cases) {
                const int w = cs.w, h = cs.h;
                const PF_Fixed r = cs.r;
                ChannelBuffer c(w, h);
                for (int k = 0; k < w * h; ++k) {
                  seed = seed * 1664525u + 1013904223u;
                  // The pattern repeats every 115 values: 23 to 45 are 255, 69 to 91 are 0, and
                  // the rest is noise. The noise takes the seed's top byte because the low bits of
                  // such a generator repeat after short periods.
                  const int run = (k / 23) % 5;
                  c.Data()[k] = run == 1 ? 255 : run == 3 ? 0 : uint8_t(seed >> 24);
                }
                // The expected picture starts as a copy of the source and is blurred in place, one
                // line at a time, rows first and then columns.
                std::vector<uint8_t> want(c.Data(), c.Data() + w * h);
                const aelib::TentKernel k = aelib::TentKernel::For(r, std::ceil(r / 65536.0));
                // Scales a tap sum to a byte: shifted up by T, divided by N with truncation, and
                // capped at 255.
                auto finish = [&](int32_t v) {
                  return uint8_t(std::min<int32_t>(255, (v << k.T) / k.N));
                };
                // Sized for the longer side, so the same two lines serve both passes.
                std::vector<int32_t> line(size_t(std::max(w, h))), t(line.size());
                for (int y = 0; y < h; ++y) {
                  for (int x = 0; x < w; ++x) line[size_t(x)] = want[size_t(y * w + x)];
                  k.Line(line.data(), w, t.data());
                  for (int x = 0; x < w; ++x) want[size_t(y * w + x)] = finish(t[size_t(x)]);
                }
                // The columns read rows already truncated to bytes. Keeping full precision between
                // the passes, or swapping them, could change the last bit and break the exact
                // comparison.
                for (int x = 0; x < w; ++x) {
                  for (int y = 0; y < h; ++y) line[size_t(y)] = want[size_t(y * w + x)];
                  k.Line(line.data(), h, t.data());
                  for (int y = 0; y < h; ++y) want[size_t(y * w + x)] = finish(t[size_t(y)]);
                }
                for (aelib::ChannelRowSet set : sets) {
                  aelib::gChannelRowCap = set;
                  ChannelBuffer b = c;
                  b.Blur(r);
                  // The cap is a global, so it is put back before the assertion, which leaves the
                  // lambda on failure and would otherwise carry the setting into later tests.
                  aelib::gChannelRowCap = aelib::ChannelRowSet::kAvx2;
                  ASSERT_EQ(Bytes(b), want)
                      << w << "x" << h << " radius " << r << " rows " << int(set);
                  ++checked;
                }
              }
            }),
            PF_Err_NONE);
  // Six sizes by eight radii make 48 cases, the sweep adds 60 and the special cases 3, each run
  // with three row sets: 333 in all. A failed assertion ends only the lambda, and the count would
  // then fall short.
  EXPECT_EQ(checked, 3 * (48 + 63));
}

TEST_F(ProbeTest, EdgeRampLimitsTheRiseFromZero) {
  std::vector<uint8_t> ramp;
  ASSERT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer c(8, 1);
              c.Fill(255);
              c.At(0, 0) = 0;
              c.EdgeRamp(3 << 16);
              ramp = Bytes(c);
            }),
            PF_Err_NONE);
  EXPECT_EQ(ramp[0], 0);
  // (16320 + (0 + 65280) / 2) / 256 at most beside the zero.
  EXPECT_LE(ramp[1], 191);
  // Only a rise without dips is required here, not the exact curve.
  for (size_t k = 2; k < ramp.size(); ++k) EXPECT_GE(ramp[k], ramp[k - 1]);
}

TEST_F(ProbeTest, PerValueOperationsAndChannels) {
  std::vector<uint8_t> threshold, hue, distance, alpha;
  ASSERT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer t(4, 1);
              const uint8_t v[4] = {0, 254, 255, 100};
              std::copy(v, v + 4, t.Data());
              // A level above 255 acts as 255: the value 255 still passes and 254 doesn't.
              t.Threshold(300);
              threshold = Bytes(t);
              TestWorld w(4, 1);
              w.At(0, 0) = Px(255, 255, 0, 0);
              w.At(1, 0) = Px(255, 0, 255, 0);
              w.At(2, 0) = Px(255, 0, 0, 255);
              w.At(3, 0) = Px(77, 90, 90, 90);
              // Hue is scaled from 360 degrees to 255: green at 120 gives 85 and blue at 240 gives
              // 170. Grey has no hue and gives 0.
              ChannelBuffer h(w.World(), aelib::kChannelHue, false);
              hue = Bytes(h);
              // With no channel named, the constructor takes alpha.
              ChannelBuffer a(w.World());
              alpha = Bytes(a);
              ChannelBuffer d(4, 1);
              const uint8_t e[4] = {0, 100, 200, 255};
              std::copy(e, e + 4, d.Data());
              // The value equal to the level gives 0. The others are 100 or more away and saturate
              // at 255.
              d.DistanceFromLevel(100, 3 << 16);
              distance = Bytes(d);
            }),
            PF_Err_NONE);
  EXPECT_EQ(threshold, (std::vector<uint8_t>{0, 0, 255, 0}));
  EXPECT_EQ(hue, (std::vector<uint8_t>{0, 85, 170, 0}));
  EXPECT_EQ(alpha, (std::vector<uint8_t>{255, 255, 255, 77}));
  EXPECT_EQ(distance, (std::vector<uint8_t>{255, 0, 255, 255}));
}

// Allocating twice ends the render with 512 and a message naming the source file. The buffer's
// handle must still be released on the way out, which the live count shows. A failed host
// allocation comes back as the out-of-memory error instead.
TEST_F(ProbeTest, AllocatingAFullBufferAsserts) {
  EXPECT_EQ(RenderWith([&](Probe&) {
              ChannelBuffer c(2, 2);
              c.Allocate(2, 2);
            }),
            512);
  EXPECT_NE(Message().find("File: AELib/ChannelBuffer"), std::string::npos) << Message();
  EXPECT_EQ(host.LiveHandles(), 1);  // the global data only
  host.FailAllocation(1);
  EXPECT_EQ(RenderWith([&](Probe&) { ChannelBuffer c(2, 2); }), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(Message(), "Out of memory");
}

// Any weighted mean of a uniform frame is the frame's own pixel, so a deviation points to weights
// that don't sum to one or to wrong handling at the edges. The sample points therefore include the
// corners, where the tent reaches outside the frame.
TEST_F(ProbeTest, SummedAreaTablesOfAUniformWorldGiveItsPixelAtEveryRadius) {
  TestWorld w(9, 7);
  w.Fill(Px(255, 200, 100, 30));
  // At alpha 255 premultiplying changes nothing.
  const PF_Pixel premultiplied = Px(255, 200, 100, 30);
  TestWorld half(9, 7);
  half.Fill(Px(128, 200, 100, 30));
  // Colours premultiplied by the rounded product: 200 x 128 / 255 = 100.39 -> 100.
  const PF_Pixel halfPremultiplied = Px(128, 100, 50, 15);
  std::vector<PF_Pixel> got, gotHalf, gotFloat;
  ASSERT_EQ(RenderWith([&](Probe&) {
              aelib::SummedAreaTable t(w.World(), 8);
              aelib::SummedAreaTable h(half.World(), 8);
              aelib::FloatSummedAreaTable f(w.World(), 8);
              for (PF_Fixed r : {0, 65536, 100000, 3 << 16, 5 << 16})
                for (int y : {0, 3, 6})
                  for (int x : {0, 4, 8}) {
                    got.push_back(t.TentAtFraction(x, y, r));
                    gotHalf.push_back(h.TentAtFraction(x, y, r));
                    gotFloat.push_back(f.TentAtFraction(x, y, r));
                  }
            }),
            PF_Err_NONE);
  for (const PF_Pixel& p : got) ASSERT_EQ(p, premultiplied);
  for (const PF_Pixel& p : gotHalf) ASSERT_EQ(p, halfPremultiplied);
  // The float table may come out one below the exact value, so red and alpha are given that much
  // room.
  for (const PF_Pixel& p : gotFloat) {
    ASSERT_GE(p.red, 199);
    ASSERT_EQ(p.alpha >= 254, true);
  }
  // The tables have released their handles, and only the global data is left.
  EXPECT_EQ(host.LiveHandles(), 1);
}

}  // namespace
