// GreenScreen Key and BlueScreen Key: the ramp, the key of each screen, spill, merge and views.
// Both deliverables run the same tests, with the key and spill channels swapped.
#include "plugins/single/keyer/MatteRamp.h"
#include "tests/plugins/host/PluginUnderTest.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

// The same source is built for each plug-in. Any name other than this one selects the blue layout.
const bool kGreen = std::strcmp(kPluginUnderTest, "ORVFGREENKEY") == 0;
enum { kMin = 1, kMax, kSpill, kInvert, kMerge, kView };

// A pixel whose key channel is k and whose other channels are r (red) and o (the spill partner).
PF_Pixel Screen(uint8_t a, uint8_t r, uint8_t k, uint8_t o) {
  // Px takes alpha, red, green, blue, so the key value goes to green or to blue and the partner
  // takes the other place.
  return kGreen ? Px(a, r, k, o) : Px(a, r, o, k);
}

struct RampCase {
  int32_t min, max, index, expected;
};

// From 50 to 100 the step is 255 / 50 = 5.1. Index 60 is ten steps up, nominally 51, but the
// accumulated float falls just short and truncates to 50. Computing the entry by one
// multiplication could give 51. Swapped limits give the same ramp, and equal limits give a hard
// step at that index.
TEST(MatteRamp, RisesByRepeatedSinglePrecisionSteps) {
  const RampCase cases[] = {
      {50, 100, 49, 0},    {50, 100, 50, 0},   {50, 100, 60, 50},    {50, 100, 99, 249},
      {50, 100, 100, 255}, {128, 128, 127, 0}, {128, 128, 128, 255}, {100, 50, 60, 50},
      {0, 255, 254, 254},  {0, 0, 0, 255},
  };
  for (const RampCase& c : cases) {
    keyer::MatteRamp ramp;
    keyer::BuildMatteRamp(ramp, c.min, c.max);
    EXPECT_EQ(ramp.entry[c.index], c.expected) << c.min << ".." << c.max << " at " << c.index;
  }
}

// Key values through the plug-in: a pixel of red 0 has key = (255 * k) >> 8.
uint8_t KeyOf(int k) { return uint8_t((255 * k) >> 8); }

TEST(ScreenKey, HardThresholdInvertedByDefault) {
  EffectHarness h(1, 1);
  // Equal limits make the ramp jump from 0 to 255 at key 128. With Invert off the matte is 255
  // minus the ramp, so the alpha goes from 255 to 0.
  h.Set([](TestHost& host) { host.SetSlider(kMin, 128), host.SetSlider(kMax, 128); });
  // Key channel 128 gives key 127, 129 gives 128.
  EXPECT_EQ(h.RenderPixel(Screen(255, 0, 128, 0)).alpha, 255);
  EXPECT_EQ(h.RenderPixel(Screen(255, 0, 129, 0)).alpha, 0);
  ASSERT_EQ(KeyOf(129), 128);
}

TEST(ScreenKey, InvertOnUsesTheRampAsBuiltAndMinMaxSwapSilently) {
  for (bool swapped : {false, true}) {
    EffectHarness h(1, 1);
    h.Set([swapped](TestHost& host) {
      // Both orders of the limits must give the same three alphas below.
      host.SetSlider(kMin, swapped ? 100 : 50), host.SetSlider(kMax, swapped ? 50 : 100);
      host.SetCheckbox(kInvert, true);
    });
    // key ((255 - 0) * k) >> 8 = k - 1 for k >= 1; 61 gives key 60.
    EXPECT_EQ(h.RenderPixel(Screen(255, 0, 61, 0)).alpha, 50);
    // Channel 100 gives key 99, the last index below the maximum: 49 steps of 5.1 make 249.9, cut
    // to 249.
    EXPECT_EQ(h.RenderPixel(Screen(255, 0, 100, 0)).alpha, 249);
    EXPECT_EQ(h.RenderPixel(Screen(255, 0, 101, 0)).alpha, 255);
  }
}

