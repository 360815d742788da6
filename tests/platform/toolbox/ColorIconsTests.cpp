// Colour icons: reading 'cicn' records with every count and offset checked, and plotting them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/ColorIconBuilder.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"
#include "tests/platform/toolbox/WhiteTestWorld.h"

namespace {

UInt32 IconPixel(CIconHandle icon, int h, int v) {
  // Pixels follow the CIcon header as four-byte B, G, R, x groups with no row padding: (1, 1) in a
  // 4-wide icon is (4 + 1) * 4 = 20 bytes in.
  const UInt8* p =
      reinterpret_cast<const UInt8*>(*icon) + sizeof(CIcon) + (size_t(v) * (**icon).width + h) * 4;
  return UInt32(p[2]) << 16 | UInt32(p[1]) << 8 | p[0];
}

// A 4 x 2 icon of 2-bit pixels: values 0..3, with entries for 0, 1 and 3 only.
CicnSpec TwoBitSpec() {
  CicnSpec s;
  s.depth = 2;
  // At two bits each the rows pack into one byte apiece, 0x1B and 0xE4.
  s.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  // The entries are out of order on purpose, so a lookup by value and one by position give
  // different colours. Each 16-bit component shows up as its high byte: 0x1111 becomes 0x11.
  s.colors = {{3, 0x1111, 0x2222, 0x3333}, {0, 0xFFFF, 0xFFFF, 0xFFFF}, {1, 0xFF00, 0, 0}};
  s.mask = {0xF0, 0x70};  // the bottom-left pixel is a hole
  return s;
}

TEST(ColorIcons, PixelsTakeTheEntryOfTheirValueAndTheMaskIsKept) {
  const std::vector<uint8_t> bytes = BuildCicn(TwoBitSpec());
  CIconHandle icon = nullptr;
  ASSERT_EQ(ParseColorIcon(bytes.data(), bytes.size(), &icon), noErr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ((**icon).width, 4);
  EXPECT_EQ((**icon).height, 2);
  EXPECT_EQ((**icon).hasMask, 1);
  EXPECT_EQ(IconPixel(icon, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(IconPixel(icon, 1, 0), 0xFF0000u);
  EXPECT_EQ(IconPixel(icon, 2, 0), 0x000000u);  // value 2 has no entry: black
  EXPECT_EQ(IconPixel(icon, 3, 0), 0x112233u);
  EXPECT_EQ(IconPixel(icon, 0, 1), 0x112233u);
  // The mask lies straight after the 4 * 2 * 4 = 32 bytes of pixels, one byte per row at this
  // width.
  const UInt8* mask = reinterpret_cast<const UInt8*>(*icon) + sizeof(CIcon) + 4 * 2 * 4;
  EXPECT_EQ(mask[0], 0xF0);
  EXPECT_EQ(mask[1], 0x70);
  DisposeCIcon(icon);

  // A device table is read by position, whatever its values say.
  CicnSpec device = TwoBitSpec();
  device.deviceTable = true;
  const std::vector<uint8_t> deviceBytes = BuildCicn(device);
  ASSERT_EQ(ParseColorIcon(deviceBytes.data(), deviceBytes.size(), &icon), noErr);
  // By position, value 0 takes the first entry, whose own value is 3; the same pixel was white
  // above.
  EXPECT_EQ(IconPixel(icon, 0, 0), 0x112233u);
  EXPECT_EQ(IconPixel(icon, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(IconPixel(icon, 2, 0), 0xFF0000u);
  DisposeCIcon(icon);
}

TEST(ColorIcons, EveryCutAndDamagedFieldIsRefused) {
  CicnLayout layout;
  const std::vector<uint8_t> good = BuildCicn(TwoBitSpec(), &layout);
  // Starts non-null so that the first refusal has to clear it.
  CIconHandle icon = reinterpret_cast<CIconHandle>(1);
  // The record is 120 bytes: 82 of header, 2 of mask, 2 of icon, 32 of colour table and 2 of
  // pixels. Lengths 0 to 119 therefore cut into each part in turn.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_EQ(ParseColorIcon(good.data(), cut, &icon), cResErr) << cut;
    EXPECT_EQ(icon, nullptr);
  }
  // Each case overwrites one big-endian 16-bit field at a byte offset. The count field holds the
  // entries less one: 4 means five entries, more than 2-bit pixels can name, while 3 means four,
  // which the depth allows but which would end at byte 126 of 120.
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"depth 3", 32, 3},
      {"depth 16", 32, 16},
      {"empty width", 12, 0},
      {"oversized height", 10, 2000},
      {"negative height", 10, 0xFFFF},
      {"pixel rows too short", 4, 0x8000},
      {"mask of another size", 62, 5},
      {"mask row bytes with flag bits", 54, 0x8001},
      {"icon rows past the end", 68, 0x3FFF},
      {"more entries than values", layout.table + 6, 4},
      {"negative entry count", layout.table + 6, 0xFFFE},
      {"entries past the end", layout.table + 6, 3},
      {"icon bitmap of negative height", 74, 0xFFFF},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so a refusal can be due to that one field alone.
    std::vector<uint8_t> bad = good;
    WriteBE16(&bad[c.at], c.value);
    EXPECT_EQ(ParseColorIcon(bad.data(), bad.size(), &icon), cResErr) << c.what;
  }
  // Unreadable data is a resource error, but having nowhere to put the icon is the caller's
  // parameter error.
  EXPECT_EQ(ParseColorIcon(nullptr, 100, &icon), cResErr);
  EXPECT_EQ(ParseColorIcon(good.data(), good.size(), nullptr), paramErr);
}

// Plots into a white 'BGRA' world and reads what landed there.
class ColorIconPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mWorld.Open(Rect{0, 0, 20, 20}), noErr);
    const std::vector<uint8_t> bytes = BuildCicn(TwoBitSpec());
    ASSERT_EQ(ParseColorIcon(bytes.data(), bytes.size(), &mIcon), noErr);
  }
  void TearDown() override { DisposeCIcon(mIcon); }
  UInt32 At(int h, int v) const { return mWorld.At(h, v); }
  WhiteTestWorld mWorld;
  CIconHandle mIcon = nullptr;
};

