#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/toolbox/IconFamilies.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/ColorIconBuilder.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"
#include "tests/platform/toolbox/WhiteTestWorld.h"

namespace {

TEST(IconSystemColorTable, CubeThenRampsThenBlack) {
  CTabHandle t = IconSystemColorTable();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ((**t).ctSize, 255);
  EXPECT_EQ(IconSystemColorTable(), t);  // built once
  const ColorSpec* c = (**t).ctTable;
  struct Case {
    int index;
    UInt16 r, g, b;
  };
  const Case cases[] = {
      {0, 65535, 65535, 65535},   {1, 65535, 65535, 52428}, {6, 65535, 52428, 65535},
      {36, 52428, 65535, 65535},  {214, 0, 0, 13107},       {215, 61166, 0, 0},
      {224, 4369, 0, 0},          {225, 0, 61166, 0},       {235, 0, 0, 61166},
      {245, 61166, 61166, 61166}, {254, 4369, 4369, 4369},  {255, 0, 0, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(c[k.index].rgb.red, k.r) << k.index;
    EXPECT_EQ(c[k.index].rgb.green, k.g) << k.index;
    EXPECT_EQ(c[k.index].rgb.blue, k.b) << k.index;
  }
}

TEST(OneBitIconExtent, RightmostPixelOfRowZeroAndLastRowInUse) {
  std::vector<UInt8> small(32, 0);
  small[0] = 0x3F;  // pixels 2 .. 9 of row 0
  small[1] = 0xC0;
  for (int v = 1; v < 12; ++v) small[size_t(v) * 2] = 0x80;
  Rect r = OneBitIconExtent(small.data(), 16);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 12);

  std::vector<UInt8> full(128, 0);
  for (int i = 0; i < 4; ++i) full[size_t(i)] = 0xFF;  // row 0 set ...
  full[124] = 1;                                       // ... and the last row not empty
  r = OneBitIconExtent(full.data(), 32);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);

  std::vector<UInt8> empty(128, 0);
  r = OneBitIconExtent(empty.data(), 32);
  EXPECT_EQ(r.right, 16);  // 16 for either size
  EXPECT_EQ(r.bottom, 16);
}

TEST(IconSquare, AlignmentBitsCentreEachDirection) {
  struct Case {
    Rect r;
    SInt16 alignment;
    bool small;
    SInt16 top, left;
  };
  const Case cases[] = {
      {{10, 20, 50, 60}, 0, false, 10, 20},
      {{10, 20, 50, 60}, 1, false, 14, 0},  // vertical only: 10 - (32 - 40) / 2
      {{10, 20, 50, 60}, 4, false, 0, 24},
      {{10, 20, 50, 60}, 5, true, 22, 32},  // centred both ways: 10 - (16 - 40) / 2
      {{0, 0, 13, 13}, 5, true, -1, -1},    // (16 - 13) / 2 truncates to 1
  };
  for (const Case& c : cases) {
    Rect s = IconSquare(c.r, c.alignment, c.small);
    int side = c.small ? 16 : 32;
    EXPECT_EQ(s.top, c.top) << c.alignment;
    EXPECT_EQ(s.left, c.left) << c.alignment;
    EXPECT_EQ(s.bottom - s.top, side);
  }
}

// Draws into a white 'BGRA' world and reads what landed there.
class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mWorld.Open(Rect{0, 0, 40, 40}), noErr); }
  UInt32 At(int h, int v) const { return mWorld.At(h, v); }
  WhiteTestWorld mWorld;
};

TEST_F(PlotTest, WholeMaskCopiesTheSquareAndHolesShowThePort) {
  std::vector<UInt8> color(256, 215);  // pure red (238)
  std::vector<UInt8> mask(32, 0xFF);
  Rect r{4, 4, 20, 20};
  PlotIconData(r, 0, 0, color.data(), mask.data(), true);
  EXPECT_EQ(At(4, 4), 0xEE0000u);
  EXPECT_EQ(At(19, 19), 0xEE0000u);
  EXPECT_EQ(At(20, 4), 0xFFFFFFu);

  std::vector<UInt8> green(256, 225);  // pure green (238)
  std::vector<UInt8> holes(32, 0xFF);
  holes[0] = 0x7F;  // the top-left pixel is a hole
  PlotIconData(r, 0, 0, green.data(), holes.data(), true);
  EXPECT_EQ(At(4, 4), 0xEE0000u);  // the red below shows through
  EXPECT_EQ(At(5, 4), 0x00EE00u);
}