TEST(ScreenKey, PureScreenColourIsKeyedAndSpillPulledDown) {
  EffectHarness h(1, 1);
  const PF_Pixel out = h.RenderPixel(Screen(255, 0, 255, 0));
  EXPECT_EQ(out, Screen(0, 0, 0, 0))
      << "key 254, ramp 255, inverted 0; spill takes the key channel to 0";
  // Without spill removal the key channel keeps its 255, though the pixel is still fully
  // transparent.
  h.Set([](TestHost& host) { host.SetCheckbox(kSpill, false); });
  EXPECT_EQ(h.RenderPixel(Screen(255, 0, 255, 0)), Screen(0, 0, 255, 0));
}

TEST(ScreenKey, OtherScreenColourKeepsItsColoursOpaque) {
  EffectHarness h(1, 1);
  const PF_Pixel red = Px(255, 255, 40, 40);
  EXPECT_EQ(h.RenderPixel(red), red);
  const PF_Pixel other = Screen(255, 10, 0, 255);  // key 0
  EXPECT_EQ(h.RenderPixel(other).alpha, 255);
  EXPECT_EQ(h.RenderPixel(other), other) << "spill lowers only the key channel";
}

TEST(ScreenKey, MergeDarkerAndLighterAgainstInputAlpha) {
  EffectHarness h(1, 1);
  // The darker merge takes the smaller of matte and input alpha. A key channel of 10 gives key 9,
  // whose matte is high, so the input alpha decides.
  h.Set([](TestHost& host) { host.SetPopup(kMerge, keyer::kMergeDarker); });
  EXPECT_EQ(h.RenderPixel(Screen(0, 0, 10, 0)).alpha, 0);
  EXPECT_EQ(h.RenderPixel(Screen(90, 0, 10, 0)).alpha, 90);
  // Earlier settings would be applied again, so they are dropped before the next merge mode is
  // set.
  h.settings.clear();
  h.Set([](TestHost& host) { host.SetPopup(kMerge, keyer::kMergeLighter); });
  // The pure screen colour has matte 0, so the larger of the two is the input alpha.
  EXPECT_EQ(h.RenderPixel(Screen(255, 0, 255, 0)).alpha, 255);
  EXPECT_EQ(h.RenderPixel(Screen(30, 0, 255, 0)).alpha, 30);
}

TEST(ScreenKey, MatteViewIsGreyOfTheMatteAndSourceKeepsColours) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) {
    host.SetSlider(kMin, 0), host.SetSlider(kMax, 255), host.SetPopup(kView, keyer::kViewMatte);
  });
  const PF_Pixel matte = h.RenderPixel(Screen(255, 0, 129, 40));
  EXPECT_EQ(matte, Px(matte.alpha, matte.alpha, matte.alpha, matte.alpha));
  // Key channel 129 gives key 128; the ramp from 0 to 255 maps it to itself, and the default
  // inversion leaves 127.
  EXPECT_EQ(matte.alpha, 255 - 128);
  h.settings.clear();
  h.Set([](TestHost& host) { host.SetPopup(kView, keyer::kViewSource); });
  EXPECT_EQ(h.RenderPixel(Screen(255, 0, 255, 7)), Screen(0, 0, 255, 7)) << "no spill outside Comp";
}

TEST(ScreenKey, GreenScreenKeepsToTheOutputExtentBlueScreenFillsAll) {
  EffectHarness h(3, 1);
  h.input.Fill(Screen(255, 0, 255, 0));
  // The 9s mark pixels the render hasn't written.
  h.output.Fill(Px(9, 9, 9, 9));
  h.host.BuildParams(h.input);
  PF_EffectWorld* out = h.output.World();
  // In top, left, bottom, right order this covers only the pixel at x 1. The effect is then called
  // directly with this world, so the narrowed extent is what it receives.
  out->extent_hint = PF_Rect{0, 1, 1, 2};
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, out), PF_Err_NONE);
  // One comparison serves both builds: the pixel outside the extent must keep its 9s for green and
  // must be overwritten for blue.
  EXPECT_EQ(h.output.At(0, 0) == Px(9, 9, 9, 9), kGreen);
  EXPECT_EQ(h.output.At(1, 0), Screen(0, 0, 0, 0));
}

}  // namespace
