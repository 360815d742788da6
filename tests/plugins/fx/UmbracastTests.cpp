// "Umbra Cast": the layer's alpha sheared and scaled about a baseline into a shadow, softened and
// faded away from the baseline, drawn under the layer or alone; the output grows when asked so the
// shadow is not cut off, and the lines are dragged in the composition and layer windows.
#include "tests/plugins/fx/ExpandedRender.h"
#include "tests/plugins/fx/FxCases.h"

#include <algorithm>
#include <set>

using namespace pftest;

namespace {

enum {
  kColor = 1,
  kOpacity,
  kSoftness,
  kFadeout,
  kBaseStart,
  kBaseEnd,
  kHeight,
  kAvoidClipping,
  kHideLayer,
  kBlend
};
constexpr int kW = 40, kH = 32;

void SetPoint(TestHost& host, int index, double x, double y) {
  host.Param(index).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(y * 65536);
}

// The baseline along the layer's bottom edge from (10, 32) to (30, 32), the height point at
// (px, py); the shadow alone, fully opaque, in black.
std::function<void(TestHost&)> Shadow(double px, double py, bool avoid = false) {
  return [=](TestHost& host) {
    SetPoint(host, kBaseStart, 10, kH);
    SetPoint(host, kBaseEnd, 30, kH);
    SetPoint(host, kHeight, px, py);
    host.SetFixed(kOpacity, 1.0);
    host.SetCheckbox(kHideLayer, true);
    host.SetCheckbox(kAvoidClipping, avoid);
  };
}

// An opaque block in the middle of the layer, a soft rim round it.
PF_Pixel Block(int x, int y) {
  const bool in = x >= 12 && x < 28 && y >= 8 && y < 24;
  const bool rim = x >= 11 && x < 29 && y >= 7 && y < 25;
  return Px(in ? 255 : rim ? 100 : 0, uint8_t(x * 6), uint8_t(y * 7), 90);
}

TEST(Umbracast, ParametersAndTheWindowsItsLinesLiveIn) {
  FxHarness h("Umbracast", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 10u);
  const char* names[] = {
      "Color",        "Opacity",        "Softness",       "Fadeout",    "Baseline Start",
      "Baseline End", "Height & Slant", "Avoid Clipping", "Hide Layer", "Blend With Original"};
  for (size_t k = 0; k < d.size(); ++k) EXPECT_STREQ(d[k].name, names[k]);
  EXPECT_EQ(d[kOpacity - 1].u.fd.dephault, 49152);
  EXPECT_EQ(d[kSoftness - 1].u.fd.valid_max, 1000 << 16);
  EXPECT_EQ(d[kFadeout - 1].u.fd.slider_max, 1 << 16);
  EXPECT_EQ(d[kBaseStart - 1].u.td.x_dephault, 25 << 16);
  EXPECT_EQ(d[kBaseStart - 1].u.td.y_dephault, 75 << 16);
  EXPECT_EQ(d[kHeight - 1].u.td.y_dephault, 25 << 16);
  EXPECT_EQ(d[kBlend - 2].flags, 0);
  // The composition and layer windows: without them no line could be drawn or dragged.
  EXPECT_EQ(h.host.RegisteredEvents(), PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER);
}

// The height point straight above the baseline's middle at half the layer's height: the shadow is
// the layer's alpha unchanged, in the colour; coincident baseline ends act as ends 2 pixels apart.
TEST(Umbracast, AnUprightShadowIsTheAlphaAndCoincidentEndsArePulledApart) {
  FxHarness h("Umbracast", kW, kH);
  h.input.Generate(Block);
  h.Set(Shadow(20, kH / 2));
  h.Set([](TestHost& host) { host.Param(kColor).u.cd.value = Px(255, 10, 200, 30); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const PF_Pixel p = h.output.At(x, y);
      ASSERT_EQ(p.alpha, Block(x, y).alpha) << x << "," << y;
      if (p.alpha) {
        ASSERT_EQ(p, Px(p.alpha, 10, 200, 30)) << x << "," << y;
      }
    }
  const std::vector<uint8_t> upright = h.output.Bytes();

  FxHarness same("Umbracast", kW, kH);
  same.input.Generate(Block);
  same.Set(Shadow(20, kH / 2));
  same.Set([](TestHost& host) {
    SetPoint(host, kBaseStart, 20, kH);
    SetPoint(host, kBaseEnd, 20, kH);
    host.Param(kColor).u.cd.value = Px(255, 10, 200, 30);
  });
  ASSERT_EQ(same.Render(), PF_Err_NONE);
  EXPECT_EQ(same.output.Bytes(), upright);
}

// Softness and Fadeout both 0: a sheared shadow has hard edges and one opacity; over the layer it
// lies under the layer's own pixels.
TEST(Umbracast, WithoutSofteningTheShadowIsHardAndUniformUnderTheLayer) {
  for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
    FxHarness h("Umbracast", kW, kH);
    h.input.Generate(
        [](int x, int y) { return Block(x, y).alpha == 255 ? Block(x, y) : Px(0, 0, 0, 0); });
    h.host.SetQuality(quality);
    h.Set(Shadow(24, kH / 2));
    h.Set([](TestHost& host) { host.SetFixed(kOpacity, 0.75); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    std::set<int> alphas;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) alphas.insert(h.output.At(x, y).alpha);
    if (quality == PF_Quality_LO) {
      EXPECT_EQ(alphas, (std::set<int>{0, 191})) << "75 % of 255, truncated";
    }
    EXPECT_TRUE(alphas.count(191)) << quality;
    // A shear of a quarter pixel per pixel up moves the block's top row, 24 above the baseline,
    // 6 pixels right.
    EXPECT_EQ(h.output.At(27 + 6, 8).alpha, 191) << quality;
    EXPECT_EQ(h.output.At(12, 8).alpha, 0) << quality;

    h.settings.push_back([](TestHost& host) { host.SetCheckbox(kHideLayer, false); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(20, 16), Block(20, 16)) << "the layer stays over its shadow";
    EXPECT_EQ(h.output.At(27 + 6, 8), Px(191, 0, 0, 0));
  }
}

// Fadeout alone: at half the layer's height from the baseline the opacity is 1 - Fadeout; below
// the baseline (the far side from the frame's top-left) nothing is blurred or faded.
TEST(Umbracast, FadeAndBlurGrowWithTheDistanceFromTheBaseline) {
  struct Case {
    double softness, fadeout;
    int row;
    int alpha;  // the shadow's alpha at (20, row) of an opaque layer
  } cases[] = {
      {0, 0.5, 10, 127},  // 16 above the baseline at y 26: half the height of 32
      {0, 0.25, 10, 191}, {0, 0.5, 26, 255}, {0, 1.0, 2, 0}, {0, 0.5, 30, 255},
  };
  for (const Case& c : cases) {
    FxHarness h("Umbracast", kW, kH);
    h.input.Fill(Px(255, 50, 60, 70));
    h.Set(Shadow(20, 26 - kH / 2));
    h.Set([&](TestHost& host) {
      SetPoint(host, kBaseStart, 0, 26);
      SetPoint(host, kBaseEnd, kW, 26);
      host.SetFixed(kSoftness, c.softness);
      host.SetFixed(kFadeout, c.fadeout);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(20, c.row).alpha, c.alpha) << c.fadeout << " row " << c.row;
  }
  // Stripes of alpha: softened above the baseline, the very stripes below it.
  FxHarness h("Umbracast", kW, kH);
  h.input.Generate([](int x, int) { return Px(x % 4 < 2 ? 255 : 0, 1, 2, 3); });
  h.Set(Shadow(20, 26 - kH / 2));
  h.Set([](TestHost& host) {
    SetPoint(host, kBaseStart, 0, 26);
    SetPoint(host, kBaseEnd, kW, 26);
    host.SetFixed(kSoftness, 4);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  for (int y = 27; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(h.output.At(x, y).alpha, x % 4 < 2 ? 255 : 0) << x << "," << y;
  int soft = 0;
  for (int x = 4; x < kW - 4; ++x) soft += h.output.At(x, 4).alpha % 255 != 0;
  EXPECT_GT(soft, 20) << "far from the baseline the stripes blur";
}

// Avoid Clipping: the output's size and origin cover the sheared corners (of the extent widened
// by three times the softness); a width above 4095 is cut to 4094 on the side with more room.
TEST(Umbracast, AvoidingClippingGrowsTheOutputOnTheShadowsSide) {
  struct Case {
    const char* what;
    double px, py, softness;
    int width, height, originX, originY;
  } cases[] = {
      {"upright: the corners map to themselves", 20, 16, 0, 41, 33, 0, 0},
      {"upright, softness 2 widens by 6", 20, 16, 2, 53, 45, 6, 6},
      {"slanted right: shear -2", 52, 16, 0, 105, 33, 0, 0},
      {"slanted left: shear 2", -12, 16, 0, 105, 33, 64, 0},
      {"flipped below the baseline", 20, 48, 0, 41, 65, 0, 0},
      {"a shear of -300 trimmed on the right", 20 + 16 * 300, 16, 0, 4094, 33, 0, 0},
      {"a shear of 300 trimmed on the left", 20 - 16 * 300, 16, 0, 4094, 33, 4054, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld input(kW, kH);
    input.Generate(Block);
    const Expanded e = RenderExpanded("Umbracast", input, [&](TestHost& host) {
      Shadow(c.px, c.py, true)(host);
      host.SetCheckbox(kHideLayer, false);
      host.SetFixed(kSoftness, c.softness);
    });
    ASSERT_EQ(e.err, PF_Err_NONE);
    EXPECT_EQ(e.rect.right - e.rect.left, c.width);
    EXPECT_EQ(e.rect.bottom - e.rect.top, c.height);
    EXPECT_EQ(e.originX, c.originX);
    EXPECT_EQ(e.originY, c.originY);
    // The layer at the origin, over its shadow.
    EXPECT_EQ(e.output->At(c.originX + 20, c.originY + 16), Block(20, 16));
  }
  // Without Avoid Clipping, or fully blended, the output keeps the layer's size.
  for (double blend : {0.0, 1.0}) {
    TestWorld input(kW, kH);
    input.Generate(Block);
    const Expanded e = RenderExpanded("Umbracast", input, [&](TestHost& host) {
      Shadow(52, 16, blend == 1.0)(host);
      host.SetFixed(kBlend, blend);
    });
    EXPECT_EQ(e.rect.right, kW);
    EXPECT_EQ(e.originX, 0);
  }
}

// The shadow reaches into the grown part: the block's top row, sheared 2 pixels per pixel up,
// lands 48 pixels right of where it stands.
TEST(Umbracast, TheGrownOutputHoldsTheShadowPastTheLayer) {
  TestWorld input(kW, kH);
  input.Generate(Block);
  const Expanded e = RenderExpanded("Umbracast", input, Shadow(52, 16, true));
  ASSERT_EQ(e.err, PF_Err_NONE);
  EXPECT_EQ(e.output->At(20 + 48, 8).alpha, 255);
  EXPECT_EQ(e.output->At(20, 8).alpha, 0) << "the layer hidden";
}

// ---- Handles --------------------------------------------------------------------------------

PF_Err PF_CALL Same(void*, PF_ContextH, int32_t, int32_t, PF_FixedPoint*) { return PF_Err_NONE; }
PF_Err PF_CALL SameFrame(void*, PF_ContextH, PF_FixedPoint*) { return PF_Err_NONE; }

struct Handles {
  FxHarness h{"Umbracast", kW, kH};
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = &context;
  PF_EventExtra event{};
  explicit Handles(int32_t window) {
    context.w_type = window;
    event.contextH = &contextPtr;
    event.cbs.layer_to_comp = event.cbs.comp_to_layer = Same;
    event.cbs.source_to_frame = event.cbs.frame_to_source = SameFrame;
    h.host.BuildParams(h.input);
    // The defaults in pixels: the baseline (10, 24) to (30, 24), the height point (20, 8).
    SetPoint(h.host, kBaseStart, 10, 24);
    SetPoint(h.host, kBaseEnd, 30, 24);
    SetPoint(h.host, kHeight, 20, 8);
  }
  PF_Err Send(int32_t type, int x, int y) {
    event.e_type = type;
    event.u.do_click.screen_point = PF_Point{int16_t(y), int16_t(x)};
    event.evt_out_flags = 0;
    return h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &event);
  }
  PF_PointDef& P(int i) { return h.host.Param(i).u.td; }
};

// A press on either line (its infinite extension too, within 2 pixels) takes all three points
// along with the mouse; elsewhere, and in the effect window, the press is not taken.
TEST(Umbracast, EitherLineDragsAllThreePoints) {
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{5, 24, true},  {35, 26, true}, {20, 2, true},
               {21, 14, true}, {5, 27, false}, {23, 10, false}};
  for (int32_t window : {PF_Window_COMP, PF_Window_LAYER}) {
    for (const Case& c : cases) {
      Handles u(window);
      ASSERT_EQ(u.Send(PF_Event_DRAW, 0, 0), PF_Err_NONE);
      EXPECT_EQ(u.event.evt_out_flags, PF_EO_HANDLED_EVENT);
      ASSERT_EQ(u.Send(PF_Event_DO_CLICK, c.x, c.y), PF_Err_NONE);
      EXPECT_EQ(u.event.evt_out_flags, c.hit ? PF_EO_HANDLED_EVENT : 0) << c.x << "," << c.y;
      EXPECT_EQ(u.event.u.do_click.send_drag, c.hit ? 1 : 0);
      if (!c.hit) continue;
      ASSERT_EQ(u.Send(PF_Event_DRAG, c.x + 3, c.y - 2), PF_Err_NONE);
      u.event.u.do_click.last_time = 1;
      ASSERT_EQ(u.Send(PF_Event_DRAG, c.x + 6, c.y + 1), PF_Err_NONE);
      EXPECT_EQ(u.event.u.do_click.send_drag, 0) << "the last drag withdraws the request";
      EXPECT_EQ(u.P(kBaseStart).x_value, 16 << 16);
      EXPECT_EQ(u.P(kBaseStart).y_value, 25 << 16);
      EXPECT_EQ(u.P(kBaseEnd).x_value, 36 << 16);
      EXPECT_EQ(u.P(kHeight).y_value, 9 << 16);
      for (int i : {kBaseStart, kBaseEnd, kHeight})
        EXPECT_EQ(u.h.host.Param(i).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    }
  }
  Handles effectWindow(PF_Window_EFFECT);
  ASSERT_EQ(effectWindow.Send(PF_Event_DO_CLICK, 5, 24), PF_Err_NONE);
  EXPECT_EQ(effectWindow.event.evt_out_flags, 0);
}

}  // namespace

// The kept render case (every build held to its bytes) casts a shadow: the disc's alpha leans out
// to the right of it, under the layer, in the default black at 75 %; the disc itself is untouched.
TEST(Umbracast, TheKeptCaseCastsAShadowBesideTheDisc) {
  const FxCase* c = FindFxCase("Umbracast");
  ASSERT_NE(c, nullptr);
  UseDeliverablePiPL("Umbracast");
  TestWorld input(40, 30);
  FxCaseInput(input);
  const std::vector<uint8_t> before = input.Bytes();
  const std::vector<uint8_t> after = RenderFxCase(*c, EffectMain);
  ASSERT_EQ(after.size(), before.size());
  int shadow = 0, changedInDisc = 0;
  for (size_t i = 0; i < after.size(); i += 4) {
    const int x = int(i / 4 % 40), y = int(i / 4 / 40);
    if (before[i] == 255) changedInDisc += !std::equal(&before[i], &before[i] + 4, &after[i]);
    // Where the layer is clear: the shadow's black (ARGB bytes).
    if (before[i] == 0 && after[i] > 0) {
      ++shadow;
      EXPECT_EQ(after[i + 1] + after[i + 2] + after[i + 3], 0) << x << ", " << y;
      EXPECT_LE(after[i], 192) << x << ", " << y;
    }
  }
  EXPECT_GT(shadow, 40) << "no shadow beside the disc";
  EXPECT_EQ(changedInDisc, 0);
}
