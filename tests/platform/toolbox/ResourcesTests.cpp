/*
 * Exercises opening, searching, loading and closing resource files, both from memory and from
 * disk. Forks come from BuildFork, are opened through the fixture's helpers and are then read back
 * through handles, names, indexes or string lists. The open files form a chain with one current
 * file, and that chain, the last error and the registered swappers outlive a single call. So the
 * fixture closes what a test opened, and tests read ResError straight after the call they check.
 * The damage tests start from a fork that opens, change one place in it and compare the exact
 * error words.
 */
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// The general type for plain byte resources. The swapper is registered for kCounted alone, so it
// doesn't touch the bytes of kTest resources.
constexpr ResType kTest = 'TEST';
constexpr ResType kCounted = 'Cntd';

// Copies the characters without a terminator, so "first" becomes exactly 5 resource bytes.
std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Takes the length from the handle, not from a terminator, so zero bytes survive. A failed load
// reads "<null>", which keeps it apart from a resource of no bytes, which reads as "".
std::string Contents(Handle h) {
  return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("<null>");
}

// The first byte is the length and the text follows it unterminated, so a length of 0 gives an
// empty string.
std::string PString(const unsigned char* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The swapper receives only a handle, so the test reads its call count and sets its result through
// these globals. TearDown resets both.
int gSwapCalls = 0;
OSErr gSwapResult = noErr;
// Counts the call before anything else, so a failing run counts too. The size test keeps the
// four-byte swap inside the block, and the bytes are swapped even when the result is an error.
OSErr CountingSwapper(Handle h) {
  ++gSwapCalls;
  if (GetHandleSize(h) >= 4) Swap32At(*h);
  return gSwapResult;
}

// Owns the bookkeeping for open files. A file opened through Open or OpenFile must be closed
// through Close or left to TearDown, so that its number is closed once.
class ResourcesTest : public ::testing::Test {
 protected:
  // Runs after failed assertions too, so a test may stop early without leaving files in the chain
  // for the next one. The registration of the swapper is global and has to be removed here as
  // well.
  void TearDown() override {
    for (SInt16 refNum : opened_) CloseResFile(refNum);
    RegisterResourceSwapper(kCounted, nullptr);
    gSwapCalls = 0;
    gSwapResult = noErr;
  }

  // Callers often pass a temporary vector, which is gone before the first resource is read, so the
  // tests rely on the open file not needing the caller's bytes. A failed open isn't recorded,
  // which leaves TearDown nothing to close for it.
  SInt16 Open(const std::vector<uint8_t>& bytes) {
    SInt16 refNum = OpenResFileFromMemory(bytes.data(), bytes.size());
    if (refNum != kResFileNotOpened) opened_.push_back(refNum);
    return refNum;
  }

  // The name is resolved inside the test's own directory, so a file has to be written through dir_
  // first. Opening a file that is already open returns the same number and records it a second
  // time; the caller then has to drop one entry.
  SInt16 OpenFile(const std::string& name) {
    FSSpec spec = dir_.Spec(name);
    SInt16 refNum = FSpOpenResFile(&spec, fsRdPerm);
    if (refNum != kResFileNotOpened) opened_.push_back(refNum);
    return refNum;
  }

  // Erases the number as well, so TearDown doesn't close it again. The erase removes all equal
  // entries.
  void Close(SInt16 refNum) {
    CloseResFile(refNum);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), refNum), opened_.end());
  }

  // Covers a named, an unnamed and an empty resource, a negative ID and a second type. BuildFork
  // groups by type, so the map holds 'TEST' 128, -4, 129 and then 'STR#' 140, although 129 is
  // given last. The index tests and the offsets in the damage tests depend on this order and on
  // these exact lengths.
  static std::vector<uint8_t> SampleFork(ForkLayout* layout = nullptr) {
    return BuildFork({{kTest, 128, Bytes("first"), "First One"},
                      {kTest, -4, Bytes("negative id"), ""},
                      {'STR#', 140, StringList({"alpha", "", "gamma"}), "Errors"},
                      {kTest, 129, {}, ""}},
                     layout);
  }

  // Numbers of the files still to be closed, in order of opening.
  std::vector<SInt16> opened_;
  TempDir dir_;
};

