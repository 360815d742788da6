/*
 * Runs the filters listed in kResourceSwappers over raw bytes and compares the results with bytes
 * worked out separately from tables of field offsets. FixedLayouts holds those tables, Reversed
 * applies them to a copy of the input, and RunFilter sends the same input through the real filter
 * in a handle. The counted lists have hand-written cases instead, because their extent depends on
 * their data. The last test loads through GetResource, which needs RegisterResourceSwappers to
 * have run first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/ResourceSwappers.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ResourceForkBuilder.h"

namespace {

struct Field {
  int offset;
  int bytes;
};

// An empty field list means the filter must change nothing. Fields of one record must not overlap,
// since Reversed would then reverse the shared bytes twice.
struct Layout {
  ResType type;
  std::vector<Field> fields;
};

std::vector<Field> Longs(std::initializer_list<int> offsets) {
  std::vector<Field> fields;
  for (int o : offsets) fields.push_back({o, 4});
  return fields;
}
std::vector<Field> Shorts(std::initializer_list<int> offsets) {
  std::vector<Field> fields;
  for (int o : offsets) fields.push_back({o, 2});
  return fields;
}
std::vector<Field> Join(std::vector<std::vector<Field>> parts) {
  std::vector<Field> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<Field> OPpfFields() {
  std::vector<Field> fields = Longs({0});
  // The three runs of 20 longs lie back to back and end at byte 247. Bytes 248 and 249 belong to
  // no field, and neither do later gaps such as 258 to 261, so the filter must leave them.
  for (int run : {8, 88, 168}) {
    for (int i = 0; i < 20; ++i) fields.push_back({run + 4 * i, 4});
  }
  auto tail = Longs({250, 254, 262, 268, 272, 276, 280, 288, 292, 296, 300, 306, 310, 318,
                     322, 326, 330, 334, 340, 344, 352, 356, 360, 364, 368, 372, 380, 396,
                     400, 404, 408, 412, 428, 432, 436, 440, 446, 452, 456, 464, 468, 478});
  fields.insert(fields.end(), tail.begin(), tail.end());
  return fields;
}

// The fixed-layout records, in registration order ('Mcmd' and 'RidL' are counted lists).
const std::vector<Layout>& FixedLayouts() {
  static const std::vector<Layout> layouts = {
      {'DSpf', {}},
      {'WRpf', Longs({0, 4, 8, 12, 16, 20, 24})},
      {'BTpf', Longs({0, 4, 8})},
      {'PTpf', Longs({0, 4, 8})},
      {'ETpf', Longs({0, 4, 8})},
      {'RSpf', Longs({0, 4})},
      {'GPpf', Join({Shorts({6, 8}), Longs({10}), Shorts({14, 16, 18, 20}), Longs({22})})},
      {'Brsh', Shorts({0, 2, 4, 6, 8, 10, 14, 16, 18, 20, 22, 32, 34})},
      {'OPpf', OPpfFields()},
      {'GTpf', Join({Shorts({0, 2, 4, 6, 8, 10}), Longs({12})})},
      {'TrPr', Longs({0})},
      {'HCpf', Longs({0})},
  };
  return layouts;
}

ResourceSwapper SwapperFor(ResType type) {
  for (const ResourceSwapperEntry& entry : kResourceSwappers) {
    if (entry.type == type) return entry.swapper;
  }
  return nullptr;
}

std::string TypeName(ResType t) { return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)}; }

// Neighbouring bytes differ by 7 modulo 256, so reversing 2 or 4 of them changes each one. With
// equal bytes a missed field would go unnoticed.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
  return bytes;
}

// Runs a filter over a handle of exactly these bytes, so that the sanitizer sees any overrun.
std::vector<uint8_t> RunFilter(ResourceSwapper swapper, const std::vector<uint8_t>& bytes,
                               int times = 1) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  for (int i = 0; i < times; ++i) EXPECT_EQ(swapper(h), noErr);
  std::vector<uint8_t> out(bytes.size());
  if (!out.empty()) std::memcpy(out.data(), *h, out.size());
  DisposeHandle(h);
  return out;
}

// The bytes with each listed field that fits reversed.
std::vector<uint8_t> Reversed(std::vector<uint8_t> bytes, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    // A field is reversed whole or not at all: in a 10-byte 'BTpf' record the longs at 0 and 4 are
    // reversed, while the one at 8 would end at 12 and stays as stored.
    if (size_t(f.offset + f.bytes) > bytes.size()) continue;
    std::reverse(bytes.begin() + f.offset, bytes.begin() + f.offset + f.bytes);
  }
  return bytes;
}

// One past the last byte of the furthest field: 36 for 'Brsh', 482 for 'OPpf', 0 for 'DSpf', which
// has no fields.
size_t RecordEnd(const Layout& layout) {
  size_t end = 0;
  for (const Field& f : layout.fields) end = std::max(end, size_t(f.offset + f.bytes));
  return end;
}

TEST(ResourceSwappers, RegisteredInTableOrder) {
  const ResType expected[] = {'Mcmd', 'RidL', 'DSpf', 'WRpf', 'BTpf', 'PTpf', 'ETpf',
                              'RSpf', 'GPpf', 'Brsh', 'OPpf', 'GTpf', 'TrPr', 'HCpf'};
  // A mismatch has to end the test here, since the loop indexes expected by the table's count.
  ASSERT_EQ(kResourceSwapperCount, sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < kResourceSwapperCount; ++i) {
    EXPECT_EQ(TypeName(kResourceSwappers[i].type), TypeName(expected[i])) << i;
    EXPECT_NE(kResourceSwappers[i].swapper, nullptr);
  }
}

TEST(ResourceSwappers, EachFilterReversesItsFieldsExactlyOnce) {
  for (const Layout& layout : FixedLayouts()) {
    SCOPED_TRACE(TypeName(layout.type));
    ResourceSwapper swapper = SwapperFor(layout.type);
    ASSERT_NE(swapper, nullptr);
    // Eight bytes beyond the last field must stay as they are.
    std::vector<uint8_t> record = Pattern(RecordEnd(layout) + 8);
    EXPECT_EQ(RunFilter(swapper, record), Reversed(record, layout.fields));
    // Reversing is its own inverse, so two passes over one handle must give the input back. A
    // field reversed twice within one pass would fail the check above instead.
    EXPECT_EQ(RunFilter(swapper, record, 2), record);
  }
}

TEST(ResourceSwappers, ShortRecordsReverseOnlyTheFieldsThatFit) {
  for (const Layout& layout : FixedLayouts()) {
    SCOPED_TRACE(TypeName(layout.type));
    ResourceSwapper swapper = SwapperFor(layout.type);
    size_t full = RecordEnd(layout);
    // Sizes below the full record include cuts in the middle of a field. For 'DSpf' the full size
    // is 0 and the loop does nothing.
    for (size_t size = 0; size < full; ++size) {
      std::vector<uint8_t> record = Pattern(size);
      ASSERT_EQ(RunFilter(swapper, record), Reversed(record, layout.fields)) << size << " bytes";
    }
  }
}

TEST(ResourceSwappers, BrushKeepsItsRunTimeSpace) {
  std::vector<uint8_t> record = Pattern(36);
  std::vector<uint8_t> out = RunFilter(SwapperFor('Brsh'), record);
  for (size_t i = 0; i < 36; ++i) {
    // These ten bytes lie in no 'Brsh' field. Equality marks a byte as untouched because Pattern
    // makes a reversed one differ.
    bool kept = i == 12 || i == 13 || (i >= 24 && i < 32);
    EXPECT_EQ(out[i] == record[i], kept) << "byte " << i;
  }
}

TEST(ResourceSwappers, FloatRecordReadsAsNative) {
  std::vector<uint8_t> record(4);
  WriteBEFloat(record.data(), 2.5f);
  std::vector<uint8_t> out = RunFilter(SwapperFor('TrPr'), record);
  float value;
  std::memcpy(&value, out.data(), 4);
  EXPECT_EQ(value, 2.5f);
}

struct CountedCase {
  const char* name;
  std::vector<uint8_t> record;  // as stored: big-endian
  std::vector<uint8_t> expected;
};

std::vector<uint8_t> B(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (int x : values) v.push_back(uint8_t(x));
  return v;
}

TEST(ResourceSwappers, CountedListsReverseTheCountThenTheEntries) {
  // The count takes 2 bytes and each entry 4. A count of 100 with 6 bytes after it covers one
  // whole entry, so the last two bytes stay. 0xFFFE is -2: the count is reversed and no entry is.
  // A single byte cannot hold a count and stays.
  const CountedCase cases[] = {
      {"two entries", B({0, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}),
       B({2, 0, 4, 3, 2, 1, 8, 7, 6, 5, 9, 9})},
      {"count 0", B({0, 0, 1, 2, 3, 4}), B({0, 0, 1, 2, 3, 4})},
      {"negative count", B({0xFF, 0xFE, 1, 2, 3, 4}), B({0xFE, 0xFF, 1, 2, 3, 4})},
      {"count past the record", B({0, 100, 1, 2, 3, 4, 5, 6}), B({100, 0, 4, 3, 2, 1, 5, 6})},
      {"count alone", B({0, 3}), B({3, 0})},
      {"one byte", B({7}), B({7})},
      {"empty", B({}), B({})},
  };
  for (ResType type : {ResType('Mcmd'), ResType('RidL')}) {
    for (const CountedCase& c : cases) {
      EXPECT_EQ(RunFilter(SwapperFor(type), c.record), c.expected)
          << TypeName(type) << ": " << c.name;
    }
  }
}

TEST(ResourceSwappers, CountedListOfItsExactSizeRoundTrips) {
  // After the first pass the count bytes are 3, 0, which the second pass takes as 768. The
  // record's end limits it to the three entries present, so they are restored. Four more bytes at
  // the end would be reversed as a further entry.
  std::vector<uint8_t> record = B({0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(RunFilter(SwapperFor('Mcmd'), record, 2), record);
  EXPECT_EQ(RunFilter(SwapperFor('RidL'), record, 2), record);
}

TEST(ResourceSwappers, NullHandleIsLeftAlone) {
  for (const ResourceSwapperEntry& entry : kResourceSwappers) {
    EXPECT_EQ(entry.swapper(nullptr), noErr);
  }
}

TEST(ResourceSwappers, TheResourceLayerCallsTheRegisteredFilters) {
  // Registration must come before the first GetResource, or the loaded bytes would still be
  // big-endian.
  RegisterResourceSwappers();
  ResourceForkBuilder fork;
  std::vector<uint8_t> trpr(4);
  WriteBEFloat(trpr.data(), -0.75f);
  fork.Add('TrPr', 128, trpr);
  fork.Add('RidL', 200, B({0, 2, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFE}));
  StOpenFork open(fork.Build());
  ASSERT_NE(open.RefNum(), kResFileNotOpened);

  Handle h = GetResource('TrPr', 128);
  ASSERT_NE(h, nullptr);
  float value;
  std::memcpy(&value, *h, 4);
  EXPECT_EQ(value, -0.75f);
  ReleaseResource(h);

  h = GetResource('RidL', 200);
  ASSERT_NE(h, nullptr);
  SInt16 count;
  SInt32 ids[2];
  std::memcpy(&count, *h, 2);
  // The ids follow the 2-byte count, where a 4-byte value may be misaligned, so they are copied
  // out instead of read through a pointer.
  std::memcpy(ids, *h + 2, 8);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], 5);
  EXPECT_EQ(ids[1], -2);
  ReleaseResource(h);
}

}  // namespace
