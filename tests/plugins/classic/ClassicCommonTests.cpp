// What every classic filter shares, compiled once and linked into each filter's test program: the
// command table, About and global set-up, parameter declaration, the blend with the original, the
// handling of host failures and cancels, and the render case whose bytes the Windows builds must
// reproduce.
#include "tests/plugins/classic/ClassicCases.h"
#include "tests/plugins/classic/ClassicTestSupport.h"
#include "tests/plugins/host/PluginUnderTest.h"

#include <cstdlib>
#include <cstring>

using namespace pftest;

namespace {

// One row of the table below. The parameter count includes the input layer, so it is one more than
// the number of definitions the filter adds.
struct Expected {
  const char* deliverable;
  const char* about;
  int32_t numParams;
};

// The About text and parameter count of each deliverable.
const Expected kExpected[] = {
    {"blur", "Blur, v1.0\rBlur softens image detail by averaging pixel values.", 7},
    {"emboss",
     "Emboss, v1.0\rThe Emboss filter creates an embossed image by sharpening the edges of objects "
     "in the clip and "
     "suppresses the clip's colors.",
     6},
    {"Extremal",
     "Min/Max, v1.0\rMin/Max assigns each pixel in your clip the minimum or maximum pixel value "
     "found within a "
     "specified radius. Vistrel effect plug-in.",
     7},
    {"Bandsoften",
     "Channel Blur, v1.0\rChannel Blur softens image detail on multiple independent channels. "
     "Vistrel "
     "effect plug-in.",
     12},
    {"sharpen",
     "Sharpen, v1.0\rSharpen increases the contrast of the color edges in an image. Vistrel effect "
     "plug-in.",
     4},
    {"Edgecrisp",
     "Unsharpen Mask, v1.0\rUnsharp mask increases the contrast in edge areas of an image. Vistrel "
     "effect plug-in.",
     8},
};

// Looks up the row of the filter this program is linked with. A filter without a row aborts the
// whole program, so a new deliverable needs its entry in the table first.
const Expected& Mine() {
  for (const Expected& e : kExpected)
    if (std::strcmp(e.deliverable, kPluginUnderTest) == 0) return e;
  std::abort();
}

TEST(ClassicFrame, AboutWritesNameVersionAndDescription) {
  TestHost host;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_STREQ(host.OutData().return_msg, Mine().about);
}

TEST(ClassicFrame, GlobalSetupSetsVersionAndOrsTheOutputExtentFlag) {
  TestHost host;
  // A bit set beforehand must survive, which shows that the flags are added to rather than
  // assigned.
  host.OutData().out_flags = 0x1000;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().my_version, 0x80600);
  // Blur adds that it writes its whole output.
  const bool whole = std::strcmp(kPluginUnderTest, "blur") == 0;
  EXPECT_EQ(host.OutData().out_flags,
            0x1000 | PF_OutFlag_USE_OUTPUT_EXTENT | (whole ? PF_OutFlag_WRITES_WHOLE_OUTPUT : 0));
}

