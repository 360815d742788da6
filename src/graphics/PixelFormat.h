// The pixel formats a port records and the copy modes of port-to-port copies, with their mappings
// to the QuickDraw values of the Toolbox layer. Every function refuses a value outside its table
// with LException -1.
#pragma once

#include "platform/toolbox/MacTypes.h"

// Small numbers are plain depths and indexed-grey codes; the rest are four-character codes
// compared as big-endian integers ('BGRA' is 0x42475241).
using PixelFormat = SInt32;

enum : PixelFormat {
  kPixelFormat1 = 1,
  kPixelFormat8 = 8,
  kPixelFormat16 = 16,
  kPixelFormat24 = 24,
  kPixelFormatARGB = 32,
  kPixelFormatGrey4 = 36,
  kPixelFormatGrey = 40,  // mattes: stored byte = 255 - grey level, as the Mac grey tables
  kPixelFormatBGRA = 0x42475241,
  kPixelFormat24BG = 0x32344247,
  kPixelFormatL555 = 0x4C353535,
  kPixelFormatB16G = 0x62313667,
  kPixelFormatB64A = 0x62363461,
};

// A port-to-port transfer, 0 to 10.
using CopyMode = SInt32;
enum : CopyMode {
  kCopyModeCopy = 0,
  kCopyModeXor = 1,
  kCopyModeDither = 2,
  kCopyModeMax = 3,
  kCopyModeMin = 4,
  kCopyModeMin2 = 5,
  kCopyModeMax2 = 6,
  kCopyModeSubPin = 7,
  kCopyModeBlend = 8,
  kCopyModeTransparent = 9,
  kCopyModeAddPin = 10,
};

SInt32 PixelFormatDepth(PixelFormat format);
bool PixelFormatIsColor(PixelFormat format);
PixelFormat PixelFormatForDepth(SInt32 depth, bool color);

SInt16 CopyModeToQDMode(CopyMode mode);
CopyMode QDModeToCopyMode(SInt16 qdMode);
SInt32 PenModeIsXor(SInt16 penMode);
SInt16 PenModeForXorFlag(SInt32 xorFlag);

// Byte offsets of alpha, red, green and blue inside a 32-bit pixel; null for formats without them.
struct ChannelOffsets {
  SInt32 alpha;
  SInt32 red;
  SInt32 green;
  SInt32 blue;
  SInt32 operator[](int channel) const { return (&alpha)[channel]; }
};
extern const ChannelOffsets kARGBChannelOffsets;  // {0, 1, 2, 3}
extern const ChannelOffsets kBGRAChannelOffsets;  // {3, 2, 1, 0}
const ChannelOffsets* ChannelOffsetsForFormat(PixelFormat format);