TEST_F(ResourcesTest, LoadsResourcesAsResourceHandles) {
  SInt16 refNum = Open(SampleFork());
  ASSERT_NE(refNum, kResFileNotOpened) << ResError();
  EXPECT_GT(refNum, 0);
  EXPECT_EQ(CurResFile(), refNum);

  // A loaded resource stays attached to its file, so the second request returns the same handle
  // instead of a new copy. The chain search finds that same handle because this file is the
  // current one.
  Handle first = Get1Resource(kTest, 128);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Contents(first), "first");
  // Bit 0x20 of the handle state marks a resource handle; DetachResource clears it.
  EXPECT_EQ(HGetState(first) & 0x20, 0x20);
  EXPECT_EQ(Get1Resource(kTest, 128), first) << "asked twice, the same handle";
  EXPECT_EQ(GetResource(kTest, 128), first);
  EXPECT_EQ(GetResourceSizeOnDisk(first), 5);

  ResID id = 0;
  ResType type = 0;
  Str255 name;
  GetResInfo(first, &id, &type, name);
  EXPECT_EQ(id, 128);
  EXPECT_EQ(type, kTest);
  EXPECT_EQ(PString(name), "First One");

  Handle negative = GetResource(kTest, -4);
  EXPECT_EQ(Contents(negative), "negative id");
  // The output pointers are optional: a null type is skipped while the ID and name are still
  // filled in. An unnamed resource yields a name of length 0.
  GetResInfo(negative, &id, nullptr, name);
  EXPECT_EQ(id, -4);
  EXPECT_EQ(name[0], 0);

  // A resource of no bytes is a real handle of size 0. Null is kept for a failed load, so callers
  // must not treat the two alike.
  Handle empty = GetResource(kTest, 129);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 0);

  EXPECT_EQ(Get1Resource(kTest, 130), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(GetResource('NONE', 128), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourcesTest, ReleaseDetachAndDispose) {
  SInt16 refNum = Open(SampleFork());
  ASSERT_NE(refNum, kResFileNotOpened);

  Handle h = Get1Resource(kTest, 128);
  ReleaseResource(h);
  EXPECT_EQ(ResError(), noErr);
  // The old value of h is dead after the release, so the test asks again and compares contents,
  // not handles.
  Handle again = Get1Resource(kTest, 128);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Contents(again), "first");

  // From here the file no longer knows the handle, so GetResInfo and ReleaseResource report
  // resNotFound for it. The next request loads a separate copy, which the write of 'F' below
  // proves.
  DetachResource(again);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(HGetState(again) & 0x20, 0);
  GetResInfo(again, nullptr, nullptr, nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  Handle fresh = Get1Resource(kTest, 128);
  EXPECT_NE(fresh, again) << "a detached copy belongs to the caller";
  (*again)[0] = 'F';
  EXPECT_EQ(Contents(fresh), "first");
  // The refused release leaves the handle with its owner, who still has to dispose it.
  ReleaseResource(again);
  EXPECT_EQ(ResError(), resNotFound);
  DisposeHandle(again);

  // Disposing a loaded resource directly must not leave the file holding a dead handle.
  DisposeHandle(fresh);
  Handle reloaded = Get1Resource(kTest, 128);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(Contents(reloaded), "first");

  // A handle that never came from a resource file is refused in the same way, and its size on disk
  // is reported as -1.
  Handle plain = NewHandle(3);
  ReleaseResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(GetResourceSizeOnDisk(plain), -1);
  DisposeHandle(plain);
  ReleaseResource(nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourcesTest, NamesCountsAndIndexes) {
  ASSERT_NE(Open(SampleFork()), kResFileNotOpened);
  // The length byte is a literal of its own because a hex escape takes all hex digits that follow:
  // "\x09first" would read the f as part of the number. The same holds for the F of the next name.
  const unsigned char name[] =
      "\x09"
      "first one";
  Handle byName = GetNamedResource(kTest, name);
  EXPECT_EQ(Contents(byName), "first") << "names compare without case";
  const unsigned char other[] =
      "\x05"
      "First";
  // "First" is only the beginning of "First One", and a lookup needs the whole name.
  EXPECT_EQ(GetNamedResource(kTest, other), nullptr);
  EXPECT_EQ(ResError(), resNotFound);

  EXPECT_EQ(Count1Resources(kTest), 3);
  EXPECT_EQ(Count1Resources('STR#'), 1);
  EXPECT_EQ(Count1Resources('NONE'), 0);
  // Indexes start at 1 and follow the map, not the IDs, so -4 comes after 128. The third resource
  // is empty and is therefore compared by handle.
  EXPECT_EQ(Contents(Get1IndResource(kTest, 1)), "first");
  EXPECT_EQ(Contents(Get1IndResource(kTest, 2)), "negative id");
  EXPECT_EQ(Get1IndResource(kTest, 3), GetResource(kTest, 129));
  // With three resources, 4 is the first index past the end, and 0 and -1 lie before the start.
  for (SInt16 bad : {SInt16(0), SInt16(4), SInt16(-1)}) {
    EXPECT_EQ(Get1IndResource(kTest, bad), nullptr) << bad;
    EXPECT_EQ(ResError(), resNotFound);
  }
}

TEST_F(ResourcesTest, ChainSearchesCurrentThenOlder) {
  // Both files hold ID 2, so the contents show which file answered. IDs 1 and 3 exist in one file
  // each and show how far a search reaches.
  SInt16 older =
      Open(BuildFork({{kTest, 1, Bytes("older 1"), ""}, {kTest, 2, Bytes("older 2"), ""}}));
  SInt16 newer =
      Open(BuildFork({{kTest, 2, Bytes("newer 2"), ""}, {kTest, 3, Bytes("newer 3"), ""}}));
  ASSERT_NE(older, kResFileNotOpened);
  ASSERT_NE(newer, kResFileNotOpened);
  ASSERT_NE(older, newer);
  EXPECT_EQ(CurResFile(), newer);

  EXPECT_EQ(Contents(GetResource(kTest, 2)), "newer 2");
  EXPECT_EQ(Contents(GetResource(kTest, 1)), "older 1");
  // The calls with a 1 in their name look at the current file alone. The count below is therefore
  // 2, not the 4 resources of both files.
  EXPECT_EQ(Get1Resource(kTest, 1), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Count1Resources(kTest), 2);

  UseResFile(older);
  EXPECT_EQ(CurResFile(), older);
  EXPECT_EQ(Contents(GetResource(kTest, 2)), "older 2");
  EXPECT_EQ(GetResource(kTest, 3), nullptr) << "files opened later are not searched";

  // An unknown number reports an error and leaves the current file as it was.
  UseResFile(1234);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), older);

  UseResFile(newer);
  Handle fromNewer = GetResource(kTest, 3);
  ASSERT_NE(fromNewer, nullptr);
  // fromNewer is a dead handle after this line and must not be read.
  Close(newer);  // disposes what it loaded
  EXPECT_EQ(CurResFile(), older) << "closing the current file makes the older one current";
  EXPECT_EQ(Contents(GetResource(kTest, 2)), "older 2");
  // Calls CloseResFile directly because the number has already left opened_; a second close is an
  // error, not a crash.
  CloseResFile(newer);
  EXPECT_EQ(ResError(), resFNotFound);
  Close(older);
  EXPECT_EQ(CurResFile(), kResFileNotOpened);
  EXPECT_EQ(GetResource(kTest, 2), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourcesTest, StringListsArriveInHostOrder) {
  std::vector<uint8_t> truncated = StringList({"one", "two"});
  // The body is valid except for the count, so items 1 and 2 stay readable while 3 to 5 have no
  // bytes behind them.
  WriteBE16(truncated.data(), 5);  // claims five items, holds two
  std::vector<uint8_t> overlong = StringList({"ok", "cut"});
  // The last item still claims 3 bytes but only "cu" is left. The expected result is an empty
  // string, not the two bytes that remain.
  overlong.pop_back();  // the last item's length runs past the end
  ASSERT_NE(Open(BuildFork({{'STR#', 140, StringList({"alpha", "", "gamma"}), ""},
                            {'STR#', 141, truncated, ""},
                            {'STR#', 142, overlong, ""},
                            {'STR#', 143, {0x00}, ""}})),
            kResFileNotOpened);

  Handle list = GetResource('STR#', 140);
  ASSERT_NE(list, nullptr);
  // The count is copied out in host order, so a 3 here means the load converted it from the
  // big-endian form that StringList wrote.
  UInt16 count;
  std::memcpy(&count, *list, 2);
  EXPECT_EQ(count, 3);

  struct Case {
    SInt16 list, index;
    const char* text;
  };
  // Indexes start at 1, and whatever can't be read yields an empty string: an index out of range,
  // an item past the end, the one-byte list 143 that has no room for a count, and list 999, which
  // doesn't exist.
  const Case cases[] = {
      {140, 1, "alpha"}, {140, 2, ""},    {140, 3, "gamma"}, {140, 0, ""}, {140, 4, ""},
      {140, -1, ""},     {141, 2, "two"}, {141, 3, ""},      {141, 5, ""}, {142, 1, "ok"},
      {142, 2, ""},      {143, 1, ""},    {999, 1, ""},
  };
  for (const Case& c : cases) {
    Str255 text;
    // Fills the buffer so that an untouched one would read as 85 characters. An empty result then
    // proves that GetIndString wrote a length of 0.
    std::memset(text, 0x55, sizeof(text));
    GetIndString(text, c.list, c.index);
    EXPECT_EQ(PString(text), c.text) << c.list << "/" << c.index;
  }
}

TEST_F(ResourcesTest, RegisteredSwapperRunsOncePerLoad) {
  RegisterResourceSwapper(kCounted, CountingSwapper);
  ASSERT_NE(Open(BuildFork({{kCounted, 7, {0x01, 0x02, 0x03, 0x04}, ""}})), kResFileNotOpened);
  Handle h = GetResource(kCounted, 7);
  ASSERT_NE(h, nullptr);
  UInt32 value;
  std::memcpy(&value, *h, 4);
  EXPECT_EQ(value, 0x01020304u);
  // The second request finds the loaded handle, so the count stays at 1. Swapping again would turn
  // the bytes back.
  EXPECT_EQ(Get1Resource(kCounted, 7), h);
  EXPECT_EQ(gSwapCalls, 1);
  ReleaseResource(h);
  ASSERT_NE(GetResource(kCounted, 7), nullptr);
  EXPECT_EQ(gSwapCalls, 2);

  // The loaded copy has to go first, or the next request would return it without running the
  // swapper.
  ReleaseResource(GetResource(kCounted, 7));
  gSwapResult = paramErr;
  EXPECT_EQ(GetResource(kCounted, 7), nullptr);
  EXPECT_EQ(ResError(), paramErr) << "a failing filter fails the load";

  gSwapResult = noErr;
  // The failed load above ran the swapper a third time. With none registered the count stays at 3,
  // and the bytes arrive in the order they have in the fork.
  RegisterResourceSwapper(kCounted, nullptr);
  h = GetResource(kCounted, 7);
  EXPECT_EQ(gSwapCalls, 3);
  EXPECT_EQ(Contents(h), std::string("\x01\x02\x03\x04", 4));
}

TEST_F(ResourcesTest, AppendedForkIsFoundByItsTrailer) {
  std::vector<uint8_t> program = Bytes("MZ pretend program bytes");
  // Places the fork at offset 1000, where only the trailer at the end of the file can point to it.
  program.resize(1000, 0x90);
  std::vector<uint8_t> file = AppendFork(program, SampleFork());
  ASSERT_NE(Open(file), kResFileNotOpened) << ResError();
  EXPECT_EQ(Contents(GetResource(kTest, 128)), "first");

  dir_.Write("Vistrel.exe", file);
  SInt16 fromFile = OpenFile("Vistrel.exe");
  ASSERT_NE(fromFile, kResFileNotOpened) << ResError();
  EXPECT_EQ(CurResFile(), fromFile);
  Str255 text;
  GetIndString(text, 140, 3);
  EXPECT_EQ(PString(text), "gamma");
  // OpenFile has now recorded the same number twice, so the next line drops one entry and TearDown
  // closes the file once.
  EXPECT_EQ(OpenFile("Vistrel.exe"), fromFile) << "opening an open file again shares it";
  opened_.pop_back();

  dir_.Write("plain.rsrc", SampleFork());
  SInt16 plain = OpenFile("plain.rsrc");
  ASSERT_NE(plain, kResFileNotOpened) << ResError();
  // This fork starts at byte 0 and has no trailer. The search is limited to the current file
  // because the files opened earlier hold the same ID.
  EXPECT_EQ(Contents(Get1Resource(kTest, -4)), "negative id");
}

TEST_F(ResourcesTest, MissingFileIsResFNotFound) {
  EXPECT_EQ(OpenFile("nothing.rsrc"), kResFileNotOpened);
  EXPECT_EQ(ResError(), resFNotFound);
  // A spec that names nothing gives the same error as a name that isn't there.
  FSSpec empty = {};
  EXPECT_EQ(FSpOpenResFile(&empty, fsRdPerm), kResFileNotOpened);
  EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourcesTest, EmptyMapOpens) {
  // With no types the count field holds -1, the stored form being one less than the count. Such a
  // map is valid and must open.
  SInt16 refNum = Open(BuildFork({}));
  ASSERT_NE(refNum, kResFileNotOpened) << ResError();
  EXPECT_EQ(Count1Resources(kTest), 0);
  EXPECT_EQ(Get1Resource(kTest, 1), nullptr);
}

// Each case damages one field of a valid fork; every one must fail the open with mapReadErr, and
// its words name the check that caught it.
TEST_F(ResourcesTest, DamagedForksFailWithMapReadErr) {
  ForkLayout at;
  // The expected texts follow from these sizes: data starts at 256 and takes 9 + 15 + 4 + 19 = 47
  // bytes, length fields included, so the map starts at 303. The map has 28 fixed bytes, 2 for the
  // type count, 2 × 8 for types, 4 × 12 for references and 17 for names, 111 in all, and the fork
  // ends at 414.
  const std::vector<uint8_t> good = SampleFork(&at);
  const uint32_t mapLength = uint32_t(good.size()) - at.mapOffset;
  const uint32_t dataLength = at.mapOffset - at.dataOffset;
  using Damage =
      void (*)(std::vector<uint8_t>&, const ForkLayout&, uint32_t mapLength, uint32_t dataLength);
  // The damage is a plain function pointer, so its lambda can't capture anything and receives the
  // layout and both lengths as arguments.
  struct Case {
    const char* what;
    Damage damage;
    const char* why;  // ResErrorText: names the check that caught the damage
  };
  // Counts are stored less one, so a field of 200 is reported as 201 types. The wrap case needs a
  // sum wider than 32 bits: 4,294,967,280 + 111 would wrap to 95 and seem to fit into 414 bytes.
  // Data offset 44 fails although it is below 47, because the 4-byte length there would end at 48.
  const Case cases[] = {
      {"shorter than the header", [](auto& f, auto&, uint32_t, uint32_t) { f.resize(15); },
       "resource fork: 15 bytes, the header alone needs 16"},
      {"map cut short", [](auto& f, auto&, uint32_t, uint32_t) { f.resize(f.size() - 1); },
       "resource fork: map of 111 bytes at offset 303 runs past the fork's 413 bytes"},
      {"map offset past the end",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE32(&f[4], uint32_t(f.size())); },
       "resource fork: map of 111 bytes at offset 414 runs past the fork's 414 bytes"},
      {"map length past the end",
       [](auto& f, auto&, uint32_t m, uint32_t) { WriteBE32(&f[12], m + 1); },
       "resource fork: map of 112 bytes at offset 303 runs past the fork's 414 bytes"},
      {"map offset wraps",
       [](auto& f, auto&, uint32_t, uint32_t) { WriteBE32(&f[4], 0xFFFFFFF0u); },
       "resource fork: map of 111 bytes at offset 4,294,967,280 runs past the fork's 414 bytes"},
      {"data length past the map",
       [](auto& f, auto&, uint32_t, uint32_t d) { WriteBE32(&f[8], d + 1); },
       "resource fork: data area at 256 to 304 overlaps the map at 303 to 414"},
      {"data inside the header", [](auto& f, auto&, uint32_t, uint32_t) { WriteBE32(&f[0], 8); },
       "resource fork: data offset 8 inside the 16-byte header"},
      {"map inside the header", [](auto& f, auto&, uint32_t, uint32_t) { WriteBE32(&f[4], 0); },
       "resource fork: map offset 0 inside the 16-byte header"},
      {"map shorter than its fixed part",
       [](auto& f, auto&, uint32_t, uint32_t) { WriteBE32(&f[12], 27); },
       "resource fork: map of 27 bytes, at least 28 needed"},
      {"type list offset past the map",
       [](auto& f, auto& a, uint32_t m, uint32_t) {
         // Offset 110 is inside the map but leaves one byte, and the type count needs two.
         WriteBE16(&f[a.mapOffset + 24], uint16_t(m - 1));
       },
       "resource fork: type list offset 110 past the map's 111 bytes"},
      {"name list offset past the map",
       [](auto& f, auto& a, uint32_t m, uint32_t) {
         // An offset equal to the map's length is what BuildFork writes when there are no names,
         // so the damage has to go one further.
         WriteBE16(&f[a.mapOffset + 26], uint16_t(m + 1));
       },
       "resource fork: name list offset 112 past the map's 111 bytes"},
      {"type count does not fit",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.typeList], 200); },
       "resource fork: 201 types at map offset 28 run past the map's 111 bytes"},
      {"type count below -1",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.typeList], 0xFFFE); },
       "resource fork: type count field -2, -1 or above allowed"},
      {"reference count does not fit",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.typeEntries[0] + 4], 100); },
       "resource fork: 102 references need 1,224 bytes, the map has 111"},
      {"reference count below -1",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.typeEntries[0] + 4], 0x8000); },
       "resource fork: reference count field -32,768 of type 'TEST', -1 or above allowed"},
      {"reference list past the map",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.typeEntries[1] + 6], 0x7FF0); },
       "resource fork: reference list of 1 entries of type 'STR#' at map offset 32,780 runs past "
       "the map's 111 bytes"},
      {"name offset past the map",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE16(&f[a.refEntries[0] + 2], 0x7000); },
       "resource fork: name of 'TEST' 128 at map offset 28,766 past the map's 111 bytes"},
      {"name runs past the map", [](auto& f, auto& a, uint32_t, uint32_t) { f[a.nameList] = 0xFF; },
       "resource fork: name of 'TEST' 128 of 255 bytes at map offset 94 runs past the map's 111 "
       "bytes"},
      {"data offset past the data area",
       [](auto& f, auto& a, uint32_t, uint32_t d) { WriteBE24(&f[a.refEntries[0] + 5], d - 3); },
       "resource fork: data of 'TEST' 128 at offset 44 past the data area's 47 bytes"},
      {"data length past the data area",
       [](auto& f, auto& a, uint32_t, uint32_t d) { WriteBE32(&f[a.dataOffset], d); },
       "resource fork: 47 bytes of 'TEST' 128 at offset 0 run past the data area's 47 bytes"},
      {"data length negative as Size",
       [](auto& f, auto& a, uint32_t, uint32_t) { WriteBE32(&f[a.dataOffset], 0x80000000u); },
       "resource fork: 'TEST' 128 of 2,147,483,648 bytes, at most 2,147,483,647 allowed"},
      {"data and map overlap",
       [](auto& f, auto&, uint32_t, uint32_t d) { WriteBE32(&f[8], d + 20); },
       "resource fork: data area at 256 to 323 overlaps the map at 303 to 414"},
  };
  for (const Case& c : cases) {
    // Works on a fresh copy, so damage doesn't add up from case to case.
    std::vector<uint8_t> bad = good;
    c.damage(bad, at, mapLength, dataLength);
    EXPECT_EQ(Open(bad), kResFileNotOpened) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
    EXPECT_STREQ(ResErrorText(), c.why) << c.what;
  }
  ASSERT_NE(Open(good), kResFileNotOpened) << "the undamaged fork opens";

  // The same checks behind a file, and damage to the trailer.
  std::vector<uint8_t> appended = AppendFork(Bytes("program"), good);
  struct TrailerCase {
    const char* what;
    uint32_t offset, length;
    const char* why;
  };
  // The program takes 7 bytes and the fork 414, so 421 bytes stand before the 16-byte trailer.
  // Length 415 at offset 7 ends at 422, one too far. In the last case the range is acceptable, but
  // the header is read from the start of the program: "prog" becomes the data offset
  // 1,886,547,815.
  const TrailerCase trailers[] = {
      {"fork offset past the end", uint32_t(appended.size()), uint32_t(good.size()),
       "resource trailer: fork of 414 bytes at offset 437 runs past the 421 bytes before the "
       "trailer"},
      {"fork reaches into the trailer", 7, uint32_t(good.size()) + 1,
       "resource trailer: fork of 415 bytes at offset 7 runs past the 421 bytes before the "
       "trailer"},
      {"fork wraps", 0xFFFFFFFFu, 2,
       "resource trailer: fork of 2 bytes at offset 4,294,967,295 runs past the 421 bytes before "
       "the trailer"},
      {"fork misplaced", 0, uint32_t(good.size()),
       "resource fork: data area of 65,536 bytes at offset 1,886,547,815 runs past the fork's 414 "
       "bytes"},
  };
  for (const TrailerCase& c : trailers) {
    std::vector<uint8_t> bad = appended;
    // The trailer ends with the fork's offset and length, four bytes each.
    WriteBE32(&bad[bad.size() - 8], c.offset);
    WriteBE32(&bad[bad.size() - 4], c.length);
    EXPECT_EQ(Open(bad), kResFileNotOpened) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
    dir_.Write("bad.exe", bad);
    EXPECT_STREQ(ResErrorText(), c.why) << c.what;
    // The same bytes must fail from disk with the same words as from memory.
    EXPECT_EQ(OpenFile("bad.exe"), kResFileNotOpened) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
    EXPECT_STREQ(ResErrorText(), c.why) << c.what << " in a file";
  }
  EXPECT_EQ(Open({}), kResFileNotOpened);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_STREQ(ResErrorText(), "resource fork: 0 bytes, the header alone needs 16");
  dir_.Write("empty.rsrc", {});
  EXPECT_EQ(OpenFile("empty.rsrc"), kResFileNotOpened);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_STREQ(ResErrorText(), "resource fork: 0 bytes, the header alone needs 16");
  // A later error without words clears them.
  EXPECT_EQ(GetResource(kTest, 12345), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_STREQ(ResErrorText(), "");
}