TEST(ClassicFrame, UnansweredSelectorsReturnZeroAndTouchNothing) {
  TestHost host;
  PF_OutData before;
  // The fill is a non-zero pattern so that a selector that merely clears a field is caught too.
  // The copy is taken once, before the loop, so a write by one selector also fails the checks of
  // those after it.
  std::memset(&host.OutData(), 0x5A, sizeof(PF_OutData));
  std::memcpy(&before, &host.OutData(), sizeof before);
  for (PF_Cmd cmd : {2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 15, 22, 40}) {
    EXPECT_EQ(host.Call(EffectMain, cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(std::memcmp(&before, &host.OutData(), sizeof before), 0) << cmd;
  }
}

TEST(ClassicFrame, ParamsSetupDeclaresBlendLastFromClearedDefinitions) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  // num_params counts the input layer, which is not declared through add_param; hence the size one
  // lower on the next check.
  EXPECT_EQ(host.OutData().num_params, Mine().numParams);
  ASSERT_EQ(host.Definitions().size(), size_t(Mine().numParams - 1));
  // The other tests find the blend by taking the number of definitions as its index, which holds
  // only while it is declared last.
  const PF_ParamDef& blend = host.Definitions().back();
  EXPECT_STREQ(blend.name, "Blend With Original");
  EXPECT_EQ(blend.param_type, PF_Param_FIX_SLIDER);
  EXPECT_EQ(blend.u.fd.valid_min, 0);
  // Slider values are 16.16 fixed point, so 100 percent is 100 << 16 = 6553600.
  EXPECT_EQ(blend.u.fd.valid_max, 100 << 16);
  EXPECT_EQ(blend.u.fd.slider_max, 100 << 16);
  EXPECT_EQ(blend.u.fd.dephault, 0);
  EXPECT_EQ(blend.u.fd.precision, 1);
  // A definition reused without clearing would carry flags or text over from the parameter before
  // it.
  for (const PF_ParamDef& def : host.Definitions()) {
    EXPECT_EQ(def.flags, 0) << def.name;
    EXPECT_EQ(def.ui_flags, 0) << def.name;
    if (def.param_type == PF_Param_FIX_SLIDER) {  // sliders start at their defaults
      EXPECT_EQ(def.u.fd.value, def.u.fd.dephault) << def.name;
      EXPECT_EQ(def.u.fd.value_str[0], 0) << def.name;
      EXPECT_EQ(def.u.fd.display_flags, 0) << def.name;
    }
    if (def.param_type == PF_Param_CHECKBOX) {
      EXPECT_EQ(def.u.bd.value, def.u.bd.dephault) << def.name;
      EXPECT_STREQ(def.u.bd.nameptr, def.name) << "the label is the parameter's own name";
    }
    if (def.param_type == PF_Param_POPUP) {
      EXPECT_EQ(def.u.pd.value, def.u.pd.dephault) << def.name;
    }
  }
}

// An add_param failure half way stops the declaration and is returned; num_params stays unset.
int gAddParamCalls = 0;

// Fails on the second call alone. A declaration that carried on and kept the latest result would
// end up returning no error.
PF_Err PF_CALL FailingAddParam(PF_EffectRef, PF_ParamIndex, PF_ParamDefPtr) {
  return ++gAddParamCalls == 2 ? PF_Err_INTERNAL_STRUCT_DAMAGED : PF_Err_NONE;
}

TEST(ClassicFrame, AddParamFailureIsReturnedAtOnce) {
  // The counter is global and outlives a test, so it starts from zero here; otherwise a repeated
  // run would never reach the failing call.
  gAddParamCalls = 0;
  TestHost host;
  host.InData().inter.add_param = FailingAddParam;
  // An arbitrary value that the count must still hold afterwards, since it may be set only once
  // every parameter has been added.
  host.OutData().num_params = -7;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(host.OutData().num_params, -7);
}

// The blend, worked through the case settings: the filter's own result, then the mixes.
class BlendTest : public ::testing::TestWithParam<double> {};

TEST_P(BlendTest, MixesTheSourceBackWithTruncatedWeights) {
  const double percent = GetParam();
  // The case settings leave the blend at its default of 0, so these bytes are the filter's own
  // result.
  const std::vector<uint8_t> filtered = RenderCase(kPluginUnderTest, EffectMain);
  ASSERT_FALSE(filtered.empty());

  TestHost host(kCaseWidth, kCaseHeight);
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  TestWorld input(kCaseWidth, kCaseHeight), output(kCaseWidth, kCaseHeight);
  FillCaseFrame(input);
  host.BuildParams(input);
  ApplyCaseSettings(kPluginUnderTest, host);
  // Index 0 is the input layer, so the last definition sits at an index equal to the number of
  // definitions.
  host.SetFixed(int(host.Definitions().size()), percent);
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Err_NONE);

  // The weight of the source out of 255, truncated twice. For 50 percent, 3276800 * 255 / 100 =
  // 8355840, and shifting right by 16 gives 127 rather than 128. At 100 percent the product is
  // 1671168000, which still fits in 32 bits.
  const int32_t a = ((int32_t(percent * 65536.0) * 255) / 100) >> 16;
  const std::vector<uint8_t> source = input.Bytes(), blended = output.Bytes();
  for (size_t i = 0; i < blended.size(); ++i) {
    const int expected = (source[i] * a + filtered[i] * (255 - a)) / 255;
    ASSERT_EQ(blended[i], expected) << "byte " << i << " at " << percent << "%";
  }
  // Below 100 / 255, about 0.392 percent, the weight truncates to 0 and the filter's result must
  // pass through unchanged.
  if (percent < 100.0 / 255.0) {
    EXPECT_EQ(blended, filtered);
  }
  if (percent == 100.0) {
    EXPECT_EQ(blended, source);
  }
}

