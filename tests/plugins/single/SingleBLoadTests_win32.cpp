// The keyer, colour, shadow, dirt, corner-pin and text DLLs as the program meets them: loaded from
// bin/Plug-ins/, main found, the one PiPL naming the effect and its category, and the render case
// through main giving the bytes the host build wrote.
#include "tests/plugins/single/SingleCases.h"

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
  const char* match = nullptr;  // when it differs from the name
};

const Plugin kPlugins[] = {
    {"ORVFGREENKEY", "GreenScreen Key", "Keying"},
    {"ROVAZAREVUVEDU", "BlueScreen Key", "Keying"},
    {"DARODAVEVEVA", "ColorKey", "Keying"},
    {"VEDUROZOZAD", "LumiKey", "Keying"},
    {"VOZODIVOVIRAREREDAR", "Difference Matte", "Keying"},
    {"Huesubstitute", "Replace Color", "Color Correct"},
    {"Castshade", "Drop Shadow", "Stylize"},
    {"Specklelift", "Remove Dirt", "Noise"},
    {"Quadwarp", "Corner Pin", "Distort"},
    {"DUZORIRA", "Motion Text", "Text", "ORVN Path Text"},
    {"numbers", "Numbers", "Text"},
};

class SingleBLoadTest : public ::testing::TestWithParam<Plugin> {};

TEST_P(SingleBLoadTest, LoadsNamesItselfAndRendersTheHostBytes) {
  const Plugin& plugin = GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + plugin.deliverable + ".aex";
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);

  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  const PiplFields f = ReadPiplResource(module, found);
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.kind, "eFKT");
  EXPECT_EQ(f.name, plugin.name);
  EXPECT_EQ(f.category, plugin.category);
  EXPECT_EQ(f.match, plugin.match ? plugin.match : plugin.name);
  EXPECT_EQ(f.entry, "main");

  if (std::strcmp(plugin.deliverable, "Quadwarp") == 0) {
    // The scrubbers' two pictures travel in the DLL.
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1000), MAKEINTRESOURCEA(2)), nullptr);
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1001), MAKEINTRESOURCEA(2)), nullptr);
  }

  const std::vector<uint8_t> rendered = RenderCase(plugin.deliverable, entry);
  const std::vector<uint8_t> expected =
      ReadFixture(std::string(VISTREL_SINGLE_DATA) + "/" + plugin.deliverable + ".argb");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(SingleB, SingleBLoadTest, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<Plugin>& info) {
                           return std::string(info.param.deliverable);
                         });

}  // namespace