// References of a well-formed fork never share an item. 10,000 of them pointed at one 2 MB item
// of a 2 MB file would hand out 20 GB of copies; the items' total is bounded by the data area, so
// such a file is refused, while one item shared by two small references still fits.
TEST_F(ResourcesTest, ReferencesSharingOneItemAreBoundedByTheDataArea) {
  // The first item holds 2,097,152 bytes and the 10,000 others are empty, each with just its
  // length field, so the data area is 2,137,156 bytes.
  std::vector<TestResource> resources = {{kTest, 0, std::vector<uint8_t>(2 << 20, 'x'), ""}};
  for (ResID id = 1; id <= 10000; ++id) resources.push_back({kTest, id, {}, ""});
  ForkLayout at;
  std::vector<uint8_t> fork = BuildFork(resources, &at);
  ASSERT_NE(Open(fork), kResFileNotOpened) << "the unshared fork opens";
  // Points the other references at the item at offset 0. Each reference is valid alone; only the
  // total over all 10,001 gives the fork away.
  for (size_t r = 1; r < at.refEntries.size(); ++r) WriteBE24(&fork[at.refEntries[r] + 5], 0);
  EXPECT_EQ(Open(fork), kResFileNotOpened);
  EXPECT_EQ(ResError(), mapReadErr);
  // Compares just the beginning of the text, so the numbers in it may vary.
  EXPECT_EQ(std::string(ResErrorText()).rfind("resource fork: items of ", 0), 0u) << ResErrorText();

  // The data area is 10 + 15 = 25 bytes. Two references to the first item need 20 with their
  // length fields, which still fits.
  std::vector<uint8_t> small =
      BuildFork({{kTest, 1, Bytes("shared"), ""}, {kTest, 2, Bytes("spare bytes"), ""}}, &at);
  WriteBE24(&small[at.refEntries[1] + 5], 0);
  ASSERT_NE(Open(small), kResFileNotOpened) << ResError();
  EXPECT_EQ(Contents(Get1Resource(kTest, 2)), "shared");
}

TEST_F(ResourcesTest, LoadFailsCleanlyWhenMemoryRunsOut) {
  std::vector<uint8_t> big(5000, 'x');
  ASSERT_NE(Open(BuildFork({{kTest, 1, big, ""}})), kResFileNotOpened);
  // Set after the open, so that only the load of the 5000 bytes meets the limit. It is global and
  // has to be lifted with -1 before the next load, which then succeeds and shows that the failure
  // left the resource loadable.
  SetMemoryFailureLimitForTesting(1000);
  EXPECT_EQ(GetResource(kTest, 1), nullptr);
  EXPECT_EQ(ResError(), memFullErr);
  SetMemoryFailureLimitForTesting(-1);
  EXPECT_EQ(GetHandleSize(GetResource(kTest, 1)), 5000);
}

}  // namespace
