// The composition windows' states as the project keeps them: the golden blocks (two windows, and
// the records of older programs that name no composition), the merge of a closing window's state,
// and damage, each refused in words that name the field and the value.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/comp/CompViewState.h"

namespace {

Handle HandleWith(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::vector<uint8_t> HandleBytes(Handle h) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The code and the words of the LException a call throws; {0, ""} when it throws none.
struct ThrownError {
  SInt32 code = 0;
  std::string why;
};
template <class F>
ThrownError ErrorOf(F&& f) {
  try {
    f();
  } catch (const LException& e) {
    return ThrownError{e.GetErrorCode(), e.what()};
  }
  return ThrownError{};
}

std::vector<uint8_t> Golden(const std::string& name) {
  std::ifstream file(std::string(VISTREL_COMP_VIEW_STATES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(file), {}};
}

struct OwnedBlock {
  explicit OwnedBlock(Handle h) : handle(h) {}
  ~OwnedBlock() {
    if (handle != nullptr) DisposeHandle(handle);
  }
  Handle handle;
};

CompViewState StateOf(const ObjectID& composition, float zoom) {
  CompViewState state;
  state.layout.bounds = Rect{10, 20, 200, 300};
  state.layout.zoom = zoom;
  state.composition = composition;
  return state;
}

}  // namespace

// Two windows' records read back field by field and are written again byte for byte.
TEST(CompViewState, TheKeptBlockOfTwoWindowsReadsBackAndIsWrittenByteForByte) {
  const std::vector<uint8_t> golden = Golden("two-windows.block");
  OwnedBlock block(HandleWith(golden));
  const std::vector<CompViewState> states = ReadCompViewStates(block.handle);
  ASSERT_EQ(states.size(), 2u);
  const CompViewState& a = states[0];
  EXPECT_EQ(a.layout.bounds.bottom, 290);
  EXPECT_EQ(a.layout.scrollV, 5);
  EXPECT_EQ(a.layout.originH, -3);
  EXPECT_TRUE(a.layout.canvasShown);
  EXPECT_EQ(a.layout.zoom, 2.0f);
  EXPECT_EQ(a.layout.displayChannel, 2);
  EXPECT_EQ(a.layout.canvasColor.green, 2000);
  EXPECT_EQ(a.paintChannel, 3);
  EXPECT_FALSE(a.onionSkin);
  EXPECT_FALSE(a.hasLinkedLayer);
  EXPECT_EQ(a.composition, (ObjectID{0x11, 0x22}));
  const CompViewState& b = states[1];
  EXPECT_EQ(b.layout.zoom, 0.5f);
  EXPECT_EQ(b.paintChannel, 1);
  EXPECT_TRUE(b.onionSkin);
  EXPECT_EQ(b.composition, (ObjectID{0x33, 0x44}));

  OwnedBlock written(WriteCompViewStates(states));
  EXPECT_EQ(HandleBytes(written.handle), golden);
}

// Records of versions 1 and 2 name no composition: the first window to open takes them, whatever
// its composition; a record of its own wins over one that names none.
TEST(CompViewState, OlderRecordsNamingNoCompositionGoToTheFirstWindowOpened) {
  const struct {
    const char* file;
    float zoom;
    SInt32 paint;
    bool onion;
  } cases[] = {{"old-v1.block", 4.0f, 4, false}, {"old-v2.block", 0.25f, 5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    OwnedBlock block(HandleWith(Golden(c.file)));
    CompViewState found;
    ASSERT_TRUE(FindCompViewState(block.handle, ObjectID{7, 8}, found));
    EXPECT_EQ(found.layout.zoom, c.zoom);
    EXPECT_EQ(found.paintChannel, c.paint);
    EXPECT_EQ(found.onionSkin, c.onion);
    EXPECT_FALSE(found.composition.IsValid());

    // A window that closes replaces the unnamed record with its own.
    OwnedBlock merged(MergeCompViewState(block.handle, StateOf(ObjectID{7, 8}, 3.0f)));
    const std::vector<CompViewState> states = ReadCompViewStates(merged.handle);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].composition, (ObjectID{7, 8}));
    EXPECT_EQ(states[0].layout.zoom, 3.0f);
  }
  OwnedBlock two(HandleWith(Golden("two-windows.block")));
  CompViewState found;
  ASSERT_TRUE(FindCompViewState(two.handle, ObjectID{0x33, 0x44}, found));
  EXPECT_EQ(found.layout.zoom, 0.5f);
  EXPECT_FALSE(FindCompViewState(two.handle, ObjectID{1, 2}, found));
  EXPECT_FALSE(FindCompViewState(nullptr, ObjectID{1, 2}, found));
}

// A closing window's state takes the place of its composition's record and leaves the others.
TEST(CompViewState, AMergedStateReplacesItsCompositionsRecordAndKeepsTheOthers) {
  OwnedBlock two(HandleWith(Golden("two-windows.block")));
  OwnedBlock merged(MergeCompViewState(two.handle, StateOf(ObjectID{0x11, 0x22}, 8.0f)));
  std::vector<CompViewState> states = ReadCompViewStates(merged.handle);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].composition, (ObjectID{0x33, 0x44}));
  EXPECT_EQ(states[0].layout.zoom, 0.5f);
  EXPECT_EQ(states[1].composition, (ObjectID{0x11, 0x22}));
  EXPECT_EQ(states[1].layout.zoom, 8.0f);

  OwnedBlock added(MergeCompViewState(merged.handle, StateOf(ObjectID{5, 6}, 1.0f)));
  EXPECT_EQ(ReadCompViewStates(added.handle).size(), 3u);
  // Nothing kept before, or a damaged block: the one state alone.
  OwnedBlock fresh(MergeCompViewState(nullptr, StateOf(ObjectID{5, 6}, 1.0f)));
  EXPECT_EQ(ReadCompViewStates(fresh.handle).size(), 1u);
  OwnedBlock damaged(HandleWith({0, 0, 0, 99}));
  OwnedBlock replaced(MergeCompViewState(damaged.handle, StateOf(ObjectID{5, 6}, 1.0f)));
  EXPECT_EQ(ReadCompViewStates(replaced.handle).size(), 1u);
}

