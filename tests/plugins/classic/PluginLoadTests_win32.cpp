// The classic filter DLLs as the program will meet them: loaded from bin/Plug-ins/, their entry
// found under the name main, their PiPL found both by FindResourceA with "PIPL" and by
// enumerating the type "PiPL", and a render through main giving the host build's bytes.
#include "tests/plugins/classic/ClassicCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"

#include <cstring>
#include <string>
#include <vector>

using namespace pftest;

namespace {

struct Plugin {
  const char* deliverable;
  const char* name;
  const char* category;
};

const Plugin kPlugins[] = {
    {"blur", "Blur", "Blur & Sharpen"},       {"emboss", "Emboss", "Stylize"},
    {"Extremal", "Min/Max", "Noise"},         {"Bandsoften", "Channel Blur", "Blur & Sharpen"},
    {"sharpen", "Sharpen", "Blur & Sharpen"}, {"Edgecrisp", "Unsharpen Mask", "Blur & Sharpen"},
};

class PluginLoadTest : public ::testing::TestWithParam<Plugin> {};

TEST_P(PluginLoadTest, LoadsFindsItsPiplAndRendersTheHostBytes) {
  const Plugin& plugin = GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + plugin.deliverable + ".aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();

  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(module, "EffectMain"), nullptr) << "only main is exported";

  // The framework's lookup: the upper-case type name and the resource id.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  const PiplFields byId = ReadPiplResource(module, found);
  EXPECT_TRUE(byId.ok);
  EXPECT_EQ(byId.kind, "eFKT");
  EXPECT_EQ(byId.name, plugin.name);
  EXPECT_EQ(byId.category, plugin.category);
  EXPECT_EQ(byId.match, plugin.name);
  EXPECT_EQ(byId.entry, "main");

  // The host's scan: every resource of the type "PiPL", whatever its case.
  bool enumeratedOk = false;
  const EnumeratedPipls enumerated = EnumeratePipls(module, &enumeratedOk);
  EXPECT_TRUE(enumeratedOk);
  EXPECT_EQ(enumerated.count, 1);
  EXPECT_EQ(enumerated.fields.name, plugin.name);
  EXPECT_EQ(enumerated.fields.category, plugin.category);

  const std::vector<uint8_t> rendered = RenderCase(plugin.deliverable, entry);
  const std::vector<uint8_t> expected =
      ReadFixture(std::string(VISTREL_CLASSIC_DATA) + "/" + plugin.deliverable + ".argb");
  ASSERT_EQ(expected.size(), size_t(kCaseWidth * kCaseHeight * 4));
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Classic, PluginLoadTest, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<Plugin>& info) {
                           return std::string(info.param.deliverable);
                         });

}  // namespace
