// The resource-fork layout, its reader's checks and the appended form.
#include "tools/rescomp/FileIo.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace rescomp;

namespace {

using Bytes = std::vector<uint8_t>;

// Pins the fork format with kTinyFork, a small fork laid out by hand that the writer must
// reproduce and the reader must accept. The reader's checks are tried by patching single fields of
// a copy and comparing the complete error text. The later tests put the same fork behind a few
// program bytes with a trailer, first in memory and then in real files, where appending again must
// replace the earlier fork.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::string ReadError(const Bytes& fork) {
  try {
    ReadResourceFork(fork, "f.rsrc");
  } catch (const Error& error) {
    return error.what();
  }
  // Also the expected text for the one patched fork that is still valid.
  return "(no error)";
}

// Two types, given out of order; one resource named.
std::vector<Resource> TinyResources() {
  // The text gives 'abcd' first, but the fork must hold 'STR#' first, since 'S' is 0x53 and 'a'
  // 0x61.
  return ParseResourceText(
      "resource 'abcd' 5 { hex \"01 02\" }\n"
      "resource 'STR#' 128 \"Hi\" { \"a\" }\n",
      "tiny.rtext");
}

// Worked by hand: data at 256, 14 bytes; the map at 270: 28 bytes of header, the type list (2 + 2 *
// 8), two references (2 * 12) and the name list at 70 from the map, 73 bytes in all.
const Bytes kTinyHeader = {0, 0, 1, 0, 0, 0, 1, 14, 0, 0, 0, 14, 0, 0, 0, 73};
// A four-byte length precedes each resource's data: 4 + 4 and 4 + 2 make the 14 bytes. The type
// list counts are stored less one, and its reference offsets run from the list itself: 2 + 2 * 8 =
// 18, then 12 more is 30. A name offset of 0xFFFF means no name. The map ends at 270 + 73 = 343,
// the file's size.
const Bytes kTinyFork = Concat({
    kTinyHeader,
    Bytes(240, 0),
    {0, 0, 0, 4, 0, 1, 1, 'a'},  // 'STR#' 128 at data offset 0
    {0, 0, 0, 2, 1, 2},          // 'abcd' 5 at data offset 8
    kTinyHeader,
    {0, 0, 0, 0, 0, 0, 0, 0},  // next map, file reference, attributes
    {0, 28, 0, 70},            // type list and name list offsets
    {0, 1},                    // two types
    {'S', 'T', 'R', '#', 0, 0, 0, 18},
    {'a', 'b', 'c', 'd', 0, 0, 0, 30},
    {0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 5, 0xFF, 0xFF, 0, 0, 0, 8, 0, 0, 0, 0},
    {2, 'H', 'i'},
});

TEST(ResourceFork, TinyForkMatchesTheLayoutByteForByte) {
  EXPECT_EQ(WriteResourceFork(TinyResources()), kTinyFork);
}

TEST(ResourceFork, EmptyForkHasNoTypes) {
  // No types is stored as 0xFFFF, one less than zero. The map is then 28 + 2 = 30 bytes, and the
  // name list offset points at its end.
  const Bytes fork = WriteResourceFork({});
  const Bytes header = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
  EXPECT_EQ(fork, Concat({header, Bytes(240, 0), header, Bytes(8, 0), {0, 28, 0, 30, 0xFF, 0xFF}}));
  EXPECT_TRUE(ReadResourceFork(fork, "empty.rsrc").empty());
}

TEST(ResourceFork, OrderIsByTypeThenSignedIdWhateverTheInputOrder) {
  std::vector<Resource> resources = ParseResourceText(
      "resource 'b   ' 3 {}\nresource 'a   ' 2 {}\nresource 'b   ' -1 {}\nresource 'b   ' 1 {}\n"
      "resource '\\xFF   ' 0 {}\n",
      "t.rtext");
  std::vector<Resource> reversed(resources.rbegin(), resources.rend());
  const Bytes fork = WriteResourceFork(resources);
  EXPECT_EQ(WriteResourceFork(reversed), fork);
  std::vector<std::pair<uint32_t, int>> order;
  for (const Resource& resource : ReadResourceFork(fork, "f.rsrc"))
    order.emplace_back(resource.type, resource.id);
  // Id -1 comes before 1, so ids compare as signed, while type 0xFF202020 comes last, so types
  // compare as unsigned. A mix-up in either would reorder this list.
  const std::vector<std::pair<uint32_t, int>> expected = {{FourCC("a   "), 2},
                                                          {FourCC("b   "), -1},
                                                          {FourCC("b   "), 1},
                                                          {FourCC("b   "), 3},
                                                          {0xFF202020u, 0}};
  EXPECT_EQ(order, expected);
}

