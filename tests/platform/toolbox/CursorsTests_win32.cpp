// The Windows cursors SetCursorID makes: the picture and mask turned into Windows' and and xor
// planes with the hot spot, made once per id, and the system's arrow and watch for the rest.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"

namespace {

// Row r: the picture the row number with the left pixel set, the mask the left half; hot spot
// (v 5, h 9).
std::vector<uint8_t> PatternCursor() {
  std::vector<uint8_t> bytes;
  auto put32 = [&](uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(w >> shift));
  };
  for (uint32_t row = 0; row < 32; ++row) put32(0x80000000u | row);
  for (uint32_t row = 0; row < 32; ++row) put32(0xFFFF0000u);
  bytes.insert(bytes.end(), {0, 5, 0, 9});
  return bytes;
}

TEST(WindowsCursors, AResourceBecomesItsPlanesOnceAndTheRestAreTheSystems) {
  FlushCursorCache();
  SetCursorBackend(nullptr);
  const std::vector<uint8_t> fork = BuildFork({{'CURS', 300, PatternCursor(), ""}});
  const SInt16 file = OpenResFileFromMemory(fork.data(), fork.size());
  ASSERT_NE(file, kResFileNotOpened);

  SetCursorID(300);
  const HCURSOR made = GetCursor();
  ICONINFO icon{};
  ASSERT_TRUE(GetIconInfo(made, &icon));
  EXPECT_FALSE(icon.fIcon);
  EXPECT_EQ(icon.xHotspot, 9u);
  EXPECT_EQ(icon.yHotspot, 5u);
  EXPECT_EQ(icon.hbmColor, nullptr);  // one bit: the and plane over the xor plane
  BITMAP bitmap{};
  ASSERT_NE(GetObjectA(icon.hbmMask, sizeof bitmap, &bitmap), 0);
  ASSERT_EQ(bitmap.bmWidth, 32);
  ASSERT_EQ(bitmap.bmHeight, 64);
  std::vector<uint8_t> bits(size_t(bitmap.bmWidthBytes) * 64);
  GetBitmapBits(icon.hbmMask, LONG(bits.size()), bits.data());
  auto word = [&](int row) {
    const uint8_t* p = &bits[size_t(row) * bitmap.bmWidthBytes];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  for (uint32_t row = 0; row < 32; ++row) {
    EXPECT_EQ(word(int(row)), 0x0000FFFFu) << "and plane row " << row;  // clear where unmasked
    // Masked: black where the picture is set, white where not; unmasked: inverted where set.
    EXPECT_EQ(word(int(row) + 32), (0x80000000u | row) ^ 0xFFFF0000u) << "xor plane row " << row;
  }
  DeleteObject(icon.hbmMask);

  SetCursorID(0);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  SetCursorID(300);
  EXPECT_EQ(GetCursor(), made);  // kept, not made again
  SetCursorID(kWatchCursorID);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  SetCursorID(301);  // no such resource
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

  CloseResFile(file);
  FlushCursorCache();
}

}  // namespace
