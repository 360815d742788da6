/*
 * Tables that translate between pixel formats, depths and channel layouts, and between copy or pen
 * modes and QuickDraw's numbers. Each lookup is a pure function of its arguments, so call order
 * does not matter. The mappings are not all one-to-one: several inputs can share a result, and a
 * value sent there and back may return as a different one.
 */
#include "graphics/PixelFormat.h"

#include "platform/classlib/LException.h"

const ChannelOffsets kARGBChannelOffsets = {0, 1, 2, 3};
// Indexed by channel, not by byte: entry 0 says that alpha sits in byte 3, entry 3 that blue sits
// in byte 0.
const ChannelOffsets kBGRAChannelOffsets = {3, 2, 1, 0};

SInt32 PixelFormatDepth(PixelFormat format) {
  switch (format) {
    case kPixelFormat1:
      return 1;
    case kPixelFormat8:
    case kPixelFormatGrey:
      return 8;
    case kPixelFormat16:
    case kPixelFormatL555:
      return 16;
    case kPixelFormat24:
    case kPixelFormat24BG:
      return 24;
    case kPixelFormatARGB:
    case kPixelFormatBGRA:
      return 32;
    case kPixelFormatGrey4:
      return 4;
    default:
      ThrowLException(kGenericError, "pixel format {} unknown", int(format));
  }
}

bool PixelFormatIsColor(PixelFormat format) {
  switch (format) {
    case kPixelFormat8:
    case kPixelFormat16:
    case kPixelFormat24:
    case kPixelFormatARGB:
    case kPixelFormatBGRA:
    case kPixelFormat24BG:
    case kPixelFormatL555:
    case kPixelFormatB64A:
      return true;
    case kPixelFormat1:
    case kPixelFormatGrey4:
    case kPixelFormatGrey:
    case kPixelFormatB16G:
      return false;
    default:
      ThrowLException(kGenericError, "pixel format {} unknown", int(format));
  }
}

// The colour flag matters only at depths 16 and 8; elsewhere it is ignored. Depth 0 counts as 32.
PixelFormat PixelFormatForDepth(SInt32 depth, bool color) {
  switch (depth) {
    case 0:
    case 32:
      return kPixelFormatBGRA;
    case 24:
      return kPixelFormat24BG;
    case 16:
      return color ? kPixelFormatL555 : kPixelFormatB16G;
    case 8:
      return color ? kPixelFormat8 : kPixelFormatGrey;
    case 4:
      return kPixelFormatGrey4;
    case 1:
      return kPixelFormat1;
    case 64:
      return kPixelFormatB64A;
    default:
      ThrowLException(kGenericError, "pixel depth {}, 0, 1, 4, 8, 16, 24, 32 or 64 allowed", depth);
  }
}

SInt16 CopyModeToQDMode(CopyMode mode) {
  // Indexed by copy mode. Modes 3 and 6 share 37, and 4 and 5 share 39, so the table cannot be
  // inverted without a choice.
  static const SInt16 kModes[11] = {0, 2, 64, 37, 39, 39, 37, 35, 32, 36, 33};
  if (mode < 0 || mode > 10)
    ThrowLException(kGenericError, "copy mode {}, 0 to 10 allowed", int(mode));
  return kModes[mode];
}

// Where two copy modes share a number the lower one is returned: mode 6 goes out as 37 and comes
// back as 3. The 2 and 64 that modes 1 and 2 produce are refused here.
CopyMode QDModeToCopyMode(SInt16 qdMode) {
  switch (qdMode) {
    case 0:
      return kCopyModeCopy;
    case 32:
      return kCopyModeBlend;
    case 33:
      return kCopyModeAddPin;
    case 35:
      return kCopyModeSubPin;
    case 36:
      return kCopyModeTransparent;
    case 37:
      return kCopyModeMax;
    case 39:
      return kCopyModeMin;
    default:
      ThrowLException(kGenericError, "QuickDraw mode {} has no copy mode", qdMode);
  }
}

SInt32 PenModeIsXor(SInt16 penMode) {
  switch (penMode) {
    case 0:
    case 8:
      return 0;
    case 2:
    case 10:
      return 1;
    default:
      ThrowLException(kGenericError, "pen mode {}, 0, 2, 8 or 10 allowed", penMode);
  }
}

// Gives only 8 or 10, so pen mode 0 passed through PenModeIsXor and back becomes 8.
SInt16 PenModeForXorFlag(SInt32 xorFlag) {
  if (xorFlag == 0) return 8;
  if (xorFlag == 1) return 10;
  ThrowLException(kGenericError, "xor flag {}, 0 or 1 allowed", xorFlag);
}

// The result points at a constant with static lifetime; callers must not free it.
const ChannelOffsets* ChannelOffsetsForFormat(PixelFormat format) {
  if (format == kPixelFormatARGB) return &kARGBChannelOffsets;
  if (format == kPixelFormatBGRA) return &kBGRAChannelOffsets;
  return nullptr;
}
