// The marching ants: which outline pixels are ink as the patterns turn, the edges of a mask with a
// hole, the zoomed and offset placement, and the pace in ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "tests/ui/UITestSupport.h"
#include "ui/buttons/MarchingAnts.h"

using namespace uitest;

namespace {

constexpr RGBColor kGrey{0x8080, 0x8080, 0x8080};

class MarchingAnts : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    sMaskOutlinePattern = kMaskOutlineStart;
    sRegionOutlinePattern = kRegionOutlineStart;
    clock.ticks = 1000;
  }
  void TearDown() override {
    sMaskOutlinePattern = kMaskOutlineStart;
    sRegionOutlinePattern = kRegionOutlineStart;
    ControlsFixture::TearDown();
  }

  // A mask of the given rows ('#' inside at 0, '.' outside at 255, '+' 128 and '-' 129).
  static GrPortPtr Mask(const std::vector<std::string>& rows) {
    GrPortPtr mask;
    const Rect r{0, 0, SInt16(rows.size()), SInt16(rows[0].size())};
    GraphicPort::NewOffscreen(mask, r, kPixelFormatGrey, 0, 0);
    StLockPxls lock(mask, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) {
        const char c = rows[y][x];
        base[ptrdiff_t(y) * mask->GetRowBytes() + ptrdiff_t(x)] = c == '#'   ? 0
                                                                  : c == '+' ? 128
                                                                  : c == '-' ? 129
                                                                             : 255;
      }
    return mask;
  }

  static GrPortPtr Target(SInt16 width, SInt16 height) {
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, height, width}, kPixelFormatBGRA, 0, 0);
    FillGrPort(port, kGrey);
    return port;
  }

  // The target's pixels: '#' black ink, '.' white paper, ' ' untouched grey.
  static std::vector<std::string> Picture(const GrPortPtr& port) {
    std::vector<std::string> rows;
    StLockPxls lock(port, kLockRead, kLockWait);
    const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < port->GetHeight(); ++y) {
      std::string row;
      for (SInt32 x = 0; x < port->GetWidth(); ++x) {
        const UInt8 b = base[ptrdiff_t(y) * port->GetRowBytes() + ptrdiff_t(x) * 4];
        row += b == 0 ? '#' : b == 255 ? '.' : b == 0x80 ? ' ' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  void Draw(const GrPortPtr& target, const GrPortPtr& mask, UInt32& next, SInt32 originH,
            SInt32 originV, float zoom, SInt32 offsetH = 0, SInt32 offsetV = 0) {
    StPortChange focus(target, kLockWrite);
    DrawMaskOutline(mask, next, originH, originV, zoom, offsetH, offsetV);
  }

  ManualClock clock;
};

const std::vector<std::string> kSquare = {
    "........",  //
    "........",  //
    "..####..",  //
    "..####..",  //
    "..####..",  //
    "..####..",  //
    "........",  //
    "........",
};

// Each tick in the table is one more step of the march: the stripes slide one row down. The left
// and top edges lie on the selection's first pixels, the right and bottom ones on the first pixels
// past it, so the corner beyond both is not drawn.
TEST_F(MarchingAnts, RectangleOutlineInkMovesOneRowPerStep) {
  struct {
    UInt32 tick;
    std::vector<std::string> expected;
  } const cases[] = {
      {1000,
       {"        ", "        ", "  #...# ", "  .   # ", "  .   # ", "  .   # ", "  ####  ",
        "        "}},
      {1003,
       {"        ", "        ", "  ##... ", "  #   # ", "  .   # ", "  .   # ", "  .###  ",
        "        "}},
  };
  const GrPortPtr mask = Mask(kSquare);
  UInt32 next = 0;
  for (const auto& c : cases) {
    clock.ticks = c.tick;
    const GrPortPtr target = Target(8, 8);
    Draw(target, mask, next, 0, 0, 1.0f);
    EXPECT_EQ(Picture(target), c.expected) << "tick " << c.tick;
    EXPECT_EQ(next, c.tick + kMarchTicks);
  }
}

TEST_F(MarchingAnts, NothingBeforeTheNextTickAndThePatternKeepsItsPhase) {
  const GrPortPtr mask = Mask(kSquare);
  UInt32 next = 0;
  Draw(Target(8, 8), mask, next, 0, 0, 1.0f);
  Pattern rotated = kMaskOutlineStart;
  RotateOutlinePattern(rotated);
  for (UInt32 tick : {1000u, 1001u, 1002u}) {
    clock.ticks = tick;
    const GrPortPtr target = Target(8, 8);
    Draw(target, mask, next, 0, 0, 1.0f);
    EXPECT_EQ(Picture(target)[2], "        ") << "tick " << tick;
    EXPECT_EQ(next, 1003u);
  }
  EXPECT_EQ(std::vector<UInt8>(sMaskOutlinePattern.pat, sMaskOutlinePattern.pat + 8),
            std::vector<UInt8>(rotated.pat, rotated.pat + 8));
  EXPECT_EQ(rotated.pat[0], 0x7C);
  EXPECT_EQ(rotated.pat[1], 0xF8);
  const Pattern last = LastMaskOutlinePattern();
  EXPECT_EQ(std::vector<UInt8>(last.pat, last.pat + 8),
            std::vector<UInt8>(kMaskOutlineStart.pat, kMaskOutlineStart.pat + 8));
}

// A ring: the hole's edges are drawn as the outside's are, and 128 counts as inside, 129 not.
TEST_F(MarchingAnts, MaskWithAHoleHasBothOutlines) {
  const GrPortPtr mask = Mask({
      "..........",  //
      ".#######-.",  //
      ".#######..",  //
      ".##...##..",  //
      ".##...##..",  //
      ".##...++..",  //
      ".#######..",  //
      ".#######..",  //
      "..........",  //
      "..........",
  });
  // A solid pattern shows every edge pixel as ink.
  for (UInt8& row : sMaskOutlinePattern.pat) row = 0xFF;
  const GrPortPtr target = Target(10, 10);
  UInt32 next = 0;
  Draw(target, mask, next, 0, 0, 1.0f);
  const std::vector<std::string> expected = {
      "          ",  //
      " ######## ",  //
      " #      # ",  //
      " # #### # ",  //
      " # #  # # ",  //
      " # #  # # ",  //
      " # ###  # ",  //
      " #      # ",  //
      " #######  ",  //
      "          ",
  };
  EXPECT_EQ(Picture(target), expected);
}

// Zoomed by 2 at an origin, a floating mask at an offset: each edge one pixel wide along the
// zoomed pixel's side, and nothing outside the mask's rectangle placed at the origin.
TEST_F(MarchingAnts, ZoomOriginAndOffsetPlaceTheOutline) {
  const GrPortPtr mask = Mask({"##..", "##..", "....", "...."});
  for (UInt8& row : sMaskOutlinePattern.pat) row = 0xFF;
  const GrPortPtr target = Target(12, 12);
  UInt32 next = 0;
  Draw(target, mask, next, 1, 2, 2.0f, 1, 0);
  const std::vector<std::string> expected = {
      "            ",  //
      "            ",  //
      "   #####    ",  //
      "   #   #    ",  //
      "   #   #    ",  //
      "   #   #    ",  //
      "   ####     ",  //
      "            ",  //
      "            ",  //
      "            ",  //
      "            ",  //
      "            ",
  };
  EXPECT_EQ(Picture(target), expected);
}

TEST_F(MarchingAnts, EmptyMaskDrawsNothingYetMarches) {
  const GrPortPtr mask = Mask({"....", "...."});
  const GrPortPtr target = Target(4, 4);
  UInt32 next = 0;
  Draw(target, mask, next, 0, 0, 1.0f);
  EXPECT_EQ(Picture(target), std::vector<std::string>(4, "    "));
  EXPECT_EQ(next, 1003u);
}

TEST_F(MarchingAnts, RegionOutlineFramesWithItsOwnPatternEveryThreeTicks) {
  RgnHandle rgn = NewRgn();
  MacSetRectRgn(rgn, 1, 1, 7, 7);
  UInt32 next = 0;
  std::vector<std::vector<std::string>> pictures;
  for (UInt32 tick : {1000u, 1002u, 1003u}) {
    clock.ticks = tick;
    const GrPortPtr target = Target(8, 8);
    {
      StPortChange focus(target, kLockWrite);
      DrawRegionOutline(rgn, next);
    }
    pictures.push_back(Picture(target));
  }
  DisposeRgn(rgn);
  const std::vector<std::string> first = {"        ", " ....## ", " .    . ", " .    . ",
                                          " .    . ", " #    . ", " #..... ", "        "};
  EXPECT_EQ(pictures[0], first);
  EXPECT_EQ(pictures[1], std::vector<std::string>(8, "        "));
  EXPECT_NE(pictures[2], first);
  EXPECT_EQ(next, 1006u);
  EXPECT_EQ(sRegionOutlinePattern.pat[0], 0xC0);  // two steps: 81, then C0
  EXPECT_EQ(sMaskOutlinePattern.pat[0], kMaskOutlineStart.pat[0]);
}

}  // namespace
