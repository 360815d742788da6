/*
 * Checks the byte-level helpers behind dragging files: the fixed-size record that carries a path,
 * the copying of flavour data into a caller's buffer, and the reading of a DROPFILES block. The
 * first two take a size that holds the room on entry and the count on success. Buffers are filled
 * with a marker byte beforehand, so a write outside the promised range shows. Blocks for the
 * reader are built by DropBlock and then damaged by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/DragManager.h"

namespace {

TEST(FileFlavorRecord, HoldsThePathWithVolumeAndDirectoryZero) {
  std::vector<UInt8> buffer(300, 0xEE);
  Size size = 300;
  const char* path = "C:\\footage\\shot 2.mov";
  ASSERT_EQ(FillFileFlavorRecord(path, buffer.data(), &size), noErr);
  EXPECT_EQ(size, kFileFlavorRecordSize);
  FileFlavorFields f;
  ASSERT_TRUE(ReadFileFlavorRecord(buffer.data(), size, &f));
  EXPECT_EQ(f.vRefNum, 0);
  EXPECT_EQ(f.parID, 0);
  // The name is a Pascal string, a length byte (21 here) and then the characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.name + 1), f.name[0]), path);
  EXPECT_EQ(buffer[272], 0xEE);  // nothing past the record
}

TEST(FileFlavorRecord, RefusesSmallBuffersAndOverlongPathsWithoutWriting) {
  // A length byte counts to 255, which is why a 256-character path is refused even with room for
  // the whole record.
  struct Case {
    const char* what;
    size_t pathLength;
    Size size;
    OSErr expected;
  };
  const Case cases[] = {
      {"271 bytes", 10, 271, kDragParamErr},
      {"no room at all", 10, 0, kDragParamErr},
      {"256-character path", 256, 272, cantGetFlavorErr},
      {"255-character path fits", 255, 272, noErr},
  };
  for (const Case& c : cases) {
    std::string path(c.pathLength, 'a');
    // The buffer is the full 272 bytes whatever size claims, so a stray write is caught by the
    // comparison instead of running off the end.
    std::vector<UInt8> buffer(272, 0xEE);
    Size size = c.size;
    EXPECT_EQ(FillFileFlavorRecord(path.c_str(), buffer.data(), &size), c.expected) << c.what;
    if (c.expected != noErr) {
      // A refusal leaves the size alone too; it does not report the room needed.
      EXPECT_EQ(size, c.size) << c.what;
      EXPECT_EQ(std::vector<UInt8>(272, 0xEE), buffer) << c.what;
    }
  }
}

TEST(CopyFlavorBytes, GivesAtMostWhatWasAskedAndReportsTheCount) {
  const char data[] = "0123456789";
  struct Case {
    Size dataSize, asked, given;
  };
  const Case cases[] = {{10, 4, 4}, {10, 10, 10}, {10, 64, 10}, {0, 8, 0}};
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, '#', sizeof(out));
    Size size = c.asked;
    CopyFlavorBytes(data, c.dataSize, out, &size);
    EXPECT_EQ(size, c.given);
    EXPECT_EQ(std::memcmp(out, data, size_t(c.given)), 0);
    // The marker after the last byte given must survive, also when nothing is given.
    EXPECT_EQ(out[c.given], '#');
  }
}

// A DROPFILES block as the shell lays it out: names at offset 20, UTF-16 when wide.
std::vector<UInt8> DropBlock(const std::vector<std::u16string>& names, bool wide,
                             bool ended = true) {
  // The offset of the names is a little-endian 32-bit value at the start, and the wide flag sits
  // at byte 16 of the 20-byte header.
  std::vector<UInt8> b = {20, 0, 0, 0};
  b.resize(20, 0);
  b[16] = wide ? 1 : 0;
  auto put = [&](char16_t c) {
    b.push_back(UInt8(c));
    // Narrow blocks keep just the low byte, enough for the test's accented letter, 0xE9.
    if (wide) b.push_back(UInt8(c >> 8));
  };
  for (const std::u16string& n : names) {
    for (char16_t c : n) put(c);
    put(0);
  }
  // An extra zero after the last name's own ends the list; with no names it is the whole list.
  if (ended) put(0);
  return b;
}

std::vector<std::vector<UInt16>> Units(const std::vector<std::u16string>& names) {
  std::vector<std::vector<UInt16>> out;
  for (const std::u16string& n : names) out.emplace_back(n.begin(), n.end());
  return out;
}

TEST(DropFileList, ReadsNamesWithinTheBlockOnly) {
  const std::vector<std::u16string> two = {u"C:\\a.mov", u"D:\\\u00e9t\u00e9.cpj"};
  struct Case {
    const char* what;
    std::vector<UInt8> block;
    bool read, wide;
    std::vector<std::vector<UInt16>> names;
  };
  std::vector<UInt8> unended = DropBlock(two, false, false);
  // With its zero gone the last name runs into the end of the block, and the reader drops it but
  // keeps the one before.
  unended.pop_back();  // the last name's zero too
  std::vector<UInt8> offsetPast = DropBlock(two, false);
  // The block is 20 + 9 + 11 + 1 = 41 bytes, so the offset becomes 42.
  offsetPast[0] = UInt8(offsetPast.size() + 1);
  std::vector<UInt8> offsetInHeader = DropBlock(two, false);
  offsetInHeader[0] = 19;
  const Case cases[] = {
      {"bytes", DropBlock(two, false), true, false,
       Units({u"C:\\a.mov", u"D:\\\u00e9t\u00e9.cpj"})},
      {"UTF-16", DropBlock(two, true), true, true, Units(two)},
      {"no names", DropBlock({}, true), true, true, {}},
      {"list end missing", DropBlock(two, true, false), true, true, Units(two)},
      {"last name unended", unended, true, false, Units({u"C:\\a.mov"})},
      {"short header", std::vector<UInt8>(19, 0), false, false, {}},
      {"offset past the block", offsetPast, false, false, {}},
      {"offset inside the header", offsetInHeader, false, false, {}},
  };
  for (const Case& c : cases) {
    // Both outputs start out wrong, so the reader must set them even when it refuses the block, to
    // false and an empty list.
    bool wide = !c.wide;
    std::vector<std::vector<UInt16>> names = {{1}};
    EXPECT_EQ(ReadDropFileList(c.block.data(), c.block.size(), &wide, &names), c.read) << c.what;
    EXPECT_EQ(wide, c.wide) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
  }
}

}  // namespace
