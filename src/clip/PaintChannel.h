// Which channels painting writes: the canvas keeps a small index, the per-pixel code a protect
// mask over a 32-bit A, R, G, B pixel read as one little-endian word (alpha in the low byte, blue
// in the high one). A set mask bit keeps the destination's bit:
//   result = (destination & mask) | (painted & ~mask)
#pragma once

#include "platform/toolbox/MacTypes.h"

using PaintChannel = SInt32;

enum : PaintChannel {
  kPaintRGB = 0,
  kPaintRGBA = 1,
  kPaintAlpha = 2,  // chosen while the canvas shows RGB or RGBA
  kPaintRed = 3,
  kPaintGreen = 4,
  kPaintBlue = 5,
  kPaintAlphaSingle = 6,  // chosen while the canvas shows one channel; the same mask as 2
};

// The protect mask of an index; 0 (everything written) for an index outside 0 to 6.
UInt32 PaintChannelMask(PaintChannel channel);
// The index of a mask; alpha gives 6, never 2, and a mask that stands for no index gives RGB.
PaintChannel PaintChannelIndex(UInt32 mask);
bool PaintChannelIncludesAlpha(PaintChannel channel);
