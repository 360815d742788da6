// The Toolbox record types with their Mac layouts. Records that cross a file or a resource keep
// the classic 2-byte packing, so offsets match what the resource and object-stream code expects.
#pragma once

#include <cstddef>
#include <cstdint>

using SInt8 = int8_t;
using UInt8 = uint8_t;
using SInt16 = int16_t;
using UInt16 = uint16_t;
using SInt32 = int32_t;
using UInt32 = uint32_t;
using SInt64 = int64_t;
using UInt64 = uint64_t;

using Boolean = unsigned char;
using Byte = unsigned char;
using Ptr = char*;
using Handle = Ptr*;  // points at the block's master pointer; pointer-sized on every build
using Size = SInt32;
using OSErr = SInt16;
using OSStatus = SInt32;
using OSType = UInt32;  // four-character code, big-endian character order: 'nilP' == 0x6E696C50
using ResType = OSType;
using ResID = SInt16;
using Fixed = SInt32;  // 16.16
using Fract = SInt32;  // 2.30
using UniChar = UInt16;

using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using StringHandle = unsigned char**;

#ifndef nil
#define nil nullptr
#endif

enum : OSErr {
  noErr = 0,
  eofErr = -39,
  fnfErr = -43,
  dskFulErr = -34,
  nsvErr = -35,
  ioErr = -36,
  bdNamErr = -37,
  fnOpnErr = -38,
  posErr = -40,
  tmfoErr = -42,
  wPrErr = -44,
  fLckdErr = -45,
  vLckdErr = -46,
  fBsyErr = -47,
  dupFNErr = -48,
  opWrErr = -49,
  paramErr = -50,
  rfNumErr = -51,
  permErr = -54,
  wrPermErr = -61,
  memFullErr = -108,
  nilHandleErr = -109,
  memWZErr = -111,
  userCanceledErr = -128,
  resNotFound = -192,
  resFNotFound = -193,
  mapReadErr = -199,
  gestaltUndefSelectorErr = -5551,
};

enum { kVistrelAlreadyReported = -32500 };

#pragma pack(push, 2)

struct Point {
  SInt16 v;
  SInt16 h;
};

struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};

struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;

  // Selector 1: entry 0 of the UI colour table; any other selector: pure red. Defined by the
  // graphics layer (it reads the Windows layer's colour table), so only its users may call it.
  static RGBColor FromSelector(SInt32 selector);
};

struct EventRecord {
  UInt16 what;
  UInt32 message;
  UInt32 when;
  Point where;
  UInt16 modifiers;
};

// On this platform the name holds the file's whole native path; vRefNum and parID are 0.
struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str255 name;
};

struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

#pragma pack(pop)

static_assert(sizeof(Point) == 4, "Point layout");
static_assert(sizeof(Rect) == 8, "Rect layout");
static_assert(sizeof(RGBColor) == 6, "RGBColor layout");
static_assert(sizeof(EventRecord) == 16, "EventRecord layout");
static_assert(offsetof(EventRecord, where) == 10, "EventRecord layout");
static_assert(sizeof(FSSpec) == 262, "FSSpec layout");
static_assert(offsetof(FSSpec, name) == 6, "FSSpec layout");
static_assert(sizeof(FInfo) == 16, "FInfo layout");

using FSSpecPtr = FSSpec*;

// Event modifier bits.
enum : UInt16 {
  btnState = 0x0080,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// Four-character code from a string literal, for places where a multi-character constant would
// be ambiguous: FourCC("nilP") == 'nilP'.
constexpr OSType FourCC(const char (&s)[5]) {
  return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
         OSType(UInt8(s[3]));
}
static_assert(FourCC("nilP") == 0x6E696C50, "four-character codes are big-endian");

inline Fixed X2Fix(double x) { return Fixed(x * 65536.0 + (x < 0 ? -0.5 : 0.5)); }
inline double Fix2X(Fixed f) { return double(f) / 65536.0; }
