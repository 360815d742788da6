#include "clip/PaintChannel.h"

UInt32 PaintChannelMask(PaintChannel channel) {
  switch (channel) {
    case kPaintRGB:
      return 0x000000FFu;
    case kPaintRGBA:
      return 0x00000000u;
    case kPaintAlpha:
    case kPaintAlphaSingle:
      return 0xFFFFFF00u;
    case kPaintRed:
      return 0xFFFF00FFu;
    case kPaintGreen:
      return 0xFF00FFFFu;
    case kPaintBlue:
      return 0x00FFFFFFu;
    default:
      return 0;
  }
}

PaintChannel PaintChannelIndex(UInt32 mask) {
  switch (mask) {
    case 0x00000000u:
      return kPaintRGBA;
    case 0xFFFFFF00u:
      return kPaintAlphaSingle;
    case 0xFFFF00FFu:
      return kPaintRed;
    case 0xFF00FFFFu:
      return kPaintGreen;
    case 0x00FFFFFFu:
      return kPaintBlue;
    default:
      return kPaintRGB;
  }
}

bool PaintChannelIncludesAlpha(PaintChannel channel) {
  return channel == kPaintRGBA || channel == kPaintAlpha || channel == kPaintAlphaSingle;
}
