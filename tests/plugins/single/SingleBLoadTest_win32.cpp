// The keyer, colour, shadow, dirt and corner-pin DLLs as the program meets them: loaded from
// bin/Plug-ins/, main found, the one PiPL naming the effect and its category, and the render case
// through main giving the bytes the host build wrote.
#include "SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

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
    {"ORVFGREENKEY", "GreenScreen Key", "Keying"},   {"ROVAZAREVUVEDU", "BlueScreen Key", "Keying"},
    {"DARODAVEVEVA", "ColorKey", "Keying"},          {"VEDUROZOZAD", "LumiKey", "Keying"},
    {"VOZODIVOVIRAREREDAR", "Difference Matte", "Keying"}, {"Huesubstitute", "Replace Color", "Color Correct"},
    {"Castshade", "Drop Shadow", "Stylize"},         {"Specklelift", "Remove Dirt", "Noise"},
    {"Quadwarp", "Corner Pin", "Distort"},
};

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
std::string Code(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

struct PiplFields {
  bool ok = false;
  std::string kind, name, category, match, entry;
};

// Every property's length checked against the resource before it is read.
PiplFields ReadPipl(const uint8_t* data, size_t size) {
  PiplFields f;
  if (size < 10) return f;
  const uint32_t count = Le32(data + 6);
  size_t offset = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - offset < 16) return f;
    const std::string vendor = Code(Le32(data + offset)), key = Code(Le32(data + offset + 4));
    const uint32_t length = Le32(data + offset + 12);
    if (length > size - offset - 16) return f;
    const uint8_t* d = data + offset + 16;
    auto counted = [&] { return length >= 1 && d[0] < length ? std::string(reinterpret_cast<const char*>(d + 1), d[0]) : std::string(); };
    if (vendor == "8BIM") {
      if (key == "kind" && length >= 4) f.kind = Code(Le32(d));
      if (key == "name") f.name = counted();
      if (key == "catg") f.category = counted();
      if (key == "eMNA") f.match = counted();
      if (key == "wx86") f.entry = std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), length));
    }
    offset += 16 + ((size_t(length) + 3) & ~size_t(3));
    if (offset > size) return f;
  }
  f.ok = offset == size;
  return f;
}

class SingleBLoadTest : public ::testing::TestWithParam<Plugin> {};

TEST_P(SingleBLoadTest, LoadsNamesItselfAndRendersTheHostBytes) {
  const Plugin& plugin = GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + plugin.deliverable + ".aex";
  const UINT oldMode = SetErrorMode(0x8001);
  HMODULE module = LoadLibraryA(path.c_str());
  SetErrorMode(oldMode);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  auto entry = reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);

  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  ASSERT_NE(bytes, nullptr);
  const PiplFields f = ReadPipl(static_cast<const uint8_t*>(bytes), SizeofResource(module, found));
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.kind, "eFKT");
  EXPECT_EQ(f.name, plugin.name);
  EXPECT_EQ(f.category, plugin.category);
  EXPECT_EQ(f.match, plugin.name);
  EXPECT_EQ(f.entry, "main");

  if (std::strcmp(plugin.deliverable, "Quadwarp") == 0) {
    // The scrubbers' two pictures travel in the DLL.
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1000), MAKEINTRESOURCEA(2)), nullptr);
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1001), MAKEINTRESOURCEA(2)), nullptr);
  }

  const std::vector<uint8_t> rendered = RenderCase(plugin.deliverable, entry);
  const std::vector<uint8_t> expected = ReadFixture(std::string(VISTREL_SINGLE_DATA) + "/" + plugin.deliverable + ".argb");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(SingleB, SingleBLoadTest, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<Plugin>& info) { return std::string(info.param.deliverable); });

}  // namespace