// Each field of a record is checked as it is read; the words name the field and the value, and
// the record stays as it was.
TEST(CompViewState, ADamagedRecordIsRefusedNamingTheFieldAndValue) {
  CompViewState good = StateOf(ObjectID{1, 2}, 1.0f);
  good.paintChannel = 3;
  LHandleStream written;
  StreamWriter writer(&written);
  good.WriteData(written, writer);
  const std::vector<uint8_t> bytes = HandleBytes(written.GetDataHandle());
  // The layout's 40 bytes, paint channel, onion skin, linked-layer flag, composition.
  ASSERT_EQ(bytes.size(), 40u + 4 + 4 + 1 + 8);
  struct Case {
    const char* why;
    size_t offset;
    std::vector<uint8_t> patch;
    UInt32 version;
  } cases[] = {
      {"clip view layout: zoom 0, 0.02 to 16 allowed", 21, {0, 0, 0, 0}, 3},
      {"composition view state: paint channel 7, 0 to 6 allowed", 40, {0, 0, 0, 7}, 3},
      {"composition view state: paint channel -1, 0 to 6 allowed", 40, {0xFF, 0xFF, 0xFF, 0xFF}, 3},
      {"composition view state: onion skin 2, 0 or 1 allowed", 44, {0, 0, 0, 2}, 3},
      {"composition view state: linked layer 5, 0 or 1 allowed", 48, {5}, 3},
      {"composition view state: version 4, 1 to 3 read", 0, {}, 4},
      {"composition view state: version 0, 1 to 3 read", 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> damaged = bytes;
    std::copy(c.patch.begin(), c.patch.end(), damaged.begin() + std::ptrdiff_t(c.offset));
    LHandleStream stream(HandleWith(damaged));
    StreamReader reader(&stream);
    CompViewState read;
    const ThrownError thrown = ErrorOf([&] { read.ReadData(stream, c.version, reader); });
    EXPECT_EQ(thrown.code, kGenericError);
    EXPECT_NE(thrown.why.find(c.why), std::string::npos) << thrown.why;
    EXPECT_EQ(read.paintChannel, 0);
    EXPECT_EQ(read.layout.zoom, 1.0f);
    EXPECT_FALSE(read.composition.IsValid());
  }
}

// Damage to the block around the records: every cut is refused, none read past the bytes.
TEST(CompViewState, ADamagedBlockIsRefusedInWords) {
  const std::vector<uint8_t> golden = Golden("two-windows.block");
  const struct {
    const char* why;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"composition view states: block of 2 bytes, at least 4 needed", {0, 0}},
      {"composition view states: table offset 3, 4 to 186 allowed",
       [&] {
         std::vector<uint8_t> b = golden;
         PutBE32(b, 0, 3);
         return b;
       }()},
      {"composition view states: table offset 900, 4 to 186 allowed",
       [&] {
         std::vector<uint8_t> b = golden;
         PutBE32(b, 0, 900);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    OwnedBlock block(HandleWith(c.bytes));
    const ThrownError thrown = ErrorOf([&] { ReadCompViewStates(block.handle); });
    EXPECT_EQ(thrown.code, kGenericError);
    EXPECT_NE(thrown.why.find(c.why), std::string::npos) << thrown.why;
  }
  // Every shorter block fails with the program's own error.
  for (size_t size = 0; size < golden.size(); ++size) {
    std::vector<uint8_t> cut(golden.begin(), golden.begin() + std::ptrdiff_t(size));
    OwnedBlock block(HandleWith(cut));
    EXPECT_NE(ErrorOf([&] { ReadCompViewStates(block.handle); }).code, 0) << size << " bytes";
  }
}
