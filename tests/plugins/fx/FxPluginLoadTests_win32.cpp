// The framework deliverables as the program meets them: each DLL loaded from bin/Plug-ins/, set up
// through main from its own PiPL resource (version word and flags of its row), ABOUT from it, and
// the render case to the bytes the host build keeps.
#include "plugins/frame/Deliverables.h"
#include "tests/plugins/fx/FxCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <string>

using namespace pftest;

namespace {

class FxPluginLoad : public ::testing::TestWithParam<FxCase> {};

TEST_P(FxPluginLoad, SetsUpFromItsOwnPiPLAndRendersTheHostBytes) {
  const FxCase& c = GetParam();
  const frame::DeliverableInfo& d = frame::Deliverable(c.deliverable);
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + d.deliverable + ".aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(module, "EffectMain"), nullptr) << "only main is exported";
  {
    TestHost host;
    ASSERT_EQ(host.Call(entry, PF_Cmd_ABOUT), PF_Err_NONE);
    const std::string version = AboutVersion(d.deliverable);
    EXPECT_EQ(std::string(host.OutData().return_msg).substr(0, version.size()), version);
    ASSERT_EQ(host.Send(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.OutData().my_version, d.myVersion);
    EXPECT_EQ(host.OutData().out_flags, d.outFlags);
    // The record in global_data names the plug-in as its PiPL does.
    const std::vector<uint8_t> record = host.HandleBytes(host.InData().global_data);
    ASSERT_EQ(record.size(), 1060u);
    EXPECT_EQ(std::string(record.begin() + 257, record.begin() + 257 + record[256]), d.name);
  }
  const std::vector<uint8_t> rendered = RenderFxCase(c, entry);
  const std::vector<uint8_t> expected =
      ReadFxFixture(std::string(VISTREL_FX_DATA) + "/" + d.deliverable + ".argb");
  ASSERT_FALSE(expected.empty()) << "no fixture for " << d.deliverable;
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

// A kernel past the 32-bit sums: the rows go to the DLL's own worker pool, the bytes those of the
// host build's linked render.
TEST(FxPluginWorkers, LensSoftensLargeKernelGivesTheHostBytes) {
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/Lenssoften.aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(RenderLargeLensHash(entry), kLargeLensHash);
  // The DLL is pinned once its workers run; freeing it leaves it loaded.
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Fx, FxPluginLoad, ::testing::ValuesIn(kFxCases),
                         [](const ::testing::TestParamInfo<FxCase>& info) {
                           return std::string(info.param.deliverable);
                         });

}  // namespace
