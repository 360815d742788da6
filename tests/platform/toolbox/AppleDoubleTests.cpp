// The AppleDouble reader: where the resource fork lies in good companions of both versions, the
// words for every damaged count and offset, and where a file's companion is looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/toolbox/AppleDouble.h"
#include "platform/toolbox/AppleDoubleFormat.h"
#include "platform/toolbox/Endian.h"
#include "tests/platform/toolbox/AppleDoubleWriter.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

using namespace appledouble;

// An entry other than the resource fork, which the reader has to step over to reach the fork.
constexpr uint32_t kFinderInfoID = 9;
const std::vector<uint8_t> kFinderInfo(32, 0);
// Sixteen bytes, so in Companion() the fork runs from 82 to 98, exactly the end of the file. The
// damage and truncation tests depend on no byte following it.
const std::vector<uint8_t> kFork = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x1E};

// A companion of Finder information and the fork: 26 + 2 * 12 bytes, the Finder information at
// 50, the fork at 82.
std::vector<uint8_t> Companion() {
  // The order matters: the Finder information is entry 1 and the fork entry 2, the numbers the
  // messages below quote.
  return BuildAppleDouble({{kFinderInfoID, kFinderInfo}, {kResourceForkID, kFork}});
}

TEST(AppleDouble, FindsTheForkOfGoodCompanions) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    UInt64 offset, length;
  };
  // With a single descriptor the fork starts at 26 + 12 = 38. A companion without a fork, or with
  // an empty one, is still noErr and gives offset 0 and length 0, not the position of the empty
  // entry.
  const Case cases[] = {
      {"Finder information, then the fork", Companion(), 82, kFork.size()},
      {"version 1", BuildAppleDouble({{kResourceForkID, kFork}}, kVersion1), 38, kFork.size()},
      {"only Finder information", BuildAppleDouble({{kFinderInfoID, kFinderInfo}}), 0, 0},
      {"an empty fork at the end of the file",
       BuildAppleDouble({{kFinderInfoID, kFinderInfo}, {kResourceForkID, {}}}), 0, 0},
      {"no entries", BuildAppleDouble({}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither 99 is an expected result, so the cases that expect 0 and 0 also prove that both
    // outputs are written on success.
    UInt64 offset = 99, length = 99;
    ErrorText why;
    ASSERT_EQ(FindAppleDoubleResourceFork(c.file.data(), c.file.size(), &offset, &length, &why),
              noErr)
        << why.c_str();
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(length, c.length);
    // The slice is compared only when there is a fork; it shows that the range found holds the
    // fork's own bytes, not just plausible numbers.
    if (length > 0) {
      EXPECT_EQ(std::vector<uint8_t>(c.file.begin() + long(offset),
                                     c.file.begin() + long(offset + length)),
                kFork);
    }
  }
}

TEST(AppleDouble, DamageSaysTheFieldAndItsValue) {
  // Each case damages one field of the good companion (descriptor n at 26 + 12 * n).
  auto damaged = [](auto change) {
    // Built anew for each case, so one case's damage never carries into the next.
    std::vector<uint8_t> file = Companion();
    change(file);
    return file;
  };
  const size_t fork = kHeaderSize + kEntrySize;  // the fork's descriptor
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string words;
  };
  // The expected numbers follow from the 98-byte companion. Past the 26-byte header 72 bytes are
  // left, too few for 10 * 12 = 120 of descriptors; a fork of 17 bytes at 82 would end at 99, one
  // past the end; and offset 40 lies below 50, where the two descriptors end.
  const Case cases[] = {
      {"shorter than the header", damaged([](std::vector<uint8_t>& f) { f.resize(25); }),
       "AppleDouble file: 25 bytes, the header alone needs 26"},
      {"AppleSingle's magic",
       damaged([](std::vector<uint8_t>& f) { WriteBE32(f.data() + kHeaderMagic, 0x00051600); }),
       "AppleDouble file: magic 0x00051600, 0x00051607 expected"},
      {"an unknown version",
       damaged([](std::vector<uint8_t>& f) { WriteBE32(f.data() + kHeaderVersion, 0x00030000); }),
       "AppleDouble file: version 0x00030000, 0x00010000 or 0x00020000 allowed"},
      {"more descriptors than the file holds",
       damaged([](std::vector<uint8_t>& f) { WriteBE16(f.data() + kHeaderEntryCount, 10); }),
       "AppleDouble file: 10 entries need 120 bytes of descriptors, the file has 72"},
      {"the most descriptors the count can say",
       damaged([](std::vector<uint8_t>& f) { WriteBE16(f.data() + kHeaderEntryCount, 0xFFFF); }),
       "AppleDouble file: 65,535 entries need 786,420 bytes of descriptors, the file has 72"},
      {"an entry of id 0",
       damaged([](std::vector<uint8_t>& f) { WriteBE32(f.data() + kHeaderSize + kEntryID, 0); }),
       "AppleDouble file: entry 1 has id 0, 1 or above allowed"},
      {"a fork longer than the file",
       damaged([&](std::vector<uint8_t>& f) { WriteBE32(f.data() + fork + kEntryLength, 17); }),
       "AppleDouble file: entry 2 (id 2) of 17 bytes at offset 82 runs past the file's 98 bytes"},
      {"offset and length that wrap in 32 bits", damaged([&](std::vector<uint8_t>& f) {
         // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass as inside the 98 bytes.
         // The sum has to be taken wider for this case to be refused.
         WriteBE32(f.data() + fork + kEntryOffset, 0xFFFFFFF0);
         WriteBE32(f.data() + fork + kEntryLength, 0x20);
       }),
       "AppleDouble file: entry 2 (id 2) of 32 bytes at offset 4,294,967,280 runs past the "
       "file's 98 bytes"},
      {"an entry in the descriptors",
       damaged([&](std::vector<uint8_t>& f) { WriteBE32(f.data() + fork + kEntryOffset, 40); }),
       "AppleDouble file: entry 2 (id 2) at offset 40 inside the 50 bytes of the header and "
       "descriptors"},
      {"two forks", damaged([&](std::vector<uint8_t>& f) {
         // Entry 1 takes the fork's id, so the untouched entry 2 is the one reported as the
         // second.
         WriteBE32(f.data() + kHeaderSize + kEntryID, kResourceForkID);
       }),
       "AppleDouble file: entry 2 is a second resource fork"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On damage the outputs must keep what the caller had in them, and 7 makes any write visible.
    UInt64 offset = 7, length = 7;
    ErrorText why;
    EXPECT_EQ(FindAppleDoubleResourceFork(c.file.data(), c.file.size(), &offset, &length, &why),
              mapReadErr);
    // The whole text is compared, so the wording, the entry numbers counted from 1 and the commas
    // in large numbers are all fixed here.
    EXPECT_EQ(std::string(why.c_str()), c.words);
    EXPECT_EQ(offset, 7u) << "set on damage";
    EXPECT_EQ(length, 7u) << "set on damage";
  }
}

// Every cut short of the good companion is damage, never a fork outside the bytes.
TEST(AppleDouble, EveryTruncationIsDamage) {
  const std::vector<uint8_t> whole = Companion();
  // Only the size passed shrinks, from 97 down to 0 in effect, while the buffer stays whole. A
  // reader that looked past the size would find good bytes, return noErr and fail here. Even at 97
  // the fork's end, 98, is outside.
  for (size_t size = 0; size < whole.size(); ++size) {
    UInt64 offset = 0, length = 0;
    ErrorText why;
    EXPECT_EQ(FindAppleDoubleResourceFork(whole.data(), size, &offset, &length, &why), mapReadErr)
        << size;
    EXPECT_FALSE(why.empty()) << size;
  }
}

TEST(AppleDouble, CompanionPlacesNearestFirst) {
  struct Case {
    std::string path;
    std::vector<std::string> places;
  };
  // The order is the companion beside the file, then __MACOSX in the file's own folder, then
  // __MACOSX in each parent up to the root, with the folders passed on the way repeated below it.
  // A path that ends in a separator names no file and gives no places.
  const Case cases[] = {
      {"C:\\sets\\mac\\brushes.bsh",
       {"C:\\sets\\mac\\._brushes.bsh", "C:\\sets\\mac\\__MACOSX\\._brushes.bsh",
        "C:\\sets\\__MACOSX\\mac\\._brushes.bsh", "C:\\__MACOSX\\sets\\mac\\._brushes.bsh"}},
      {"/home/u/b.bsh",
       {"/home/u/._b.bsh", "/home/u/__MACOSX/._b.bsh", "/home/__MACOSX/u/._b.bsh",
        "/__MACOSX/home/u/._b.bsh"}},
      {"Z:\\x/y\\b.bsh",  // separators mixed: the file's own joins the parts
       {"Z:\\x/y\\._b.bsh", "Z:\\x/y\\__MACOSX\\._b.bsh", "Z:\\x\\__MACOSX/y\\._b.bsh",
        "Z:\\__MACOSX\\x/y\\._b.bsh"}},
      {"C:\\folder\\", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Comparing whole vectors checks the order and the count as well as the names.
    EXPECT_EQ(AppleDoubleCompanionPaths(c.path), c.places);
  }
}

TEST(AppleDouble, FindsTheCompanionThatIsThere) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path("top/__MACOSX/inner"));
  // This takes the second place searched, __MACOSX beside the file, and stays there for the rest
  // of the test.
  std::filesystem::create_directories(dir.Path("top/inner/__MACOSX/._set.bsh"));  // a folder
  dir.Write("top/inner/set.bsh", {});
  const std::string set = dir.Path("top/inner/set.bsh");
  EXPECT_EQ(FindAppleDoubleCompanion(set), "") << "a folder of the name is no companion";
  // The third place, under the parent's __MACOSX. Finding it shows that the search goes on past
  // the folder instead of stopping at it.
  dir.Write("top/__MACOSX/inner/._set.bsh", Companion());
  // Compared as paths, not strings, so that on Windows a mix of slashes and backslashes does not
  // count as a difference.
  EXPECT_EQ(std::filesystem::path(FindAppleDoubleCompanion(set)),
            std::filesystem::path(dir.Path("top/__MACOSX/inner/._set.bsh")));
  // The farther companion still exists, so this result shows that the nearest one wins.
  dir.Write("top/inner/._set.bsh", Companion());
  EXPECT_EQ(std::filesystem::path(FindAppleDoubleCompanion(set)),
            std::filesystem::path(dir.Path("top/inner/._set.bsh")));
}

}  // namespace
