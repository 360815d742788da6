// Motion Text through its main in the test host: its parameters and global block, the render's
// failures, and the plain text pass over transparent black.
#include "tests/plugins/single/SingleTestSupport.h"
#include "tests/plugins/single/TextEffectSupport.h"
#include "tests/plugins/single/TtfBuilder.h"

#include <cstring>

using namespace pftest;

namespace {

TEST(MotionText, DeclaresItsParametersWithIdentifiersAndLayerDefaults) {
  TextHarness h(200, 100);
  const auto& defs = h.host.Definitions();
  ASSERT_EQ(defs.size(), 26u);
  EXPECT_EQ(h.host.OutData().num_params, 27);
  EXPECT_EQ(h.host.RegisteredEvents(), 7);
  EXPECT_EQ(defs[0].ui_width, 219);
  EXPECT_EQ(defs[0].ui_height, 42);
  struct Point {
    int index;
    PF_Fixed xDefault, xValue;
  };
  // Per cent of the layer from the float fractions, truncated; values in pixels of the layer.
  const Point points[] = {{10, 655360, 1310720},
                          {11, 2403205, 4806410},
                          {12, 5898239, 11796479},
                          {13, 4150394, 8300789}};
  for (const Point& p : points) {
    const PF_ParamDef& d = defs[size_t(p.index - 1)];
    EXPECT_EQ(d.u.td.x_dephault, p.xDefault) << d.name;
    EXPECT_EQ(d.u.td.x_value, p.xValue) << d.name;
    EXPECT_EQ(d.u.td.y_dephault, 50 << 16) << d.name;
    EXPECT_EQ(d.u.td.y_value, 50 << 16) << d.name;
  }
  EXPECT_STREQ(defs[13].name, "Composite With Original");
  EXPECT_EQ(h.host.NamesText(13), "Yes");
  EXPECT_EQ(h.host.NamesText(14), "normal|darker|lighter|add|difference|multiply|screen");
  EXPECT_EQ(defs[2].flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  // The global block maps each identifier to its index.
  const uint8_t* map = static_cast<const uint8_t*>(*h.host.InData().global_data);
  EXPECT_EQ(map[2], 2);
  EXPECT_EQ(map[26], 26);
  EXPECT_EQ(map[1], 0);
}

// The identifiers as add_param receives them (the host's record of definitions clears them).
std::vector<int32_t> gIds;
PF_Err PF_CALL RecordIds(PF_EffectRef, PF_ParamIndex, PF_ParamDefPtr def) {
  gIds.push_back(def->uu.id);
  return PF_Err_NONE;
}

TEST(MotionText, EveryParameterIsIdentifiedByItsIndexButTheScrubbers) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  host.InData().global_data = host.OutData().global_data;
  host.InData().inter.add_param = RecordIds;
  gIds.clear();
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  ASSERT_EQ(gIds.size(), 26u);
  EXPECT_EQ(gIds[0], -1);
  for (size_t i = 1; i < gIds.size(); ++i) EXPECT_EQ(gIds[i], int32_t(i + 1));
  host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
}

TEST(MotionText, ParameterSetupWithoutGlobalDataFails) {
  TestHost host;
  Alerts().clear();
  EXPECT_EQ(host.Call(RecordingMain, PF_Cmd_PARAMS_SETUP), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_TRUE(host.Definitions().empty());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "No global data");
}

TEST(MotionText, RenderWithoutSequenceDataFailsBeforeDrawing) {
  TextHarness h(20, 10);
  h.output.Fill(Px(1, 2, 3, 4));
  h.host.OutData().out_flags = 0;
  EXPECT_EQ(h.Render(), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_STREQ(h.host.OutData().return_msg, "Missing sequence data");
  EXPECT_EQ(h.host.OutData().out_flags, PF_OutFlag_DISPLAY_ERROR_MESSAGE);
  EXPECT_EQ(h.output.At(5, 5), Px(1, 2, 3, 4));
}

// The path across a 220 x 100 layer at y 80, the points as fractions of the layer.
void StraightPath(TextHarness& h) {
  const double xs[4] = {0.0, 1.0 / 3.3, 1.0 / 1.1,
                        2.0 / 3.3};  // Point 1, Handle 1, Point 2, Handle 2
  for (int i = 0; i < 4; ++i) {
    h.host.Param(10 + i).u.td.x_value = PF_Fixed(xs[i] * 65536.0);
    h.host.Param(10 + i).u.td.y_value = PF_Fixed(0.8 * 65536.0);
  }
  h.host.SetFixed(3, 100);
}

text::TextState TestState(const char* textValue) {
  text::TextState s;
  std::strcpy(s.text, textValue);
  std::strcpy(s.fontName, "Test");
  s.hasFont = true;
  s.font = ttf::Build(ttf::TestFont());
  return s;
}

TEST(MotionText, TextPassIsTheColouredCoverageOnTransparentBlack) {
  for (double opacity : {100.0, 50.0}) {  // opacity has no effect without shadow or composite
    TextHarness h(220, 100);
    h.SetState(TestState("I"));
    StraightPath(h);
    h.host.SetFixed(16, opacity);
    h.host.Param(9).u.cd.value = Px(7, 10, 20, 30);
    h.input.Fill(Px(255, 99, 99, 99));
    h.output.Fill(Px(1, 2, 3, 4));
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.At(20, 40), Px(255, 10, 20, 30)) << opacity;
    EXPECT_EQ(h.output.At(50, 40), Px(0, 0, 0, 0)) << opacity;
    // The bar's left edge at x 10 exactly; its top at y 10.
    EXPECT_EQ(h.output.At(9, 40).alpha, 0);
    EXPECT_EQ(h.output.At(10, 40).alpha, 255);
    EXPECT_TRUE(Alerts().empty());
  }
}

TEST(MotionText, DownsampledRendersScaleTheSize) {
  TextHarness h(220, 100);
  h.SetState(TestState("I"));
  StraightPath(h);
  h.host.SetDownsample(1, 2, 1, 2);
  // At half size the bar runs x 5..15 and 35 px up from the path at y 40 (the layer halved).
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(10, 30).alpha, 255);
  EXPECT_EQ(h.output.At(20, 30).alpha, 0);
}

