// ColorKey: hue distance to the key colour through the host's Hue and Saturation.
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

enum { kColor = 1, kMin, kMax, kInvert, kMerge, kView };

// A fully saturated pixel at the host's hue step h (hue degrees x 0.7083333), and its hue back.
int32_t HostHue(TestHost& host, PF_Pixel p) {
  int32_t hue = 0;
  host.Utils().colorCB.Hue(host.InData().effect_ref, &p, &hue);
  return hue;
}

// Pixels whose host hue is `steps` away from the default blue key (hue 170 of 255).
PF_Pixel AtHueDistance(TestHost& host, int steps) {
  const int32_t key = HostHue(host, Px(255, 0, 0, 255));
  for (int g = 0; g < 256; ++g) {
    const PF_Pixel p = Px(255, 0, uint8_t(g), 255);  // from blue toward cyan: hue falls
    if (key - HostHue(host, p) == steps) return p;
  }
  for (int r = 0; r < 256; ++r) {
    const PF_Pixel p = Px(255, uint8_t(r), 0, 255);  // toward magenta: hue rises
    if (HostHue(host, p) - key == steps) return p;
  }
  ADD_FAILURE() << "no pixel " << steps << " hue steps from the key";
  return Px(0, 0, 0, 0);
}

TEST(ColorKey, DefaultsKeyOutTheKeyHueAndRampOverThirtyTwoSteps) {
  EffectHarness h(1, 1);
  struct {
    int steps, alpha;
  } cases[] = {{0, 0}, {16, 127}, {32, 255}, {40, 255}};
  for (const auto& c : cases)
    EXPECT_EQ(h.RenderPixel(AtHueDistance(h.host, c.steps)).alpha, c.alpha) << c.steps;
}

TEST(ColorKey, GreyAndNearlyGreyPixelsAreFarFromAnyHue) {
  EffectHarness h(1, 1);
  // A grey key has hue 0, as has a grey pixel; the pixel's saturation below 2 still makes it far.
  h.Set([](TestHost& host) { host.Param(kColor).u.cd.value = Px(255, 128, 128, 128); });
  EXPECT_EQ(h.RenderPixel(Px(255, 128, 128, 128)).alpha, 255);
  EXPECT_EQ(h.RenderPixel(Px(255, 128, 127, 127)).alpha, 255) << "hue 0 like the key, saturation 0";
}

TEST(ColorKey, HuesDoNotWrapAround) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) {
    host.Param(kColor).u.cd.value = Px(255, 255, 0, 5);  // hue just below 255 steps
    host.SetSlider(kMax, 255);
  });
  const PF_Pixel red = Px(255, 255, 5, 0);  // hue 0 or 1: a wrapped distance would be tiny
  const int32_t d = HostHue(h.host, Px(255, 255, 0, 5)) - HostHue(h.host, red);
  ASSERT_GT(d, 240);
  EXPECT_GT(h.RenderPixel(red).alpha, 230);
}

TEST(ColorKey, MatteViewShowsTheRampBeforeTheMergeOpaque) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetPopup(kMerge, 2), host.SetPopup(kView, 2); });
  const PF_Pixel p = AtHueDistance(h.host, 16);
  EXPECT_EQ(h.RenderPixel(Px(0, p.red, p.green, p.blue)), Px(255, 127, 127, 127));
  h.settings.clear();
  h.Set([](TestHost& host) { host.SetPopup(kView, 3); });
  EXPECT_EQ(h.RenderPixel(Px(10, 0, 0, 255)), Px(255, 0, 0, 255)) << "Source: opaque, colours kept";
}

TEST(ColorKey, InvertOnKeepsTheKeyHue) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetCheckbox(kInvert, true); });
  EXPECT_EQ(h.RenderPixel(Px(255, 0, 0, 255)).alpha, 255);
  EXPECT_EQ(h.RenderPixel(Px(255, 255, 0, 0)).alpha, 0);
}

// A failing Hue leaves the pixel unwritten; iterate drops the rest of the row.
PF_Err PF_CALL FailingHue(PF_EffectRef, PF_Pixel*, int32_t*) { return PF_Err_INVALID_CALLBACK; }

TEST(ColorKey, FailingHueLeavesThePixelUnwritten) {
  EffectHarness h(1, 1);
  h.input.Fill(Px(255, 0, 0, 255));
  h.output.Fill(Px(1, 2, 3, 4));
  h.host.BuildParams(h.input);
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()),
            PF_Err_NONE);  // the key colour's hue
  h.output.Fill(Px(1, 2, 3, 4));
  h.host.Utils().colorCB.Hue = FailingHue;
  EXPECT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(1, 2, 3, 4));
}

}  // namespace
