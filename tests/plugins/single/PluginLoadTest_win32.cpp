// The single-file plug-in DLLs as the program will meet them: loaded from bin/Plug-ins/, their entry
// found under the name main, their one PiPL found by id and by enumerating the type, naming the
// effect and category of the deliverable table, and a render through main that gives the host
// build's bytes. Every deliverable whose render case is compiled in is checked.
#include "Deliverables.h"
#include "SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

using namespace pftest;

namespace {

// The properties the host reads, walked with every length checked against the resource.
struct PiplFields {
  bool ok = false;
  std::string kind, name, category, match, entry;
};

// Assembling the value byte by byte works at any alignment, and the casts keep the top byte's
// shift out of signed arithmetic.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The highest byte becomes the first character. Together with Le32 this reverses the stored order:
// the bytes M, I, B, 8 read as "8BIM".
std::string Code(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Expects a 10-byte header with the property count at offset 6, then for each property 16 bytes
// (vendor at 0, key at 4, data length at 12) followed by its padded data. A malformed length
// returns early with ok still false, keeping the fields read so far.
PiplFields ReadPipl(const uint8_t* data, size_t size) {
  PiplFields f;
  if (size < 10) return f;
  const uint32_t count = Le32(data + 6);
  size_t offset = 10;
  for (uint32_t i = 0; i < count; ++i) {
    // offset never passes size, because each advance is checked first, so this unsigned
    // subtraction can't wrap.
    if (size - offset < 16) return f;
    const std::string vendor = Code(Le32(data + offset)), key = Code(Le32(data + offset + 4));
    const uint32_t length = Le32(data + offset + 12);
    if (length > size - offset - 16) return f;
    const uint8_t* d = data + offset + 16;
    if (vendor == "8BIM") {
      auto counted = [&] {
        // The first byte counts the characters after it, so it must be below length: with length 5
        // a count of 4 fits, while 5 would run past the data and gives an empty string.
        return length >= 1 && d[0] < length ? std::string(reinterpret_cast<const char*>(d + 1), d[0]) : std::string();
      };
      if (key == "kind" && length >= 4) f.kind = Code(Le32(d));
      if (key == "name") f.name = counted();
      if (key == "catg") f.category = counted();
      if (key == "eMNA") f.match = counted();
      // The entry name is zero-terminated instead of counted; strnlen stops at length if the
      // terminator is absent.
      if (key == "wx86") f.entry = std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), length));
    }
    // Data is padded to a multiple of four: length 5 occupies 8 bytes, length 8 stays 8. The
    // padding can overrun the resource even where length itself fitted, hence the second check.
    const size_t padded = (size_t(length) + 3) & ~size_t(3);
    if (padded > size - offset - 16) return f;
    offset += 16 + padded;
  }
  // Bytes left over after the last property also count as a failure.
  f.ok = offset == size;
  return f;
}

PiplFields ReadResource(HMODULE module, HRSRC found) {
  // Resource memory belongs to the module and needs no release; ReadPipl copies what it keeps into
  // strings, so the result outlives FreeLibrary.
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return ReadPipl(static_cast<const uint8_t*>(bytes), SizeofResource(module, found));
}

struct Enumerated {
  int count = 0;
  PiplFields fields;
};

// The counter rises even if the lookup fails, and returning TRUE continues the enumeration, so a
// second resource would show up in count. fields keeps the last one found.
BOOL CALLBACK OnPipl(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* e = reinterpret_cast<Enumerated*>(param);
  ++e->count;
  if (HRSRC found = FindResourceA(module, name, type)) e->fields = ReadResource(module, found);
  return TRUE;
}

std::vector<const single::DeliverableInfo*> WithCases() {
  std::vector<const single::DeliverableInfo*> rows;
  // Iterating by reference matters, as the address of the table's own row is what gets stored.
  for (const single::DeliverableInfo& d : single::kDeliverables)
    if (FindSingleCase(d.deliverable)) rows.push_back(&d);
  return rows;
}

class SinglePluginLoad : public ::testing::TestWithParam<const single::DeliverableInfo*> {};

TEST_P(SinglePluginLoad, LoadsNamesItselfAndRendersTheHostBytes) {
  const single::DeliverableInfo& d = *GetParam();
  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/" + d.deliverable + ".aex";
  const UINT oldMode = SetErrorMode(0x8001);
  HMODULE module = LoadLibraryA(path.c_str());
  // The error mode is process-wide, so the old one is restored straight after the load.
  SetErrorMode(oldMode);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();

  auto entry = reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetProcAddress(module, "EffectMain"), nullptr) << "only main is exported";

  // Win32 ignores case in resource type names, so PIPL here and PiPL in the enumeration below
  // reach the same resource.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
  ASSERT_NE(found, nullptr);
  const PiplFields byId = ReadResource(module, found);
  EXPECT_TRUE(byId.ok);
  EXPECT_EQ(byId.kind, "eFKT");
  EXPECT_EQ(byId.name, d.name);
  EXPECT_EQ(byId.category, d.category);
  EXPECT_EQ(byId.match, d.matchName);
  EXPECT_EQ(byId.entry, "main");

  Enumerated enumerated;
  EXPECT_TRUE(EnumResourceNamesA(module, "PiPL", OnPipl, reinterpret_cast<LONG_PTR>(&enumerated)));
  EXPECT_EQ(enumerated.count, 1);
  EXPECT_EQ(enumerated.fields.name, d.name);
  EXPECT_EQ(enumerated.fields.category, d.category);

  // ABOUT through the DLL's main: the same text as on the host build.
  {
    TestHost host;
    EXPECT_EQ(host.Call(entry, PF_Cmd_ABOUT), PF_Err_NONE);
    EXPECT_STREQ(host.OutData().return_msg, FindSingleCase(d.deliverable)->about);
  }

  // entry points into the DLL, so the render has to finish before FreeLibrary.
  const std::vector<uint8_t> rendered = RenderCase(d.deliverable, entry);
  const std::vector<uint8_t> expected = ReadFixture(std::string(VISTREL_SINGLE_DATA) + "/" + d.deliverable + ".argb");
  // Without this check an empty fixture would match an empty render.
  ASSERT_FALSE(expected.empty()) << "no fixture for " << d.deliverable;
  EXPECT_EQ(rendered, expected);
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Single, SinglePluginLoad, ::testing::ValuesIn(WithCases()),
                         [](const ::testing::TestParamInfo<const single::DeliverableInfo*>& info) {
                           // The deliverable becomes part of the test name, so it must be unique
                           // and made of characters GoogleTest accepts there.
                           return std::string(info.param->deliverable);
                         });

}  // namespace
