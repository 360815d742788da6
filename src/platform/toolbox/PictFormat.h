// On-disk layout of a picture (PICT, big-endian throughout), shared by the recorder and the player.
// Offsets are in bytes from the start of the structure named; each opcode's comment gives the data
// that follows it. In version 2 every opcode is two bytes and starts at an even offset; version 1
// opcodes are one byte.
#pragma once

#include <cstdint>

namespace pict {

// Picture header, before the first opcode.
constexpr uint32_t kHeaderSize = 10;    // size field and frame
constexpr uint32_t kHeaderPicSize = 0;  // 16-bit: low 16 bits of the picture's length
constexpr uint32_t kHeaderFrame = 2;    // rect: top, left, bottom, right

// Version: 0x11 0x01 for version 1; the opcode 0x0011 and 0x02FF for version 2.
constexpr uint16_t kVersion1 = 0x1101;
constexpr uint16_t kVersion2 = 0x02FF;

// Field sizes.
constexpr uint32_t kPointSize = 4;           // v, h
constexpr uint32_t kRectSize = 8;            // top, left, bottom, right
constexpr uint32_t kPatternSize = 8;         // 8 rows of 8 bits
constexpr uint32_t kRGBSize = 6;             // red, green, blue, 16 bits each
constexpr uint32_t kRegionHeaderSize = 10;   // 16-bit size (header included) and bounding rect
constexpr uint32_t kPolygonHeaderSize = 10;  // 16-bit size (header included) and bounding rect
constexpr uint32_t kHeaderOpSize = 24;       // data of the extended version 2 header opcode

enum Opcode : uint16_t {
  kNop = 0x0000,         // none
  kClip = 0x0001,        // region
  kBkPat = 0x0002,       // pattern
  kTxFont = 0x0003,      // 16-bit font number
  kTxFace = 0x0004,      // 8-bit style (padded to even in version 2)
  kTxMode = 0x0005,      // 16-bit transfer mode
  kSpExtra = 0x0006,     // 32-bit fixed
  kPnSize = 0x0007,      // point
  kPnMode = 0x0008,      // 16-bit transfer mode
  kPnPat = 0x0009,       // pattern
  kFillPat = 0x000A,     // pattern
  kOvSize = 0x000B,      // point: oval size of round rects
  kOrigin = 0x000C,      // 16-bit dh, dv
  kTxSize = 0x000D,      // 16-bit text size
  kFgColor = 0x000E,     // 32-bit classic colour
  kBkColor = 0x000F,     // 32-bit classic colour
  kTxRatio = 0x0010,     // two points (numerator, denominator)
  kVersion = 0x0011,     // 8-bit (version 1) or 16-bit (version 2) version
  kBkPixPat = 0x0012,    // pixel pattern (not read here)
  kPnPixPat = 0x0013,    // pixel pattern (not read here)
  kFillPixPat = 0x0014,  // pixel pattern (not read here)
  kPnLocHFrac = 0x0015,  // 16-bit fraction
  kChExtra = 0x0016,     // 16-bit extra space
  kReserved17 = 0x0017,  // none (0x0017 to 0x0019)
  kReserved19 = 0x0019,
  kRGBFgColor = 0x001A,      // RGB
  kRGBBkColor = 0x001B,      // RGB
  kHiliteMode = 0x001C,      // none
  kHiliteColor = 0x001D,     // RGB
  kDefHilite = 0x001E,       // none
  kOpColor = 0x001F,         // RGB
  kLine = 0x0020,            // two points
  kLineFrom = 0x0021,        // point
  kShortLine = 0x0022,       // point, 8-bit dh, dv
  kShortLineFrom = 0x0023,   // 8-bit dh, dv
  kLongText = 0x0028,        // point, 8-bit count, text
  kDHText = 0x0029,          // 8-bit dh, 8-bit count, text
  kDVText = 0x002A,          // 8-bit dv, 8-bit count, text
  kDHDVText = 0x002B,        // 8-bit dh, dv, count, text
  kFrameRect = 0x0030,       // rect; shapes are base + verb (frame, paint, erase, invert, fill)
  kFrameSameRect = 0x0038,   // none: the last rect; each shape has its "same" form at base + 8
  kFrameRRect = 0x0040,      // rect
  kFrameOval = 0x0050,       // rect
  kFrameArc = 0x0060,        // rect, 16-bit start and arc angles
  kFramePoly = 0x0070,       // polygon: 16-bit size, bounding rect, points
  kFrameRgn = 0x0080,        // region
  kBitsRect = 0x0090,        // 16-bit row bytes, bounds, src rect, dst rect, 16-bit mode, rows
  kBitsRgn = 0x0091,         // as BitsRect with a mask region after the mode
  kPackBitsRect = 0x0098,    // as BitsRect (a pixel map, with its colour table), rows packed
  kPackBitsRgn = 0x0099,     // as PackBitsRect with a mask region
  kDirectBitsRect = 0x009A,  // 32-bit base address, pixel map (no colour table), rects, mode, rows
  kDirectBitsRgn = 0x009B,   // as DirectBitsRect with a mask region
  kShortComment = 0x00A0,    // 16-bit kind
  kLongComment = 0x00A1,     // 16-bit kind, 16-bit size, data
  kOpEndPic = 0x00FF,        // none: the picture ends
  kHeaderOp = 0x0C00,        // kHeaderOpSize bytes: extended version 2 header
};

// Shape opcodes from kFrameRect to the last region form: base + verb; base + 8 + verb repeats the
// last shape of its kind without data.
constexpr uint16_t kSameShapeFlag = 0x0008;

// Reserved opcodes a reader skips by their documented data lengths.
constexpr uint16_t kReservedNoData[][2] = {{0x00B0, 0x00CF}, {0x8000, 0x80FF}};
// These are followed by a 16-bit data length.
constexpr uint16_t kReservedLength16[][2] = {
    {0x0024, 0x0027}, {0x002C, 0x002F}, {0x0092, 0x0097}, {0x009C, 0x009F}, {0x00A2, 0x00AF}};
// These by a 32-bit data length.
constexpr uint16_t kReservedLength32[][2] = {{0x00D0, 0x00FE}, {0x8100, 0xFFFF}};
// From 0x0100 to 0x7FFF the data is (opcode >> 8) * 2 bytes.
constexpr uint16_t kReservedSizedFirst = 0x0100, kReservedSizedLast = 0x7FFF;

// Pixel map fields after the 16-bit row bytes (top bit set for a pixel map) and the bounds rect.
constexpr uint32_t kPixMapFieldsSize = 36;  // pmVersion to reserved
constexpr uint32_t kPixMapVersion = 0;      // 16-bit
constexpr uint32_t kPixMapPackType =
    2;  // 16-bit: 0 default, 1 none, 2 drop alpha, 3 words, 4 planes
constexpr uint32_t kPixMapPackSize = 4;     // 32-bit (not read)
constexpr uint32_t kPixMapHRes = 8;         // 16.16 fixed
constexpr uint32_t kPixMapVRes = 12;        // 16.16 fixed
constexpr uint32_t kPixMapPixelType = 16;   // 16-bit: 0 indexed, 16 direct
constexpr uint32_t kPixMapPixelSize = 18;   // 16-bit bits per pixel
constexpr uint32_t kPixMapCmpCount = 20;    // 16-bit components per pixel
constexpr uint32_t kPixMapCmpSize = 22;     // 16-bit bits per component
constexpr uint32_t kPixMapPlaneBytes = 24;  // 32-bit (not read)
constexpr uint32_t kPixMapTable = 28;       // 32-bit handle slot (not read)
constexpr uint32_t kPixMapReserved = 32;    // 32-bit
constexpr uint16_t kPixMapFlag = 0x8000;    // in the row-bytes field: a pixel map follows
constexpr uint16_t kRowBytesMask = 0x3FFF;  // the row bytes themselves

// Colour table after an indexed pixel map: 32-bit seed, 16-bit flags, 16-bit entries minus one,
// then per entry a 16-bit value and RGB.
constexpr uint32_t kColorTableHeaderSize = 8;
constexpr uint32_t kColorEntrySize = 8;
constexpr uint16_t kDeviceTableFlag = 0x8000;  // entries in index order; values not used
constexpr uint32_t kMaxColorEntries = 256;

// Rows of at least this many bytes are packed; the packed count is 16-bit when a row holds more
// than kByteCountRowBytes bytes, else 8-bit.
constexpr uint32_t kPackedRowBytes = 8;
constexpr uint32_t kByteCountRowBytes = 250;

// Bytes of one pixel map a reader allocates at most.
constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;

}  // namespace pict