// The path jumps 18 px right at time 1000; the shutter (phase 270, angle 180, a step of 360) reads
// it at 911 and at 1091, so only a high-quality render with "Motion Blur" on smears the bar.
TEST(MotionText, MotionBlurOnlyInHighQualityRenders) {
  struct Case {
    PF_Quality quality;
    bool blur;
    uint8_t at38;  // the bar 10..30 at the first time, 28..48 at the second
    bool smeared;  // pixel 20: covered in part of the passes
  };
  const Case cases[] = {{PF_Quality_LO, true, 255, false},
                        {PF_Quality_HI, false, 255, false},
                        {PF_Quality_HI, true, 127, true}};
  for (const Case& c : cases) {
    TextHarness h(220, 100);
    h.SetState(TestState("I"));
    StraightPath(h);
    h.host.SetCheckbox(17, c.blur);
    h.host.InData().quality = c.quality;
    h.host.InData().current_time = 1000;
    h.host.InData().time_step = 360;
    for (int i = 10; i <= 13; ++i) {
      const PF_Fixed x = h.host.Param(i).u.td.x_value;
      h.host.SetParamTimeline(i, [x](int32_t time, PF_ParamDef& def) {
        def.u.td.x_value = x + (time >= 1000 ? PF_Fixed(18.0 / 220.0 * 65536.0) : 0);
      });
    }
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const uint8_t at20 = h.output.At(20, 40).alpha;
    if (c.smeared) {
      EXPECT_TRUE(at20 > 100 && at20 < 200) << int(at20);
    } else {
      EXPECT_EQ(at20, 0) << c.quality << c.blur;
    }
    EXPECT_EQ(h.output.At(38, 40).alpha, c.at38) << c.quality << c.blur;
    EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
  }
}

TEST(MotionText, AnInvalidFontIsReportedAndLeavesTheOutput) {
  TextHarness h(220, 100);
  text::TextState s = TestState("I");
  s.font.resize(20);
  h.SetState(s);
  StraightPath(h);
  h.output.Fill(Px(1, 2, 3, 4));
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], "'Test' is not a valid TrueType font.");
  EXPECT_EQ(h.output.At(20, 40), Px(1, 2, 3, 4));
}

TEST(MotionText, AnEmptyStateDrawsNothing) {
  TextHarness h(40, 20);
  h.SetState(std::string());
  h.output.Fill(Px(1, 2, 3, 4));
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), std::vector<uint8_t>(40 * 20 * 4, 0));
}

TEST(MotionText, ExtentHintsThatDifferClearTheOutputsHint) {
  TextHarness h(40, 20);
  h.SetState(std::string());
  h.output.Fill(Px(1, 2, 3, 4));
  h.output.World()->extent_hint = PF_Rect{0, 0, 10, 10};
  // A failing temporary world ends the render after the clearing.
  h.host.SetCheckbox(14, true);
  h.host.FailAllocation(1);
  EXPECT_NE(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(5, 5), Px(0, 0, 0, 0));
  EXPECT_EQ(h.output.At(15, 15), Px(1, 2, 3, 4));
}

}  // namespace
