// The classic filter DLLs as the program will meet them: loaded from bin/Plug-ins/, their entry
// found under the name main, their PiPL found both by FindResourceA with "PIPL" and by
// enumerating the type "PiPL", and a render through main giving the host build's bytes.
#include "ClassicCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

using namespace pftest;

namespace {

// The deliverable names the DLL, the fixture and the test case, so it must be unique and hold only
// letters, digits or underscores, as gtest demands of parameter names. The name is compared with
// both the name and the match name in the PiPL.
struct Plugin {
  const char* deliverable;
  const char* name;
  const char* category;
};

const Plugin kPlugins[] = {
    {"blur", "Blur", "Blur & Sharpen"},         {"emboss", "Emboss", "Stylize"},
    {"Extremal", "Min/Max", "Noise"},            {"Bandsoften", "Channel Blur", "Blur & Sharpen"},
    {"sharpen", "Sharpen", "Blur & Sharpen"},    {"Edgecrisp", "Unsharpen Mask", "Blur & Sharpen"},
};

// The properties the host reads, walked with every length checked against the resource.
struct PiplFields {
  // Set only when the walk ends exactly at the resource's size. Fields read before a failure stay
  // filled, so their presence doesn't prove the resource well formed.
  bool ok = false;
  std::string kind, name, category, match, entry;
};

// Built byte by byte, so p needs no alignment.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Writes the high byte first. The codes are stored little-endian, so the bytes M, I, B, 8 come out
// as "8BIM".
std::string Code(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// After a 10-byte header, whose count sits at offset 6, each property has 16 bytes of its own
// (vendor at 0, key at 4, data length at 12) and then its data.
PiplFields ReadPipl(const uint8_t* data, size_t size) {
  PiplFields f;
  if (size < 10) return f;
  const uint32_t count = Le32(data + 6);
  size_t offset = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (offset + 16 > size) return f;
    const std::string vendor = Code(Le32(data + offset)), key = Code(Le32(data + offset + 4));
    const uint32_t length = Le32(data + offset + 12);
    // The check above has shown offset + 16 <= size, so this subtraction can't wrap, whereas
    // adding a huge length to offset could where size_t has 32 bits.
    if (length > size - offset - 16) return f;
    const uint8_t* d = data + offset + 16;
    if (vendor == "8BIM") {
      // A counted string: d[0] is the number of characters after it. With length 8 and d[0] = 4
      // the text is d[1] to d[4]; a count that would run past the property gives an empty string.
      auto counted = [&] { return length >= 1 && d[0] < length ? std::string(reinterpret_cast<const char*>(d + 1), d[0]) : std::string(); };
      if (key == "kind" && length >= 4) f.kind = Code(Le32(d));
      if (key == "name") f.name = counted();
      if (key == "catg") f.category = counted();
      if (key == "eMNA") f.match = counted();
      if (key == "wx86") f.entry = std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), length));
    }
    // Data is padded to four bytes: a length of 5 advances the offset by 16 + 8 = 24.
    offset += 16 + ((length + 3) & ~size_t(3));
  }
  f.ok = offset == size;
  return f;
}

// The locked bytes belong to the module, and the returned fields are copies that stay valid after
// it is unloaded.
PiplFields ReadResource(HMODULE module, HRSRC found) {
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return ReadPipl(static_cast<const uint8_t*>(bytes), SizeofResource(module, found));
}

struct Enumerated {
  int count = 0;
  PiplFields fields;
};

// Returning TRUE keeps the enumeration going, so a second resource would show in the count. The
// name may be an integer id rather than text, and is passed on untouched.
BOOL CALLBACK OnPipl(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* e = reinterpret_cast<Enumerated*>(param);
  ++e->count;
  if (HRSRC found = FindResourceA(module, name, type)) e->fields = ReadResource(module, found);
  return TRUE;
}

class PluginLoadTest : public ::testing::TestWithParam<Plugin> {};

TEST_P(PluginLoadTest, LoadsFindsItsPiplAndRendersTheHostBytes) {
  const Plugin& plugin = GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + plugin.deliverable + ".aex";
  // The error mode belongs to the whole process, so it is put back right after the load, before an
  // assertion can leave the test.
  const UINT oldMode = SetErrorMode(0x8001);
  HMODULE module = LoadLibraryA(path.c_str());
  SetErrorMode(oldMode);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();

  auto entry = reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(module, "EffectMain"), nullptr) << "only main is exported";

  // The framework's lookup: the upper-case type name and the resource id.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  const PiplFields byId = ReadResource(module, found);
  EXPECT_TRUE(byId.ok);
  EXPECT_EQ(byId.kind, "eFKT");
  EXPECT_EQ(byId.name, plugin.name);
  EXPECT_EQ(byId.category, plugin.category);
  EXPECT_EQ(byId.match, plugin.name);
  EXPECT_EQ(byId.entry, "main");

  // The host's scan: every resource of the type "PiPL", whatever its case.
  Enumerated enumerated;
  EXPECT_TRUE(EnumResourceNamesA(module, "PiPL", OnPipl, reinterpret_cast<LONG_PTR>(&enumerated)));
  EXPECT_EQ(enumerated.count, 1);
  EXPECT_EQ(enumerated.fields.name, plugin.name);
  EXPECT_EQ(enumerated.fields.category, plugin.category);

  const std::vector<uint8_t> rendered = RenderCase(plugin.deliverable, entry);
  const std::vector<uint8_t> expected =
      ReadFixture(std::string(VISTREL_CLASSIC_DATA) + "/" + plugin.deliverable + ".argb");
  ASSERT_EQ(expected.size(), size_t(kCaseWidth * kCaseHeight * 4));
  EXPECT_EQ(rendered, expected);
  // Unloading comes after the render, since entry points into the module's code.
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Classic, PluginLoadTest, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<Plugin>& info) { return std::string(info.param.deliverable); });

}  // namespace