TEST_F(PlotTest, GreyedIconIsHalfIconHalfGrey) {
  std::vector<UInt8> black(256, 255);
  Rect r{0, 0, 16, 16};
  PlotIconData(r, 0, 1, black.data(), nullptr, true);
  EXPECT_EQ(At(3, 3), 0x555555u);
  PlotIconData(r, 0, 0, nullptr, nullptr, true);  // no colour data: nothing
  EXPECT_EQ(At(3, 3), 0x555555u);
}

TEST_F(PlotTest, FamilyPicksSmallMembersForNarrowRectangles) {
  std::vector<UInt8> big(1024, 215), small(256, 225), big1(256, 0xFF), small1(64, 0xFF);
  Handle hBig = NewHandle(1024), hSmall = NewHandle(256), hBig1 = NewHandle(256),
         hSmall1 = NewHandle(64);
  std::memcpy(*hBig, big.data(), 1024);
  std::memcpy(*hSmall, small.data(), 256);
  std::memcpy(*hBig1, big1.data(), 256);
  std::memcpy(*hSmall1, small1.data(), 64);
  IconFamily family{hBig, hBig1, hSmall, hSmall1};
  PlotIconFamily(Rect{0, 0, 32, 32}, 0, 0, &family);
  EXPECT_EQ(At(31, 31), 0xEE0000u);  // large: 32 x 32 red
  PlotIconFamily(Rect{0, 0, 40, 16}, 0, 0, &family);
  EXPECT_EQ(At(15, 15), 0x00EE00u);  // small: 16 x 16 green
  EXPECT_EQ(At(16, 16), 0xEE0000u);
  EXPECT_EQ(PlotIconFamily(Rect{0, 0, 8, 8}, 0, 0, nullptr), noErr);
  DisposeHandle(hBig);
  DisposeHandle(hSmall);
  DisposeHandle(hBig1);
  DisposeHandle(hSmall1);
}

// Colour icons: a 2 x 2 icon of 8-bit pixels, red with a hole at the top left.
std::vector<uint8_t> RedCicn() {
  CicnSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.pixels = {7, 7, 7, 7};
  spec.colors = {{7, 0xEEEE, 0, 0}};
  spec.mask = {0x40, 0xC0};
  return BuildCicn(spec);
}

TEST_F(PlotTest, ColorIconsAreAlignedAndNeverTransformed) {
  const std::vector<uint8_t> bytes = RedCicn();
  CIconHandle icon = nullptr;
  ASSERT_EQ(ParseColorIcon(bytes.data(), bytes.size(), &icon), noErr);
  // Centred in 10 x 10 at (10, 10): the icon lands at (14, 14); greying is not applied.
  EXPECT_EQ(PlotColorIcon(Rect{10, 10, 20, 20}, kAlignAbsoluteCenter, 1, icon), noErr);
  EXPECT_EQ(At(15, 14), 0xEE0000u);
  EXPECT_EQ(At(14, 15), 0xEE0000u);
  EXPECT_EQ(At(14, 14), 0xFFFFFFu);  // the hole
  EXPECT_EQ(At(16, 14), 0xFFFFFFu);
  EXPECT_EQ(PlotColorIcon(Rect{0, 0, 4, 4}, 0, 0, nullptr), paramErr);
  DisposeCIcon(icon);
}

TEST_F(PlotTest, ColorIconsByIdFillTheirRectangleWhenTheyExist) {
  const std::vector<uint8_t> fork = BuildFork({{'cicn', 500, RedCicn(), ""}});
  const SInt16 file = OpenResFileFromMemory(fork.data(), fork.size());
  ASSERT_NE(file, kResFileNotOpened);
  DrawColorIcon(500, Rect{0, 0, 8, 8});  // scaled 4 times
  EXPECT_EQ(At(7, 7), 0xEE0000u);
  EXPECT_EQ(At(4, 0), 0xEE0000u);
  EXPECT_EQ(At(3, 3), 0xFFFFFFu);            // the hole, scaled
  DrawColorIcon(501, Rect{20, 20, 30, 30});  // no such icon: nothing
  EXPECT_EQ(At(25, 25), 0xFFFFFFu);
  CloseResFile(file);
}

}  // namespace
