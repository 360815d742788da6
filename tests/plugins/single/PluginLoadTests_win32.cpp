// The single-file plug-in DLLs as the program will meet them: loaded from bin/Plug-ins/, their
// entry found under the name main, their one PiPL found by id and by enumerating the type, naming
// the effect and category of the deliverable table, and a render through main that gives the host
// build's bytes. Every deliverable whose render case is compiled in is checked.
#include "plugins/frame/Deliverables.h"
#include "tests/plugins/single/SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <cstring>
#include <string>
#include <vector>

using namespace pftest;

namespace {

std::vector<const frame::DeliverableInfo*> WithCases() {
  std::vector<const frame::DeliverableInfo*> rows;
  for (const frame::DeliverableInfo& d : frame::kDeliverables)
    if (FindSingleCase(d.deliverable)) rows.push_back(&d);
  return rows;
}

class SinglePluginLoad : public ::testing::TestWithParam<const frame::DeliverableInfo*> {};

TEST_P(SinglePluginLoad, LoadsNamesItselfAndRendersTheHostBytes) {
  const frame::DeliverableInfo& d = *GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + d.deliverable + ".aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();

  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(module, "EffectMain"), nullptr) << "only main is exported";

  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  const PiplFields byId = ReadPiplResource(module, found);
  EXPECT_TRUE(byId.ok);
  EXPECT_EQ(byId.kind, "eFKT");
  EXPECT_EQ(byId.name, d.name);
  EXPECT_EQ(byId.category, d.category);
  EXPECT_EQ(byId.match, d.matchName);
  EXPECT_EQ(byId.entry, "main");

  bool enumeratedOk = false;
  const EnumeratedPipls enumerated = EnumeratePipls(module, &enumeratedOk);
  EXPECT_TRUE(enumeratedOk);
  EXPECT_EQ(enumerated.count, 1);
  EXPECT_EQ(enumerated.fields.name, d.name);
  EXPECT_EQ(enumerated.fields.category, d.category);

  // ABOUT through the DLL's main: the same text as on the host build.
  {
    TestHost host;
    EXPECT_EQ(host.Call(entry, PF_Cmd_ABOUT), PF_Err_NONE);
    EXPECT_STREQ(host.OutData().return_msg, FindSingleCase(d.deliverable)->about);
  }

  const std::vector<uint8_t> rendered = RenderCase(d.deliverable, entry);
  const std::vector<uint8_t> expected =
      ReadFixture(std::string(VISTREL_SINGLE_DATA) + "/" + d.deliverable + ".argb");
  ASSERT_FALSE(expected.empty()) << "no fixture for " << d.deliverable;
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Single, SinglePluginLoad, ::testing::ValuesIn(WithCases()),
                         [](const ::testing::TestParamInfo<const frame::DeliverableInfo*>& info) {
                           return std::string(info.param->deliverable);
                         });

}  // namespace
