// LumiKey: the host's luminance / 100 as the key.
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

enum { kMin = 1, kMax, kInvert, kMerge, kView };

int32_t g_luminance = 0;
PF_Err PF_CALL FixedLuminance(PF_EffectRef, PF_Pixel*, int32_t* out) {
  *out = g_luminance;
  return PF_Err_NONE;
}

PF_Pixel WithLuminance(EffectHarness& h, int32_t lum, PF_Pixel p = Px(200, 50, 60, 70)) {
  g_luminance = lum;
  h.host.Utils().colorCB.Luminance = FixedLuminance;
  return h.RenderPixel(p);
}

TEST(LumiKey, DefaultsMakeBrightPixelsTransparent) {
  struct {
    int32_t lum;
    bool invert;
    int alpha;
  } cases[] = {{9999, false, 255},
               {14000, false, 0},
               {9999, true, 0},
               {14000, true, 255},
               {12000, false, 128}};
  for (const auto& c : cases) {
    EffectHarness h(1, 1);
    h.Set([&c](TestHost& host) { host.SetCheckbox(kInvert, c.invert); });
    EXPECT_EQ(WithLuminance(h, c.lum).alpha, c.alpha) << c.lum << " invert " << c.invert;
  }
}

TEST(LumiKey, SourceViewIsOpaqueAndMatteViewGrey) {
  EffectHarness h(1, 1);
  h.Set([](TestHost& host) { host.SetPopup(kView, 3); });
  EXPECT_EQ(WithLuminance(h, 20000, Px(3, 50, 60, 70)), Px(255, 50, 60, 70));
  h.settings.clear();
  h.Set([](TestHost& host) { host.SetPopup(kView, 2), host.SetPopup(kMerge, 3); });
  EXPECT_EQ(WithLuminance(h, 14000, Px(200, 50, 60, 70)), Px(255, 0, 0, 0));
}

PF_Err PF_CALL FailingLuminance(PF_EffectRef, PF_Pixel*, int32_t* out) {
  *out = 0;
  return PF_Err_INVALID_CALLBACK;
}

TEST(LumiKey, FailingLuminanceStillWritesThePixel) {
  EffectHarness h(1, 1);
  h.host.Utils().colorCB.Luminance = FailingLuminance;
  h.output.Fill(Px(1, 2, 3, 4));
  h.input.Fill(Px(7, 50, 60, 70));
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(0, 0), Px(255, 50, 60, 70)) << "key 0: opaque";
}

}  // namespace