TEST(ResourceFork, WriterRefusesDuplicates) {
  std::vector<Resource> resources = TinyResources();
  // The copy has the same type and id, 'abcd' 5.
  resources.push_back(resources[0]);
  EXPECT_THROW(WriteResourceFork(resources), Error);
}

TEST(ResourceFork, ReaderChecksEveryOffset) {
  // Works on a fresh copy, so one case's damage does not reach the next.
  const auto patched = [](size_t at, std::initializer_list<int> bytes) {
    Bytes fork = kTinyFork;
    for (int byte : bytes) fork[at++] = uint8_t(byte);
    return fork;
  };
  // The references start at 28 + 18 = 46 in the map, 12 bytes each. In a reference the name offset
  // is at 2 and the data offset at 5, in three bytes.
  const size_t map = 270;
  const size_t references = map + 46;
  // The bad values mostly lie just past a limit. Data at 11 leaves 3 of the 14 bytes for a 4-byte
  // length, and a length of 11 at offset 0 needs 15. A stored count of 5 is read as 6 types, and a
  // name at 71 takes 'H', 72, as its length.
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(kTinyFork.begin(), kTinyFork.begin() + 10),
       "f.rsrc: too short for a resource file (10 bytes)"},
      {Bytes(kTinyFork.begin(), kTinyFork.end() - 1),
       "f.rsrc: resource map at 270, 73 bytes, is outside the file of 342 bytes"},
      {patched(8, {0, 0, 1, 0}),
       "f.rsrc: resource data at 256, 256 bytes, is outside the file of 343 bytes"},
      {patched(12, {0, 0, 0, 29}), "f.rsrc: resource map of 29 bytes is too short"},
      {patched(map + 24, {0, 72}), "f.rsrc: type list offset 72 is outside the resource map"},
      {patched(map + 26, {0, 74}), "f.rsrc: name list offset 74 is outside the resource map"},
      {patched(map + 28, {0, 5}), "f.rsrc: 6 types do not fit in the resource map"},
      {patched(map + 28 + 2 + 8 + 6, {0, 50}),
       "f.rsrc: the references of type 'abcd' do not fit in the resource map"},
      {patched(map + 28 + 2 + 4, {0, 1}), "f.rsrc: reference lists overlap in the resource map"},
      {patched(references + 2, {0, 1}),
       "f.rsrc: name of resource 'STR#' 128 is outside the resource map"},
      {patched(references + 5, {0, 0, 11}),
       "f.rsrc: data of resource 'STR#' 128 at 11 is outside the resource data"},
      {patched(256, {0, 0, 0, 11}),
       "f.rsrc: resource 'STR#' 128 of 11 bytes at 0 runs past the resource data"},
      {patched(references + 12 + 5, {0, 0, 0}),
       "f.rsrc: resource data of resource 'abcd' 5 overlaps another resource's"},
      {patched(references + 12, {0, 128}), "(no error)"},  // same id, other type: fine
  };
  for (const auto& [fork, message] : cases) EXPECT_EQ(ReadError(fork), message);

  Bytes duplicate = patched(references + 12, {0, 128});
  // Renames the second type as well, so both type entries now lead to an id 128 of 'STR#'. Sharing
  // the id alone was accepted above.
  std::copy_n("STR#", 4, duplicate.begin() + map + 28 + 2 + 8);
  EXPECT_EQ(ReadError(duplicate), "f.rsrc: duplicate resource 'STR#' 128");
}

