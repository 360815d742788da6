// What every framework deliverable answers, compiled once and linked into each effect's program:
// ABOUT, GLOBAL_SETUP and PARAMS_SETUP as its row of the deliverable table says, a render that
// gives back everything it took, and a cancel during the render.
#include "tests/plugins/fx/FxCases.h"
#include "tests/plugins/fx/FxTestSupport.h"
#include "tests/plugins/host/PluginUnderTest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace pftest;

namespace {

const frame::DeliverableInfo& Row() { return frame::Deliverable(kPluginUnderTest); }

TEST(FxFrame, AboutGlobalSetupAndParamsAnswerTheRow) {
  UseDeliverablePiPL(kPluginUnderTest);
  TestHost host(6, 4);
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  const std::string version = AboutVersion(kPluginUnderTest);
  EXPECT_EQ(std::string(host.OutData().return_msg).substr(0, version.size()), version);
  ASSERT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().my_version, Row().myVersion);
  EXPECT_EQ(host.OutData().out_flags, Row().outFlags);
  ASSERT_EQ(host.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().num_params, int32_t(host.Definitions().size()) + 1);
  const PF_ParamDef& last = host.Definitions().back();
  EXPECT_EQ(std::string(last.name), BlendName(kPluginUnderTest));
  EXPECT_EQ(last.flags, PF_ParamFlag_COLLAPSE_TWIRLY);
  EXPECT_EQ(last.u.fd.dephault, 0);
  EXPECT_EQ(last.u.fd.display_flags, PF_ValueDisplayFlag_PERCENT);
  // Every other selector the host sends answers 0 and leaves no message.
  for (PF_Cmd cmd : {5, 6, 7, 8, 9, 10, 12, 22}) {
    EXPECT_EQ(host.Send(EffectMain, cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(host.OutData().return_msg[0], 0) << cmd;
  }
  ASSERT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.LiveHandles(), 0);
}

TEST(FxFrame, RendersGiveBackWhatTheyTakeAndStopOnCancel) {
  FxHarness h(kPluginUnderTest, 40, 30);
  h.input.Generate([](int x, int y) {
    return Px(uint8_t(x < 30 ? 255 : 0), uint8_t(x * 6), uint8_t(y * 8), uint8_t(x ^ y));
  });
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  // With the defaults, a render that reports progress stops at the first cancel.
  if (h.host.ProgressCalls() == 0) return;
  h.host.CancelAtProgressCall(h.host.ProgressCalls() + 1);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(h.host.OutData().return_msg[0], 0);
}

// The case every build must render to the same bytes (the DLLs under Wine are held to the file).
// VISTREL_WRITE_FX_FIXTURES=1 writes the file instead.
TEST(FxFrame, TheRenderCaseGivesTheKeptBytes) {
  const FxCase* c = FindFxCase(kPluginUnderTest);
  ASSERT_NE(c, nullptr);
  UseDeliverablePiPL(kPluginUnderTest);
  const std::vector<uint8_t> rendered = RenderFxCase(*c, EffectMain);
  ASSERT_EQ(rendered.size(), 40u * 30u * 4u);
  const std::string path = std::string(VISTREL_FX_DATA) + "/" + kPluginUnderTest + ".argb";
  if (std::getenv("VISTREL_WRITE_FX_FIXTURES")) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(rendered.data()), std::streamsize(rendered.size()));
  }
  EXPECT_EQ(rendered, ReadFxFixture(path));
}

// Run by hand (--gtest_also_run_disabled_tests): the defaults at frame 30 of a 1920 x 1080 layer,
// the best of three renders in milliseconds.
TEST(FxFrame, DISABLED_FullHdRenderTime) {
  FxHarness h(kPluginUnderTest, 1920, 1080);
  h.input.Generate([](int x, int y) { return Px(255, uint8_t(x), uint8_t(y), uint8_t(x ^ y)); });
  h.host.InData().current_time = 30 * 128;
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  std::printf("%s 1920x1080: %.1f ms\n", kPluginUnderTest, best);
}

}  // namespace
