// What both text effects share with every single-file plug-in: their row of the deliverable table
// at ABOUT and GLOBAL_SETUP, the selectors they leave alone, and the render case whose bytes the
// Windows builds must reproduce. (Their parameter set-up and render have tests of their own: they
// keep global and sequence data and never call iterate, so the simple effects' frame tests do
// not fit them.)
#include "tests/plugins/host/PluginUnderTest.h"
#include "tests/plugins/single/SingleCases.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

using namespace pftest;

namespace {

const frame::DeliverableInfo& Row() { return frame::Deliverable(kPluginUnderTest); }

const SingleCase& Case() {
  const SingleCase* c = FindSingleCase(kPluginUnderTest);
  if (!c) std::abort();
  return *c;
}

TEST(TextFrame, AboutAndGlobalSetupFollowTheTable) {
  TestHost host;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_STREQ(host.OutData().return_msg, Case().about);
  host.OutData().out_flags = 0x1000;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().my_version, Row().myVersion);
  EXPECT_EQ(host.OutData().out_flags, 0x1000 | Row().outFlags);
  host.InData().global_data = host.OutData().global_data;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.LiveHandles(), 0);
}

TEST(TextFrame, UnansweredSelectorsReturnZeroAndTouchNothing) {
  std::set<PF_Cmd> answered{
      PF_Cmd_ABOUT,          PF_Cmd_GLOBAL_SETUP,     PF_Cmd_GLOBAL_SETDOWN,   PF_Cmd_PARAMS_SETUP,
      PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_RENDER,
      PF_Cmd_DO_DIALOG};
  // Motion Text's on-screen controls answer events.
  if (std::string(kPluginUnderTest) == "DUZORIRA") answered.insert(PF_Cmd_EVENT);
  ExpectUnansweredSelectorsLeaveOutData(EffectMain, answered);
}

TEST(TextFrame, SequenceSetupMakesAnEmptyStateAndAsksForTheDialog) {
  TestHost host;
  host.OutData().out_flags = 0;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  ASSERT_NE(host.OutData().sequence_data, nullptr);
  EXPECT_EQ(host.Utils().host_get_handle_size(host.OutData().sequence_data), 0u);
  EXPECT_EQ(host.OutData().flat_sdata_size, 0);
  EXPECT_EQ(host.OutData().out_flags, PF_OutFlag_SEND_DO_DIALOG);
  // A state read back is kept; without one, resetup makes a new one.
  PF_Handle kept = host.OutData().sequence_data;
  host.InData().sequence_data = kept;
  host.OutData().sequence_data = nullptr;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().sequence_data, nullptr);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.OutData().sequence_data, nullptr);
  EXPECT_EQ(host.LiveHandles(), 0);
  host.FailAllocation(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), -108);
}

// VISTREL_UPDATE_FIXTURES=1 writes the bytes afresh.
TEST(TextFrame, RenderCaseMatchesTheSharedFixture) {
  const std::vector<uint8_t> bytes = RenderCase(Case(), EffectMain);
  ASSERT_FALSE(bytes.empty());
  const std::string path = std::string(VISTREL_SINGLE_DATA) + "/" + kPluginUnderTest + ".argb";
  ASSERT_TRUE(UpdateFixtureIfAsked(path, bytes)) << path;
  EXPECT_EQ(bytes, ReadFixture(path)) << path;
  size_t text = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) text += bytes[i] != 0;
  EXPECT_GT(text, 0u) << "the case draws some text";
}

}  // namespace
