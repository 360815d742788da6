// "Strand Wipe": inside a strip over a wire, with soft edges, the pixels cut out, cloned from an
// offset place and frame, stitched across from the strip's long sides or filled with a colour;
// the strip's handles dragged in the composition and layer windows.
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

enum {
  kView = 1,
  kReplacement,
  kEnd1,
  kEnd2,
  kWidth,
  kFeather,
  kCloneX,
  kCloneY,
  kCloneFrame,
  kColor,
  kNoise,
  kPreview,
  kBlend
};
enum { kMask = 1, kClone, kStitch, kFill };
constexpr int kW = 80, kH = 30;

PF_Pixel Gradient(int x, int y) { return Px(200, uint8_t(x * 3), uint8_t(y * 8), 77); }

void SetPoint(TestHost& host, int index, double x, double y) {
  host.Param(index).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(y * 65536);
}

// A level strip from (70, 15) to (10, 15), 17 pixels across (rows 6 to 23), its ends ordered
// left to right and 16 pixels left out at each: columns 26 to 54. Feather 4, shown After.
struct Strip {
  FxHarness h{"Strandwipe", kW, kH};
  explicit Strip(int replacement) {
    h.input.Generate(Gradient);
    h.Set([=](TestHost& host) {
      host.SetPopup(kView, 2);
      host.SetPopup(kReplacement, replacement);
      SetPoint(host, kEnd1, 70, 15);
      SetPoint(host, kEnd2, 10, 15);
    });
  }
};

TEST(Strandwipe, ParametersAndTheWindowsItsHandlesLiveIn) {
  FxHarness h("Strandwipe", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 13u);
  EXPECT_EQ(h.host.NamesText(kView - 1), "Before|After");
  EXPECT_EQ(h.host.NamesText(kReplacement - 1), "Mask|Clone|Stitch|Color");
  EXPECT_EQ(d[kReplacement - 1].u.pd.dephault, kStitch);
  EXPECT_EQ(d[kEnd2 - 1].u.td.x_dephault, 60 << 16);
  EXPECT_EQ(d[kWidth - 1].u.fd.valid_min, 1 << 16);
  EXPECT_EQ(d[kCloneX - 1].u.sd.valid_min, -10000);
  EXPECT_EQ(d[kColor - 1].u.cd.dephault, Px(255, 113, 143, 56));
  EXPECT_STREQ(d[kPreview - 1].name, "Preview");
  // The composition and layer windows besides the effect window: without them the strip could
  // never be dragged.
  EXPECT_EQ(h.host.RegisteredEvents(),
            PF_CustomEFlag_EFFECT | PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER);
}

// Before shows the input (the preview and the blend still apply); ends less than a pixel apart
// in both axes give the input as it is, preview and all.
TEST(Strandwipe, BeforeAndCoincidentEndsLeaveThePixels) {
  struct Case {
    int view;
    double x2;
    bool preview;
    bool white;
  } cases[] = {{1, 10, false, false}, {1, 10, true, true}, {2, 70.9, true, false}};
  for (const Case& c : cases) {
    Strip s(kFill);
    s.h.Set([&](TestHost& host) {
      host.SetPopup(kView, c.view);
      SetPoint(host, kEnd2, c.x2, 15.5);
      host.SetCheckbox(kPreview, c.preview);
    });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const PF_Pixel in = Gradient(x, y);
        ASSERT_EQ(s.h.output.At(x, y), c.white ? Px(in.alpha, 255, 255, 255) : in) << x << "," << y;
      }
  }
}

