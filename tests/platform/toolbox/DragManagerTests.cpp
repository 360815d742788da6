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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.name + 1), f.name[0]), path);
  EXPECT_EQ(buffer[272], 0xEE);  // nothing past the record
}

TEST(FileFlavorRecord, RefusesSmallBuffersAndOverlongPathsWithoutWriting) {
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
    std::vector<UInt8> buffer(272, 0xEE);
    Size size = c.size;
    EXPECT_EQ(FillFileFlavorRecord(path.c_str(), buffer.data(), &size), c.expected) << c.what;
    if (c.expected != noErr) {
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
    EXPECT_EQ(out[c.given], '#');
  }
}

}  // namespace
