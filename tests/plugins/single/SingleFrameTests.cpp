// What every single-file plug-in shares, compiled once and linked into each plug-in's test program:
// its row of the deliverable table at ABOUT and GLOBAL_SETUP, the selectors it leaves alone, the
// parameter declaration rules, the blend with the original, cancels, and the render case whose
// bytes the Windows builds must reproduce.
#include "tests/plugins/host/PluginUnderTest.h"
#include "tests/plugins/single/SingleCases.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>

using namespace pftest;

namespace {

const frame::DeliverableInfo& Row() { return frame::Deliverable(kPluginUnderTest); }

const SingleCase& Case() {
  const SingleCase* c = FindSingleCase(kPluginUnderTest);
  if (!c) std::abort();
  return *c;
}

std::vector<uint8_t> CaseInput() {
  TestWorld frame(kCaseWidth, kCaseHeight);
  (Case().fill ? Case().fill : FillCaseFrame)(frame);
  return frame.Bytes();
}

TEST(SingleFrame, AboutWritesNameVersionAndDescription) {
  TestHost host;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_STREQ(host.OutData().return_msg, Case().about);
}

TEST(SingleFrame, GlobalSetupSetsVersionAndFlagsAsTheTableSays) {
  TestHost host;
  host.OutData().out_flags = 0x1000;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().my_version, Row().myVersion);
  switch (Row().flagsMode) {
    case frame::FlagsMode::kOr:
      EXPECT_EQ(host.OutData().out_flags, 0x1000 | Row().outFlags);
      break;
    case frame::FlagsMode::kSet:
      EXPECT_EQ(host.OutData().out_flags, Row().outFlags);
      break;
    case frame::FlagsMode::kNone:
      EXPECT_EQ(host.OutData().out_flags, 0x1000);
      break;
  }
}

// The selectors a plug-in answers are in the deliverable table; the simple ones answer 0, 1, 3,
// 4, 11 only, and the frame tests check every other selector up to 40 leaves the out-data alone.
TEST(SingleFrame, UnansweredSelectorsReturnZeroAndTouchNothing) {
  std::set<PF_Cmd> answered{PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_RENDER};
  // The plug-in's further selectors, from its test's build line.
  answered.insert(PF_Cmd_GLOBAL_SETDOWN);
  answered.insert(kPluginAnswered, kPluginAnswered + kPluginAnsweredCount);
  ExpectUnansweredSelectorsLeaveOutData(EffectMain, answered);
}

TEST(SingleFrame, ParamsSetupCountsTheInputAndFillsOnlyTheNamedFields) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().num_params, Case().numParams);
  ASSERT_EQ(host.Definitions().size(), size_t(Case().numParams - 1));
  for (size_t i = 0; i < host.Definitions().size(); ++i) {
    const PF_ParamDef& def = host.Definitions()[i];
    EXPECT_LT(std::strlen(def.name), size_t(32)) << i;
    if (def.param_type == PF_Param_FIX_SLIDER) {
      EXPECT_EQ(def.u.fd.value, def.u.fd.dephault) << def.name;
      EXPECT_EQ(def.u.fd.value_str[0], 0) << def.name;
      EXPECT_EQ(def.u.fd.value_desc[0], 0) << def.name;
      EXPECT_LE(def.u.fd.valid_min, def.u.fd.dephault) << def.name;
      EXPECT_GE(def.u.fd.valid_max, def.u.fd.dephault) << def.name;
    }
    if (def.param_type == PF_Param_SLIDER) {
      EXPECT_EQ(def.u.sd.value, def.u.sd.dephault) << def.name;
    }
    if (def.param_type == PF_Param_CHECKBOX) {
      EXPECT_EQ(def.u.bd.value, def.u.bd.dephault) << def.name;
    }
    if (def.param_type == PF_Param_POPUP) {
      EXPECT_EQ(def.u.pd.value, def.u.pd.dephault) << def.name;
      // The declared count is the highest value, at least the number of entries.
      const std::string& names = host.NamesText(i);
      const int entries = 1 + int(std::count(names.begin(), names.end(), '|'));
      EXPECT_GE(def.u.pd.num_choices, entries) << def.name;
    }
  }
  const PF_ParamDef& last = host.Definitions().back();
  if (std::strcmp(last.name, "Blend With Original") == 0) {
    EXPECT_EQ(last.param_type, PF_Param_FIX_SLIDER);
    EXPECT_EQ(last.u.fd.valid_min, 0);
    EXPECT_EQ(last.u.fd.valid_max, 100 << 16);
    EXPECT_EQ(last.u.fd.slider_min, 0);
    EXPECT_EQ(last.u.fd.slider_max, 100 << 16);
    EXPECT_EQ(last.u.fd.dephault, 0);
    EXPECT_EQ(last.u.fd.precision, 1);
    EXPECT_EQ(last.u.fd.display_flags, 0);
  }
}