// The colour's coverage across the strip: the weight ramps over the feather from each long edge
// and is eased (3w² - 2w³); 16 pixels at each end are never touched.
TEST(Strandwipe, TheColourCoversTheStripByItsEasedWeight) {
  Strip s(kFill);
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  struct Case {
    int x, y, c;
  } cases[] = {{40, 15, 256}, {40, 19, 256}, {40, 20, 216}, {40, 21, 128},
               {40, 22, 40},  {40, 23, 0},   {40, 7, 40},   {40, 5, 0},
               {25, 15, 0},   {55, 15, 0},   {27, 15, 40},  {30, 15, 256}};
  for (const Case& c : cases) {
    const PF_Pixel in = Gradient(c.x, c.y);
    const PF_Pixel want = Px(in.alpha, uint8_t((c.c * 113 + (256 - c.c) * in.red) >> 8),
                             uint8_t((c.c * 143 + (256 - c.c) * in.green) >> 8),
                             uint8_t((c.c * 56 + (256 - c.c) * in.blue) >> 8));
    EXPECT_EQ(s.h.output.At(c.x, c.y), want) << c.x << "," << c.y;
  }
}

// Stitch mixes the pixels straight across on the two long sides (rows 23 and 6) by the distance
// to each; with no noise the factor is exactly 1.
TEST(Strandwipe, StitchWeightsTheTwoSidesByTheirDistance) {
  Strip s(kStitch);
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  for (int y : {10, 15, 19}) {
    const int t = 23 - y, q = (17 - t) * 256 / 17;
    const PF_Pixel a = Gradient(40, 23), b = Gradient(40, 6);
    EXPECT_EQ(s.h.output.At(40, y).green, (b.green * (256 - q) + a.green * q) >> 8) << y;
    EXPECT_EQ(s.h.output.At(40, y).red, a.red) << y;
  }
  // Noise changes the stitched pixels; it needs no fixed pattern, only a difference.
  Strip noisy(kStitch);
  noisy.h.Set([](TestHost& host) { host.SetFixed(kNoise, 0.5); });
  ASSERT_EQ(noisy.h.Render(), PF_Err_NONE);
  EXPECT_NE(noisy.h.output.Bytes(), s.h.output.Bytes());
}

// Mask clears the alpha under full coverage and keeps the colours; Clone copies the colours of
// another frame at the offset, repeating the layer's edge where the offset points outside it.
TEST(Strandwipe, MaskClearsAndCloneCopiesFromTheOffsetFrame) {
  Strip mask(kMask);
  ASSERT_EQ(mask.h.Render(), PF_Err_NONE);
  EXPECT_EQ(mask.h.output.At(40, 15), Px(0, 120, 120, 77));
  EXPECT_EQ(mask.h.output.At(40, 21).alpha, (200 * 128) >> 8);

  TestWorld later(kW, kH);
  later.Generate([](int x, int y) { return Px(255, uint8_t(250 - x), 9, uint8_t(y)); });
  struct Case {
    int dx, dy;
    int sourceX, sourceY;
  } cases[] = {{5, -3, 45, 12}, {-1000, 0, 0, 15}, {0, 500, 40, kH - 1}};
  for (const Case& c : cases) {
    Strip clone(kClone);
    clone.h.host.SetLayerFrame(0, 2 * 128, &later);
    clone.h.Set([&](TestHost& host) {
      host.SetSlider(kCloneX, c.dx);
      host.SetSlider(kCloneY, c.dy);
      host.SetSlider(kCloneFrame, 2);
    });
    ASSERT_EQ(clone.h.Render(), PF_Err_NONE);
    const PF_Pixel s = later.At(c.sourceX, c.sourceY);
    EXPECT_EQ(clone.h.output.At(40, 15), Px(200, s.red, s.green, s.blue)) << c.dx << "," << c.dy;
  }
  // No frame at the offset: the strip stays as it is.
  Strip none(kClone);
  none.h.Set([](TestHost& host) { host.SetSlider(kCloneFrame, 7); });
  ASSERT_EQ(none.h.Render(), PF_Err_NONE);
  EXPECT_EQ(none.h.output.Bytes(), none.h.input.Bytes());
}

// ---- Handles --------------------------------------------------------------------------------