TEST(ResourceFork, ReaderAcceptsTheCompactLayoutToo) {
  // Data straight after the header, as some writers put it.
  Bytes fork = kTinyFork;
  // Drops the 240 bytes of padding between the header and the data.
  fork.erase(fork.begin() + 16, fork.begin() + 256);
  // The header stands twice, at 0 and at the start of the map, now at 16 + 14 = 30, and both
  // copies are changed to agree. Offsets inside the data and the map are relative and stay as they
  // were.
  for (size_t at : {size_t(0), size_t(30)}) {
    fork[at + 2] = 0, fork[at + 3] = 16;  // data offset
    fork[at + 6] = 0, fork[at + 7] = 30;  // map offset
  }
  const std::vector<Resource> resources = ReadResourceFork(fork, "f.rsrc");
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(resources[1].data, Bytes({1, 2}));
  EXPECT_EQ(resources[0].name, "Hi");
}

// Sixteen bytes: an eight-byte marker, then the fork's offset in the file and its length, high
// byte first.
Bytes Trailer(uint32_t offset, uint32_t length) {
  Bytes trailer = {'V', 'I', 'S', 'T', 'R', 'S', 'R', 'C'};
  for (uint32_t value : {offset, length}) {
    for (int shift = 24; shift >= 0; shift -= 8) trailer.push_back(uint8_t(value >> shift));
  }
  return trailer;
}

TEST(AppendedFork, AppendAddsForkAndTrailer) {
  const Bytes program = {'M', 'Z', 1, 2, 3};
  const Bytes appended = AppendFork(program, "p.exe", kTinyFork);
  EXPECT_EQ(appended, Concat({program, kTinyFork, Trailer(5, uint32_t(kTinyFork.size()))}));
  // The trailer leads back to the fork alone. A file without one, as on the next line, is taken
  // whole as a fork.
  EXPECT_EQ(ForkOfFile(appended, "p.exe"), kTinyFork);
  EXPECT_EQ(ForkOfFile(kTinyFork, "plain.rsrc"), kTinyFork);
}

TEST(AppendedFork, AppendReplacesTheForkAppendedBefore) {
  const Bytes program = {'M', 'Z', 0, 0};
  const Bytes empty = WriteResourceFork({});
  const Bytes once = AppendFork(program, "p.exe", kTinyFork);
  const Bytes twice = AppendFork(once, "p.exe", empty);
  // The earlier fork and its trailer are cut off first, so repeated appending does not make the
  // file grow.
  EXPECT_EQ(twice, AppendFork(program, "p.exe", empty));
  EXPECT_EQ(AppendFork(twice, "p.exe", kTinyFork), once);
}

TEST(AppendedFork, DamagedTrailerIsAnError) {
  const Bytes program = {'M', 'Z', 0, 0};
  // The program is 4 bytes long but the trailer says 5: 5 + 343 = 348, while the trailer stands at
  // 347.
  const Bytes damaged = Concat({program, kTinyFork, Trailer(5, uint32_t(kTinyFork.size()))});
  try {
    AppendFork(damaged, "p.exe", kTinyFork);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(
        error.what(),
        "p.exe: the resource trailer gives a fork at 5 of 343 bytes, but the trailer is at 347");
  }
  // In 32 bits this offset and length would wrap round to 0x10; the pair must still be refused.
  EXPECT_THROW(ForkOfFile(Concat({program, Trailer(0xFFFFFFF0u, 0x20)}), "p.exe"), Error);
}

TEST(AppendedFork, FileIsReplacedWholeAndKeepsItsPermissions) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / "rescomp_append";
  // Leftovers of an earlier run would upset the count of files at the end.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string program = (folder / "p.exe").string();
  const std::string fork = (folder / "r.rsrc").string();
  ReplaceFile(program, {'M', 'Z', 9});
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ReplaceFile(fork, kTinyFork);

  AppendForkToFile(program, fork);
  // The second append must give the same file as a single one.
  AppendForkToFile(program, fork);
  EXPECT_EQ(ReadWholeFile(program), AppendFork({'M', 'Z', 9}, "p.exe", kTinyFork));
  EXPECT_EQ(fs::status(program).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  // A fork the program could not read is refused and the program is left as it was.
  ReplaceFile(fork, {1, 2, 3});
  EXPECT_THROW(AppendForkToFile(program, fork), Error);
  EXPECT_EQ(ReadWholeFile(program), AppendFork({'M', 'Z', 9}, "p.exe", kTinyFork));
  // The program and the fork alone: a temporary file left behind by a replacement or by the
  // refused append would make it three.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  fs::remove_all(folder);
}

}  // namespace