TEST_F(ColorIconPlot, AlignedIconsKeepTheirSizeAndHolesShowThePort) {
  // A colour the plot has no use for, set beforehand to show that the plot neither tints the icon
  // nor leaves the port changed.
  RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  const Rect r{2, 2, 12, 12};
  // Centred both ways: 2 + (10 - 4) / 2 = 5 across, 2 + (10 - 2) / 2 = 6 down. The transform is not
  // applied.
  ASSERT_EQ(PlotCIconHandle(&r, kAlignAbsoluteCenter, 1, mIcon), noErr);
  // With the icon's corner at (5, 6), this is column 1 of row 0, value 1.
  EXPECT_EQ(At(6, 6), 0xFF0000u);
  EXPECT_EQ(At(8, 6), 0x112233u);
  EXPECT_EQ(At(6, 7), 0x000000u);  // value 2 of row 1
  EXPECT_EQ(At(5, 7), 0xFFFFFFu);  // the hole: the port's white
  EXPECT_EQ(At(9, 6), 0xFFFFFFu);  // beyond the icon
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.blue, 0xFFFF);  // the port's colours come back

  // Worked out for the 10 x 10 rectangle from 2 to 12: bottom right puts the 4 x 2 icon at top 12
  // - 2 = 10 and left 12 - 4 = 8. A direction the alignment doesn't mention stays at the
  // rectangle's top or left.
  struct Case {
    SInt16 alignment;
    SInt16 top, left;
  } cases[] = {{kAlignTop | kAlignLeft, 2, 2},
               {kAlignBottom | kAlignRight, 10, 8},
               {kAlignVerticalCenter, 6, 2},
               {kAlignHorizontalCenter, 2, 5}};
  for (const Case& c : cases) {
    const Rect d = ColorIconDestination(r, c.alignment, **mIcon);
    EXPECT_EQ(d.top, c.top) << c.alignment;
    EXPECT_EQ(d.left, c.left) << c.alignment;
    EXPECT_EQ(d.bottom - d.top, 2);
    EXPECT_EQ(d.right - d.left, 4);
  }
}

TEST_F(ColorIconPlot, WithoutAlignmentTheIconFillsTheRectangle) {
  const Rect r{0, 0, 4, 8};  // twice the icon each way
  PlotCIcon(&r, mIcon);
  EXPECT_EQ(At(0, 0), 0xFFFFFFu);
  // Each icon pixel covers 2 x 2 here, so (2, 1) falls in column 1 of row 0.
  EXPECT_EQ(At(2, 1), 0xFF0000u);
  EXPECT_EQ(At(7, 1), 0x112233u);
  EXPECT_EQ(At(7, 3), 0xFFFFFFu);  // the hole, scaled
  EXPECT_EQ(PlotCIconHandle(&r, 0, 0, nullptr), paramErr);
}

TEST(ColorIcons, ResourcesReadByIdAndMissingOrBrokenOnesAreNull) {
  std::vector<uint8_t> broken = BuildCicn(TwoBitSpec());
  // The 90 bytes end inside the colour table's 8-byte header, which starts at 86.
  broken.resize(90);
  const std::vector<uint8_t> fork =
      BuildFork({{'cicn', 500, BuildCicn(TwoBitSpec()), ""}, {'cicn', 501, broken, ""}});
  const SInt16 file = OpenResFileFromMemory(fork.data(), fork.size());
  ASSERT_NE(file, kResFileNotOpened);
  CIconHandle icon = GetCIcon(500);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ((**icon).width, 4);
  DisposeCIcon(icon);
  EXPECT_EQ(GetCIcon(501), nullptr);
  EXPECT_EQ(GetCIcon(502), nullptr);
  CloseResFile(file);
}

}  // namespace