PF_Err PF_CALL Same(void*, PF_ContextH, int32_t, int32_t, PF_FixedPoint*) { return PF_Err_NONE; }
PF_Err PF_CALL SameFrame(void*, PF_ContextH, PF_FixedPoint*) { return PF_Err_NONE; }
std::string& InfoText() {
  static std::string text;
  return text;
}
PF_Err PF_CALL Info(void*, const char* a, const char*) {
  InfoText() = a;
  return PF_Err_NONE;
}

struct Handles {
  Strip s;
  PF_ContextRecord context{};
  PF_ContextRecord* contextPtr = &context;
  PF_EventExtra event{};
  Handles(int32_t window, int replacement) : s(replacement) {
    context.w_type = window;
    event.contextH = &contextPtr;
    event.cbs.layer_to_comp = event.cbs.comp_to_layer = Same;
    event.cbs.source_to_frame = event.cbs.frame_to_source = SameFrame;
    event.cbs.info_draw_text = Info;
    s.h.host.BuildParams(s.h.input);
    for (auto& fn : s.h.settings) fn(s.h.host);
  }
  PF_Err Send(int32_t type, int x, int y) {
    event.e_type = type;
    event.u.do_click.screen_point = PF_Point{int16_t(y), int16_t(x)};
    event.evt_out_flags = 0;
    return s.h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &event);
  }
  PF_ParamDef& P(int i) { return s.h.host.Param(i); }
};

// Near a long edge the press takes the width, inside the strip it moves both ends, on the clone
// handle (in Clone mode, at the middle plus the offsets) it sets the offsets.
TEST(Strandwipe, TheStripsHandlesSetWidthEndsAndCloneOffsets) {
  for (int32_t window : {PF_Window_COMP, PF_Window_LAYER}) {
    Handles width(window, kFill);
    ASSERT_EQ(width.Send(PF_Event_DRAW, 0, 0), PF_Err_NONE);
    EXPECT_EQ(width.event.evt_out_flags, PF_EO_HANDLED_EVENT);
    ASSERT_EQ(width.Send(PF_Event_DO_CLICK, 40, 22), PF_Err_NONE);
    EXPECT_EQ(width.event.evt_out_flags, PF_EO_HANDLED_EVENT);
    width.event.u.do_click.last_time = 1;
    ASSERT_EQ(width.Send(PF_Event_DRAG, 40, 26), PF_Err_NONE);
    EXPECT_EQ(width.event.u.do_click.send_drag, 0);
    EXPECT_EQ(width.P(kWidth).u.fd.value, 11 << 16);
    EXPECT_EQ(width.P(kWidth).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);

    Handles move(window, kFill);
    ASSERT_EQ(move.Send(PF_Event_DO_CLICK, 40, 15), PF_Err_NONE);
    ASSERT_EQ(move.Send(PF_Event_DRAG, 43, 13), PF_Err_NONE);
    EXPECT_EQ(move.P(kEnd1).u.td.x_value, 73 << 16);
    EXPECT_EQ(move.P(kEnd2).u.td.y_value, 13 << 16);
    EXPECT_EQ(move.P(kEnd2).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(move.P(kWidth).u.fd.value, 8 << 16);

    Handles clone(window, kClone);
    ASSERT_EQ(clone.Send(PF_Event_DO_CLICK, 42, 17), PF_Err_NONE);
    ASSERT_EQ(clone.Send(PF_Event_DRAG, 50, 20), PF_Err_NONE);
    EXPECT_EQ(clone.P(kCloneX).u.sd.value, 10);
    EXPECT_EQ(clone.P(kCloneY).u.sd.value, 5);
    EXPECT_EQ(InfoText().rfind("x: ", 0), 0u) << InfoText();
  }
  for (int32_t window : {PF_Window_COMP, PF_Window_EFFECT}) {
    Handles miss(window, kFill);
    ASSERT_EQ(miss.Send(PF_Event_DO_CLICK, window == PF_Window_COMP ? 5 : 40, 15), PF_Err_NONE);
    EXPECT_EQ(miss.event.evt_out_flags, 0) << window;
  }
}

}  // namespace