// 0.39 lies just under the first step: 25559 * 255 / 100 = 65175, short of the 65536 needed for a
// weight of 1. The ends check that weights 0 and 255 lose nothing.
INSTANTIATE_TEST_SUITE_P(Weights, BlendTest, ::testing::Values(0.0, 0.39, 50.0, 100.0));

TEST(ClassicFrame, BlendWithOriginalPixelHalfWeightTruncates) {
  PF_Pixel source{255, 255, 0, 10}, out{0, 0, 255, 10};
  // The weight travels in the pointer argument as an integer. The output pixel is both operand and
  // result: blue becomes (0 * 127 + 255 * 128) / 255 = 128, alpha is mixed like the colours, and
  // equal bytes stay equal.
  EXPECT_EQ(
      classic::BlendWithOriginalPixel(reinterpret_cast<void*>(intptr_t(127)), 0, 0, &source, &out),
      0);
  EXPECT_EQ(out, Px(127, 127, 128, 10));
}

TEST(ClassicFrame, CancelBeforeTheFirstLineReturnsTheCancelWithoutBlending) {
  TestHost host(kCaseWidth, kCaseHeight);
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  TestWorld input(kCaseWidth, kCaseHeight), output(kCaseWidth, kCaseHeight);
  FillCaseFrame(input);
  host.BuildParams(input);
  ApplyCaseSettings(kPluginUnderTest, host);
  // At full blend a mix that still ran would make the output equal the input, which the last check
  // would catch.
  host.SetFixed(int(host.Definitions().size()), 100.0);
  // Both callbacks are set to cancel, so the test holds whichever of them a filter asks first.
  host.CancelAtAbortCall(1);
  host.CancelAtProgressCall(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Interrupt_CANCEL);
  EXPECT_EQ(host.LiveHandles(), 0);
  EXPECT_EQ(host.LiveWorlds(), 0);
  EXPECT_NE(output.Bytes(), input.Bytes()) << "a cancelled render is not blended";
}

// Every allocation of a render failing in turn: the render reports it and releases the rest.
TEST(ClassicFrame, EachFailedAllocationIsReportedAndNothingLeaks) {
  int allocations = 0;
  {
    TestHost probe(kCaseWidth, kCaseHeight);
    ASSERT_EQ(probe.SetUp(EffectMain), PF_Err_NONE);
    TestWorld input(kCaseWidth, kCaseHeight), output(kCaseWidth, kCaseHeight);
    FillCaseFrame(input);
    probe.BuildParams(input);
    ApplyCaseSettings(kPluginUnderTest, probe);
    // Set-up may allocate as well, so the count is taken as a difference and covers the render
    // alone.
    const int before = probe.Allocations();
    ASSERT_EQ(probe.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    allocations = probe.Allocations() - before;
  }
  for (int n = 1; n <= allocations; ++n) {
    // A fresh host for each round starts with nothing live, so a leak is charged to the allocation
    // that caused it.
    TestHost host(kCaseWidth, kCaseHeight);
    ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    TestWorld input(kCaseWidth, kCaseHeight), output(kCaseWidth, kCaseHeight);
    FillCaseFrame(input);
    host.BuildParams(input);
    ApplyCaseSettings(kPluginUnderTest, host);
    // Armed after set-up and parameter building, so that the failure lands inside the render.
    host.FailAllocation(n);
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Err_OUT_OF_MEMORY)
        << "allocation " << n;
    EXPECT_EQ(host.LiveHandles(), 0) << "allocation " << n;
    EXPECT_EQ(host.LiveWorlds(), 0) << "allocation " << n;
  }
}

// The bytes the Windows builds compare their DLL's render with. VISTREL_UPDATE_FIXTURES=1 writes
// them afresh.
TEST(ClassicFrame, RenderCaseMatchesTheSharedFixture) {
  const std::vector<uint8_t> bytes = RenderCase(kPluginUnderTest, EffectMain);
  // RenderCase returns no bytes on failure. Stopping here keeps a failed render from overwriting
  // the fixture in update mode.
  ASSERT_EQ(bytes.size(), size_t(kCaseWidth * kCaseHeight * 4));
  const std::string path = std::string(VISTREL_CLASSIC_DATA) + "/" + kPluginUnderTest + ".argb";
  if (const char* update = std::getenv("VISTREL_UPDATE_FIXTURES"); update && *update == '1') {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // This also runs after an update, where it confirms that the file was written in full. An absent
  // file reads as empty and fails.
  EXPECT_EQ(bytes, ReadFixture(path)) << path;
}

}  // namespace