// An add_param failure half way stops the declaration and is returned; num_params stays unset.
int gAddCalls = 0;
PF_Err PF_CALL FailingAddParam(PF_EffectRef, PF_ParamIndex, PF_ParamDefPtr) {
  return ++gAddCalls == 2 ? PF_Err_INTERNAL_STRUCT_DAMAGED : PF_Err_NONE;
}

TEST(SingleFrame, AddParamFailureIsReturnedAtOnce) {
  TestHost host;
  gAddCalls = 0;
  host.InData().inter.add_param = FailingAddParam;
  host.OutData().num_params = -7;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(host.OutData().num_params, -7);
  EXPECT_EQ(gAddCalls, 2) << "no definition after the failing one";
}

bool HasBlend() {
  TestHost host;
  host.Call(EffectMain, PF_Cmd_PARAMS_SETUP);
  return !host.Definitions().empty() &&
         std::strcmp(host.Definitions().back().name, "Blend With Original") == 0;
}

// The blend, worked through the case: the effect's own result, then the mixes.
class BlendTest : public ::testing::TestWithParam<double> {};

TEST_P(BlendTest, MixesTheSourceBackWithTruncatedWeights) {
  if (!HasBlend()) GTEST_SKIP() << "no Blend With Original";
  const double percent = GetParam();
  const std::vector<uint8_t> effected = RenderCase(Case(), EffectMain);
  ASSERT_FALSE(effected.empty());
  SingleCase blended = Case();
  static double sPercent;
  static void (*sApply)(TestHost&);
  sPercent = percent;
  sApply = Case().apply;
  blended.apply = [](TestHost& host) {
    sApply(host);
    host.SetFixed(int(host.Definitions().size()), sPercent);
  };
  const std::vector<uint8_t> mixed = RenderCase(blended, EffectMain);
  const std::vector<uint8_t> source = CaseInput();
  ASSERT_EQ(mixed.size(), source.size());
  const int32_t a = frame::BlendWeight(PF_Fixed(percent * 65536.0));
  for (size_t i = 0; i < mixed.size(); ++i) {
    const int expected = a > 0 ? (source[i] * a + effected[i] * (255 - a)) / 255 : effected[i];
    ASSERT_EQ(mixed[i], expected) << "byte " << i << " at " << percent << "%";
  }
  if (percent == 100.0) {
    EXPECT_EQ(mixed, source);
  }
}

INSTANTIATE_TEST_SUITE_P(Weights, BlendTest, ::testing::Values(0.0, 0.3, 50.0, 100.0));

TEST(SingleFrame, BlendWeightsTruncate) {
  EXPECT_EQ(frame::BlendWeight(100 << 16), 255);
  EXPECT_EQ(frame::BlendWeight(50 << 16), 127);
  EXPECT_EQ(frame::BlendWeight(frame::ToFixed(0.3)), 0);
  EXPECT_EQ(frame::BlendWeight(0), 0);
  PF_Pixel source{255, 255, 0, 10}, out{0, 0, 255, 10};
  EXPECT_EQ(
      frame::BlendWithOriginalPixel(reinterpret_cast<void*>(intptr_t(127)), 0, 0, &source, &out),
      0);
  EXPECT_EQ(out, Px(127, 127, 128, 10));
}

// A cancel from the host ends the render with the cancel and no blend.
TEST(SingleFrame, CancelIsReturnedWithoutBlending) {
  EffectHarness h(kCaseWidth, kCaseHeight);
  h.input.SetBytes(CaseInput());
  h.Set([](TestHost& host) { Case().apply(host); });
  if (HasBlend())
    h.Set([](TestHost& host) { host.SetFixed(int(host.Definitions().size()), 100.0); });
  h.host.CancelAtAbortCall(1);
  h.host.CancelAtProgressCall(1);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  if (HasBlend()) {
    EXPECT_NE(h.output.Bytes(), h.input.Bytes()) << "a cancelled render is not blended";
  }
}

// The bytes the Windows builds compare their DLL's render with. VISTREL_UPDATE_FIXTURES=1 writes
// them afresh.
TEST(SingleFrame, RenderCaseMatchesTheSharedFixture) {
  const std::vector<uint8_t> bytes = RenderCase(Case(), EffectMain);
  ASSERT_FALSE(bytes.empty());
  const std::string path = std::string(VISTREL_SINGLE_DATA) + "/" + kPluginUnderTest + ".argb";
  ASSERT_TRUE(UpdateFixtureIfAsked(path, bytes)) << path;
  EXPECT_EQ(bytes, ReadFixture(path)) << path;
}

}  // namespace
