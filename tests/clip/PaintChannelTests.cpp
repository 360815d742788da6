/*
 * Checks the conversion between paint channel numbers and 32-bit masks in both directions, then
 * applies masks to a pixel: set bits keep the destination, clear bits take the paint.
 */
#include "clip/PaintChannel.h"

#include <gtest/gtest.h>

TEST(PaintChannel, MasksAndTheirIndexes) {
  struct Case {
    PaintChannel index;
    UInt32 mask;
    PaintChannel back;  // the index of the mask
    bool alpha;
  };
  const Case cases[] = {
      {kPaintRGB, 0x000000FFu, kPaintRGB, false},
      {kPaintRGBA, 0x00000000u, kPaintRGBA, true},
      {kPaintAlpha, 0xFFFFFF00u, kPaintAlphaSingle, true},  // 2 comes back as 6
      {kPaintRed, 0xFFFF00FFu, kPaintRed, false},
      {kPaintGreen, 0xFF00FFFFu, kPaintGreen, false},
      {kPaintBlue, 0x00FFFFFFu, kPaintBlue, false},
      {kPaintAlphaSingle, 0xFFFFFF00u, kPaintAlphaSingle, true},
      {7, 0, kPaintRGBA, false},
      {-1, 0, kPaintRGBA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PaintChannelMask(c.index), c.mask);
    // 7 and -1 are no channels and get mask 0, the same as kPaintRGBA, so they come back as
    // kPaintRGBA.
    EXPECT_EQ(PaintChannelIndex(PaintChannelMask(c.index)), c.back);
    EXPECT_EQ(PaintChannelIncludesAlpha(c.index), c.alpha);
  }
}

TEST(PaintChannel, MaskWithoutIndexIsRGB) {
  EXPECT_EQ(PaintChannelIndex(0x0000FF00u), kPaintRGB);
  EXPECT_EQ(PaintChannelIndex(0xFFFFFFFFu), kPaintRGB);
}

TEST(PaintChannel, MaskKeepsTheProtectedBytes) {
  // Painting red over a pixel (A, R, G, B bytes 0..3 as one little-endian word).
  const UInt32 destination = 0x44332211u, painted = 0xDDCCBBAAu;
  auto paint = [&](PaintChannel c) {
    UInt32 mask = PaintChannelMask(c);
    return (destination & mask) | (painted & ~mask);
  };
  // The mask 0xFFFF00FF keeps 0x44330011 of the destination and lets 0x0000BB00 of the paint
  // through.
  EXPECT_EQ(paint(kPaintRed), 0x4433BB11u);
  EXPECT_EQ(paint(kPaintAlpha), 0x443322AAu);
  EXPECT_EQ(paint(kPaintRGB), 0xDDCCBB11u);
}
