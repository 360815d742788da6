// "Backdrop Even": pixels near the screen colour moved towards it in HLS.
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum { kScreen = 1, kHueTolerance, kLightnessTolerance, kFlattening, kBlend };
constexpr PF_Fixed kOne = 65536;

// Hue in degrees, lightness and saturation from 0 to 1, all as 16.16 fixed point.
struct Hls {
  PF_Fixed h, l, s;
};

// The result is rounded to 8 bits per channel, so going through ToHls again gives values near c,
// not c itself. The tests therefore compare HLS values within margins.
PF_Pixel FromHls(TestHost& host, Hls c) {
  PF_HLS_Pixel hls = {c.h, c.l, c.s};
  PF_Pixel p{255, 0, 0, 0};
  host.Utils().colorCB.HLStoRGB(host.InData().effect_ref, hls, &p);
  return p;
}
Hls ToHls(TestHost& host, PF_Pixel p) {
  PF_HLS_Pixel hls;
  host.Utils().colorCB.RGBtoHLS(host.InData().effect_ref, &p, hls);
  return Hls{hls[0], hls[1], hls[2]};
}

TEST(Backdropeven, Parameters) {
  FxHarness h("Backdropeven", 1, 1);
  // The definitions leave out the input layer, so d[0] is parameter 1, kScreen, and d[k] is
  // parameter k + 1.
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].param_type, PF_Param_COLOR);
  EXPECT_EQ(d[0].u.cd.dephault, Px(255, 113, 143, 56));
  EXPECT_EQ(d[1].u.fd.dephault, frame::ToFixed(0.15));
  EXPECT_EQ(d[2].u.fd.dephault, frame::ToFixed(0.25));
  EXPECT_EQ(d[3].u.fd.dephault, kOne);
}

TEST(Backdropeven, TheScreenColourItselfIsUnchanged) {
  // Alpha is 200 here and 255 in the screen colour: it must be kept, and only the colour is
  // matched.
  FxHarness h("Backdropeven", 1, 1);
  EXPECT_EQ(h.RenderPixel(Px(200, 113, 143, 56)), Px(200, 113, 143, 56));
}

TEST(Backdropeven, ADarkerScreenPixelMovesMostOfTheWayToTheScreensLightness) {
  FxHarness h("Backdropeven", 1, 1);
  const Hls screen = ToHls(h.host, Px(255, 113, 143, 56));
  const PF_Fixed T = frame::ToFixed(0.25);
  // A little darker: moved most of the way.
  const PF_Pixel darker = FromHls(h.host, Hls{screen.h, screen.l - T / 10, screen.s});
  const Hls moved = ToHls(h.host, h.RenderPixel(darker));
  // T / 10 is 1638, so less than 409 of the distance may remain.
  EXPECT_LT(std::abs(moved.l - screen.l), T / 10 / 4);
  // Darker by the whole tolerance: not moved.
  const PF_Pixel far = FromHls(h.host, Hls{screen.h, screen.l - T - 300, screen.s});
  EXPECT_EQ(h.RenderPixel(far), far);
}

TEST(Backdropeven, SaturationApartByAThirdIsNeverChanged) {
  FxHarness h("Backdropeven", 1, 1);
  // Mid saturation leaves room on both sides: 0.5 + 0.34 and 0.5 - 0.34 stay within 0 to 1.
  const Hls screen{90 * kOne, kOne / 2, kOne / 2};
  h.Set([&](TestHost& host) { host.Param(kScreen).u.cd.value = FromHls(host, screen); });
  for (PF_Fixed ds : {frame::ToFixed(0.34), -frame::ToFixed(0.34)}) {
    const PF_Pixel p = FromHls(h.host, Hls{screen.h, screen.l, screen.s + ds});
    EXPECT_EQ(h.RenderPixel(p), p);
  }
}

TEST(Backdropeven, HuesAcrossZeroAreNearAndTurnThroughIt) {
  FxHarness h("Backdropeven", 1, 1);
  const Hls screen{10 * kOne, kOne / 2, frame::ToFixed(0.8)};
  h.Set([&](TestHost& host) { host.Param(kScreen).u.cd.value = FromHls(host, screen); });
  const PF_Pixel p = FromHls(h.host, Hls{350 * kOne, kOne / 2, frame::ToFixed(0.8)});
  const Hls moved = ToHls(h.host, h.RenderPixel(p));
  // 20 degrees apart within 27: moved by 20 x (1 - 20/27), about 5 degrees, towards 360.
  EXPECT_GT(moved.h, 353 * kOne);
  // The expected hue is about 355.2, and the bounds leave room for 8-bit rounding. A plain
  // difference of 340 degrees would count as far and leave the hue at 350, below the lower bound.
  EXPECT_LT(moved.h, 358 * kOne);
}

TEST(Backdropeven, OutsideTheExtentHintIsTransparent) {
  FxHarness h("Backdropeven", 5, 3);
  h.input.Fill(Px(255, 113, 143, 56));
  // The members run top, left, bottom, right, with the last two exclusive: rows 0 and 1, columns 1
  // and 2. The layer is filled with the screen colour, which the effect leaves alone, so only the
  // hint can change a pixel.
  h.Set([](TestHost& host) { host.InData().extent_hint = PF_Rect{0, 1, 2, 3}; });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool inside = y < 2 && x >= 1 && x < 3;
      EXPECT_EQ(h.output.At(x, y), inside ? Px(255, 113, 143, 56) : Px(0, 0, 0, 0));
    }
}

}  // namespace
