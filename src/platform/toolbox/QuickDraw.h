// QuickDraw: offscreen worlds, pixel maps, ports, colour tables, regions, pen, patterns, shapes,
// text, CopyBits and CopyMask. The core is portable and draws into pixel memory itself; the Windows
// backend (QuickDraw_win32.cpp) adds a DIB section and memory DC per port, made the first time
// GetPortHDC asks, and window ports drawn through GDI.
//
// Coordinates. A pixel map's bounds give the coordinates of its first pixel: pixel (h, v) lives at
// baseAddr + (v - bounds.top) * rowBytes + bits for (h - bounds.left). Rows run top-down. A port's
// portRect is in the same local coordinates. Shapes cover the pixels inside their rectangle
// (right and bottom exclusive); the pen hangs below and to the right of its location.
//
// Pixels. Every pixel format converts through one common 32-bit ARGB value (8 bits per channel).
// The alpha byte of direct pixels is padding to QuickDraw, as on the Mac: colours drawn by shapes,
// text and the pen store alpha 0 (so black erases to 0x00000000); CopyBits carries alpha between
// formats that hold it and reads 0 from those that do not. Grey formats (33, 34, 36, 40, 'b16g')
// follow the Mac convention: index 0 is white and the last index black (stored byte = 255 - grey
// level).
//
// Records are in-memory only and never written raw, so pointers in them are pointer-sized.
// All calls belong to the main thread.
#pragma once

#include <cstdint>

#include "platform/toolbox/Devices.h"
#include "platform/toolbox/MacTypes.h"

// ---------------------------------------------------------------------------------------------
// Errors (QDError reports the last one)

enum : OSErr {
  rgnOverflowErr = -147,  // region would exceed the layer's limit
  pixmapTooDeepErr = -148,
  insufficientStackErr = -149,
  cMatchErr = -150,
  cTempMemErr = -151,
  cNoMemErr = -152,  // colour table or pixel memory could not be allocated
  cRangeErr = -153,
  cProtectErr = -154,
  cDevErr = -155,
  cResErr = -156,       // colour table resource missing or malformed
  rgnTooBigErr = -500,  // BitMapToRegion: the region would be too complex
};

using QDErr = OSErr;
OSErr QDError();  // result of the last QuickDraw call that reports one; noErr otherwise

// ---------------------------------------------------------------------------------------------
// Basic records

#pragma pack(push, 2)
struct Pattern {
  UInt8 pat[8];  // row 0 first; bit 7 of a byte is the leftmost pixel; 1 is foreground
};
#pragma pack(pop)
static_assert(sizeof(Pattern) == 8, "Pattern layout");
using PatPtr = Pattern*;
using ConstPatternParam = const Pattern*;

using Style = UInt8;  // text face bits
enum : Style {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 16,
  condense = 32,
  extend = 64
};

struct FontInfo {
  SInt16 ascent;
  SInt16 descent;
  SInt16 widMax;
  SInt16 leading;
};

struct PenState {
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
  Pattern pnPat;
};

// Transfer modes. 0-7 source modes, 8-15 pattern (pen) modes, 32-39 arithmetic modes.
enum : SInt16 {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  notSrcCopy = 4,
  notSrcOr = 5,
  notSrcXor = 6,
  notSrcBic = 7,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15,
  blend = 32,        // (src * w + dst * (65535 - w)) / 65535, w the op colour's channel
  addPin = 33,       // min(src + dst, op)
  addOver = 34,      // (src + dst) mod 256
  subPin = 35,       // max(dst - src, 255 - op)
  transparent = 36,  // source pixels equal to the background colour are not copied
  addMax = 37,       // max(src, dst)
  subOver = 38,      // (dst - src) mod 256
  adMin = 39,        // min(src, dst)
  grayishTextOr = 49,
  hilite = 50,
  ditherCopy = 64,  // the same as srcCopy here (no dithering to fewer colours)
};
// The arithmetic modes work per 8-bit channel with the port's op colour (OpColor), which starts
// white: blend weighs the source by op/65535 (white = the source); addPin pins src + dst at the op
// colour (white: a saturating add); subPin takes dst - src, pinned below at the op colour's
// complement (white: at 0).

// ---------------------------------------------------------------------------------------------
// Pixel formats (OSType values, compared as big-endian codes). Every format below can be made as a
// world and converted by CopyBits.

enum : OSType {
  k1MonochromePixelFormat = 0x00000001,  // 1 bit, 1 = black (foreground)
  k2IndexedPixelFormat = 0x00000002,
  k4IndexedPixelFormat = 0x00000004,
  k8IndexedPixelFormat = 0x00000008,      // colour table indices
  k16BE555PixelFormat = 0x00000010,       // big-endian xRRRRRGGGGGBBBBB
  k24RGBPixelFormat = 0x00000018,         // bytes R, G, B
  k32ARGBPixelFormat = 0x00000020,        // bytes A, R, G, B
  k1IndexedGrayPixelFormat = 0x00000021,  // grey tables: index 0 white
  k2IndexedGrayPixelFormat = 0x00000022,
  k4IndexedGrayPixelFormat = 0x00000024,  // 36
  k8IndexedGrayPixelFormat = 0x00000028,  // 40: stored byte = 255 - grey level
  k16LE555PixelFormat = 0x4C353535,       // 'L555' little-endian xRRRRRGGGGGBBBBB
  k16LE565PixelFormat = 0x4C353635,       // 'L565'
  k16BE565PixelFormat = 0x42353635,       // 'B565'
  k24BGRPixelFormat = 0x32344247,         // '24BG' bytes B, G, R
  k32BGRAPixelFormat = 0x42475241,        // 'BGRA' bytes B, G, R, A
  k32ABGRPixelFormat = 0x41424752,        // 'ABGR'
  k32RGBAPixelFormat = 0x52474241,        // 'RGBA'
  k16GrayPixelFormat = 0x62313667,        // 'b16g' big-endian 16-bit, 0 black (a direct format)
  k64ARGBPixelFormat = 0x62363461,        // 'b64a' big-endian 16-bit A, R, G, B
};

// Bits per pixel of a format; 0 for a format this layer does not know.
SInt16 QDPixelFormatDepth(OSType pixelFormat);
// True for the indexed formats (1, 2, 4, 8 and the indexed greys), which carry a colour table.
bool QDPixelFormatIsIndexed(OSType pixelFormat);
// The Toolbox's own format for a depth passed to NewGWorld: 1, 2, 4, 8 indexed; 16 big-endian 555;
// 24 RGB; 32 ARGB; 33-40 the indexed greys of depth-32 bits. 0 for any other depth.
// (The graphics layer's PixelFormatForDepth, with its colour flag, is a different mapping.)
OSType QDPixelFormatForDepth(SInt16 depth);

// ---------------------------------------------------------------------------------------------
// Colour tables

struct ColorSpec {
  SInt16 value;  // index (or, for device tables, the index the entry describes)
  RGBColor rgb;
};

struct ColorTable {
  SInt32
      ctSeed;  // identifies the table's contents; a hand-made table may use any value (0x711 ...)
  UInt16 ctFlags;        // 0x8000: device table (entries in index order, values ignored)
  SInt16 ctSize;         // number of entries - 1
  ColorSpec ctTable[1];  // ctSize + 1 entries follow in the handle
};
using CTabPtr = ColorTable*;
using CTabHandle = CTabPtr*;

// Handle size for a table of n entries (n >= 1), for tables made by hand with NewHandle.
constexpr Size ColorTableHandleSize(SInt32 entries) {
  return Size(sizeof(ColorTable) + sizeof(ColorSpec) * (entries > 1 ? entries - 1 : 0));
}

// A table by id: first a 'clut' resource of that id (big-endian: seed, flags, size, then entries of
// value, r, g, b; every count checked against the resource's size), else a built-in: 1, 2, 4, 8
// the standard colour tables of those depths (8: the 6x6x6 cube from white, red, green, blue and
// grey ramps, black last), the same + 64 likewise, 33, 34, 36, 40 the grey ramps with index 0 white
// and the last index black.
// Returns a new handle the caller disposes with DisposeCTable; null with QDError cResErr.
CTabHandle GetCTable(SInt16 ctID);
void DisposeCTable(CTabHandle ctab);
// Tells the layer a table's entries were changed in place (gives it a new seed).
void CTabChanged(CTabHandle ctab);

// ---------------------------------------------------------------------------------------------
// Bit maps and pixel maps

// A 1-bit bitmap in the classic layout's field order. rowBytes is even and below 0x4000.
struct BitMap {
  Ptr baseAddr;
  SInt16 rowBytes;
  Rect bounds;
};
using BitMapPtr = BitMap*;
using BitMapHandle = BitMapPtr*;

// The extension of a pixel map: holds the 32-bit row bytes of rows longer than 0x3FFE bytes.
struct PixMapExtension {
  SInt32 extSize;
  UInt32 pmBits;
  UInt32 longRowBytes;  // the true row bytes when the pixel map's rowBytes field is 0x3FFE
  UInt32 signature;     // 'vPmX'
};
using PixMapExtPtr = PixMapExtension*;
using PixMapExtHandle = PixMapExtPtr*;

// A pixel map starts like a BitMap, so a PixMap* can be passed where CopyBits takes a BitMap*.
// rowBytes: bit 15 set marks a pixel map (bit 14 is reserved, 0), bits 0-13 the row bytes. Rows of
// more than 0x3FFE bytes store exactly 0x3FFE there (no flag bits) and the true value in
// pmExt->longRowBytes. Read row bytes through QTGetPixMapPtrRowBytes. A pixel map whose
// rowBytes field is 0x3FFE without an extension has row bytes 0x3FFE.
struct PixMap {
  Ptr baseAddr;  // (Ptr)-1 for a window port's pixel map (drawn through the backend)
  SInt16 rowBytes;
  Rect bounds;
  SInt16 pmVersion;  // 4 when baseAddr is a 32-bit clean address (always here)
  SInt16 packType;
  SInt32 packSize;
  Fixed hRes;  // 72 dpi = 0x00480000
  Fixed vRes;
  SInt16 pixelType;    // 0 indexed, 16 (RGBDirect) direct
  SInt16 pixelSize;    // bits per pixel
  SInt16 cmpCount;     // 1 indexed, 3 direct, 4 for 32-bit formats made as worlds
  SInt16 cmpSize;      // bits per component
  OSType pixelFormat;  // 0: take the Toolbox format of pixelSize
  CTabHandle pmTable;  // indexed formats; owned by the pixel map
  PixMapExtHandle pmExt;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMapPtr*;

enum : SInt16 { RGBDirect = 16 };
enum : SInt16 { kPixMapRowBytesFlag = SInt16(0x8000), kLongRowBytesSentinel = 0x3FFE };

// True when a BitMap* actually points at a PixMap (rowBytes flag set, or the long-row sentinel).
bool IsPixMap(const BitMap* bits);
// Row bytes of a pixel map, long row bytes included. 0 for null.
UInt32 QTGetPixMapPtrRowBytes(PixMapPtr pm);
UInt32 QTGetPixMapHandleRowBytes(PixMapHandle pm);
// Stores row bytes in a pixel map the layer made (allocating the extension when needed).
OSErr QTSetPixMapHandleRowBytes(PixMapHandle pm, UInt32 rowBytes);
// The format of a pixel map: pixelFormat, or the Toolbox format of pixelSize when that is 0.
OSType GetPixMapPixelFormat(PixMapPtr pm);

// Pixel maps not owned by a world (CopyBits sources, picture decoding). NewPixMap gives an empty
// 32-bit map; DisposePixMap frees the map, its table and extension, never the pixels.
PixMapHandle NewPixMap();
void DisposePixMap(PixMapHandle pm);

// ---------------------------------------------------------------------------------------------
// Regions
//
// A region handle holds rgnSize and rgnBBox, then (for a region that is not a rectangle) its
// y-bands: each band a top, a bottom, a count of x values and that many x values, sorted, in
// left/right pairs (half-open spans). rgnSize is 10 for an empty or rectangular region; otherwise
// the total bytes, or 0xFFFF when they exceed that (GetHandleSize has the true size). Region data
// are normalised, so equal regions have equal bytes. An empty region has bbox (0, 0, 0, 0).

struct MacRegion {
  UInt16 rgnSize;
  Rect rgnBBox;
};
using RgnPtr = MacRegion*;
using RgnHandle = RgnPtr*;

enum : UInt16 { kRectRgnSize = 10 };

RgnHandle NewRgn();  // empty
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void MacSetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectRgn(RgnHandle rgn, const Rect* r);  // an empty rect gives the empty region
void MacOffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);     // positive shrinks, negative grows
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);  // dst may be a or b
void MacUnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);  // a minus b
void MacXorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
inline void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { MacXorRgn(a, b, dst); }
bool EmptyRgn(RgnHandle rgn);
bool MacEqualRgn(RgnHandle a, RgnHandle b);
bool PtInRgn(Point pt, RgnHandle rgn);
bool RectInRgn(const Rect* r, RgnHandle rgn);  // true when they intersect
bool IsRegionRectangular(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);  // returns bounds
// Scales and offsets: maps srcRect onto dstRect (nearest, as CopyBits and DrawPicture map pixels).
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);

// The set bits of a 1-bit BitMap or PixMap become the region, in the bitmap's coordinates. A deeper
// PixMap counts every pixel that is not white (through its colour table when indexed): not the rule
// of a copy to 1 bit (luma below 128), so copy to 1 bit first where that rule is meant.
// rgnTooBigErr when the region data would pass 64 MB; paramErr for a null argument or an unknown
// format. On failure the region is empty.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);

// Region recording into the current port: the outlines of MacLineTo/Line paths and of framed
// rects, ovals, round rects, polygons and regions drawn between OpenRgn and CloseRgn are recorded
// (nothing is drawn); CloseRgn fills them with the even-odd rule into dstRgn. Not nested.
void OpenRgn();
void CloseRgn(RgnHandle dstRgn);

// ---------------------------------------------------------------------------------------------
// Polygons

struct MacPolygon {
  SInt16 polySize;  // bytes: 10 + 4 * points
  Rect polyBBox;
  Point polyPoints[1];
};
using PolyPtr = MacPolygon*;
using PolyHandle = PolyPtr*;

PolyHandle OpenPoly();  // records MoveTo/MacLineTo of the current port until ClosePoly
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);  // even-odd fill
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

// ---------------------------------------------------------------------------------------------
// Ports

struct CQDProcs;
using CQDProcsPtr = CQDProcs*;
struct Picture;
using PicHandle = Picture**;

// One port record for colour ports, offscreen worlds and window ports (GrafPtr, CGrafPtr and
// GWorldPtr are the same type here, so no casts between them are needed).
struct CGrafPort {
  SInt16 device;
  PixMapHandle portPixMap;  // every port has one (1-bit worlds too)
  SInt16 portVersion;       // 0xC000: colour port (always)
  Handle grafVars;
  SInt16 chExtra;
  SInt16 pnLocHFrac;
  Rect portRect;
  RgnHandle visRgn;   // worlds: their bounds
  RgnHandle clipRgn;  // wide open (-32768 .. 32767) after creation
  Pattern bkPat;
  RGBColor rgbFgColor;  // black after creation
  RGBColor rgbBkColor;  // white after creation
  Point pnLoc;
  Point pnSize;
  SInt16 pnMode;
  Pattern pnPat;
  Pattern fillPat;
  SInt16 pnVis;  // below 0 hides the pen
  SInt16 txFont;
  Style txFace;
  SInt16 txMode;
  SInt16 txSize;  // 0: the default size (12)
  Fixed spExtra;
  RGBColor rgbOpColor;    // blend weight and pin colour for the arithmetic modes
  Handle picSave;         // picture being recorded (internal state), null when none
  Handle rgnSave;         // region being recorded (internal state)
  Handle polySave;        // polygon being recorded (internal state)
  CQDProcsPtr grafProcs;  // null: the standard bottlenecks
  // Our own fields.
  GDHandle portDevice;
  UInt32 portFlags;    // kPortIsWorld, kPortOwnsPixels ...
  UInt32 pixelsState;  // pixelsLocked ...
  SInt16 windowKind;   // window ports: the kind the window layer gives (>= 20000 class library)
  intptr_t refCon;     // window ports: the owner's value (an LWindow* for class-library windows)
  void* nativeWindow;  // window ports: the HWND
  void* native;        // backend state (DIB section and memory DC), made lazily; null on host
  CGrafPort* backing;  // window ports: the world that holds their pixels on a backend without GDI
};
using CGrafPtr = CGrafPort*;
using GrafPtr = CGrafPort*;
using GrafPort = CGrafPort;
using GWorldPtr = CGrafPort*;
using WindowPtr = CGrafPort*;

enum : UInt32 {
  kPortIsWorld = 1u << 0,
  kPortOwnsPixels = 1u << 1,  // pixel memory allocated by NewGWorld (page-aligned, whole pages)
  kPortIsWindow = 1u << 2,
};

// The current port. MacSetPort(null) is ignored.
void MacSetPort(GrafPtr port);
void GetPort(GrafPtr* port);
GrafPtr GetQDPort();  // the current port, for code that wants it as a value
// The current port and device together. gdh null keeps the world's own device.
void SetGWorld(CGrafPtr port, GDHandle gdh);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
// The window manager's port: a window-kind port the size of the main screen.
void GetCWMgrPort(CGrafPtr* port);
// The screen's pixel map; its baseAddr is (Ptr)-1 (drawing to screens goes through the backend).
PixMapHandle GetGDevPixMap(GDHandle gdh);

PixMapHandle GetPortPixMap(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* rect);  // portRect
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Moves the local coordinate system: portRect and the pixel map's bounds are given the new top
// left, the visible region follows; the clip region stays in local coordinates as on the Mac.
void SetOrigin(SInt16 h, SInt16 v);
// Puts back what a fresh port has: pen, colours, patterns, text state, op colour, clip wide open.
void ResetPortState(CGrafPtr port);

bool IsPortColor(CGrafPtr port);   // true for every port of this layer
bool IsWindowPort(CGrafPtr port);  // pixel map baseAddr == (Ptr)-1

// Window ports, for the window layer. For now every build draws them into a 'BGRA' backing world
// (port->backing) the size of bounds; the Windows layer presents it (or draws through GDI itself).
CGrafPtr NewWindowPort(void* nativeWindow, const Rect* bounds);
void DisposeWindowPort(CGrafPtr port);
void* GetPortNativeWindow(CGrafPtr port);
CGrafPtr GetNativeWindowPort(void* nativeWindow);  // the port made for a window, or null
// A window's content changed size: the port and its backing world take width x height from the
// port's current top-left (its origin stays), keeping the pixels both sizes share. A visible region
// that was the old port rectangle becomes the new one; any other is the caller's and stays.
// paramErr for a non-window port or an empty size; memFullErr leaves the port as it was.
OSErr ResizeWindowPort(CGrafPtr port, SInt16 width, SInt16 height);

// Backend handles. Offscreen worlds that own their pixels in a GDI layout ('BGRA', '24BG', 'L555',
// 'L565', 1-bit, 2/4/8 indexed and greys with GDI's row bytes): a memory DC with a DIB section
// selected that shares the world's very pages (made on first request, freed with the world or by
// ReleasePortNative); GDI output shows in the pixels after GdiFlush, which GetPortHDC calls. Other
// worlds, window ports (the caller uses GetDC) and every port on host: null.
void* GetPortHDC(CGrafPtr port);
void* GetPortHBITMAP(CGrafPtr port);
// Drops the port's DC and bitmap (they are made again on the next request), e.g. before the
// pixels move.
void ReleasePortNative(CGrafPtr port);
// A region as a native region (HRGN) the caller deletes; null on host.
void* MacRegionToNativeRegion(RgnHandle rgn);

// ---------------------------------------------------------------------------------------------
// Offscreen worlds

using GWorldFlags = UInt32;
enum : GWorldFlags {
  pixPurge = 1u << 0,
  noNewDevice = 1u << 1,
  useTempMem = 1u << 2,
  keepLocal = 1u << 3,
  useDistantHdwrMem = 1u << 4,
  useLocalHdwrMem = 1u << 5,
  pixelsPurgeable = 1u << 6,
  pixelsLocked = 1u << 7,  // GetPixelsState: already locked
  kAllocDirectDrawSurface = 1u << 14,
  kNativeEndianPixMap = 1u << 8,
  // UpdateGWorld results
  mapPix = 1u << 16,
  newDepth = 1u << 17,
  alignPix = 1u << 18,
  newRowBytes = 1u << 19,
  reallocPix = 1u << 20,
  clipPix = 1u << 28,
  stretchPix = 1u << 29,
  ditherPix = 1u << 30,
  gwFlagErr = 1u << 31,
};

enum : UInt32 { kQDPageSize = 4096 };

// A world of the given depth (0 is taken as 32), bounds and colour table (null: the format's
// standard table; an indexed world keeps its own copy). Pixels start page-aligned and the pixel
// memory is padded to whole pages; rows are top-down and row bytes are a multiple of 4. Pixels are
// cleared to white (all zero for indexed and 1-bit, the colour white for direct formats). The port
// is black on white, pen normal, clip wide open, visRgn = bounds, and is not made current.
// Errors: paramErr (empty bounds, unknown depth, row bytes or size beyond 2 GB), cNoMemErr,
// memFullErr; *offscreenGWorld is null on failure.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
// The same by pixel format (any format above).
OSErr QTNewGWorld(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* boundsRect,
                  CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
// Over a caller's pixels (not owned, never freed) with explicit row bytes (at least the row's
// bytes).
QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* boundsRect,
                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer,
                       SInt32 rowBytes);
void DisposeGWorld(GWorldPtr offscreenGWorld);  // the current port falls back to the screen port

// The same format and width and height: re-targets the world in place for the new bounds (pixel map
// bounds, portRect, visRgn, clip wide open; pixels kept) and returns 0. Another depth or size makes
// new pixels (contents white) and returns reallocPix; gwFlagErr with QDError on failure, the world
// unchanged. Depth 0 keeps the world's format.
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);
// Locking is counted only as a flag (as on the Mac, not nested). LockPixels answers false when the
// pixels were released (ReleaseGWorldPixels) and not yet given back.
bool LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);  // pixelsLocked, pixelsPurgeable
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
void AllowPurgePixels(PixMapHandle pm);
void NoPurgePixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);  // null when released
// Bytes of the world's pixel memory: rows * row bytes rounded up to whole pages (for direct I/O).
UInt32 GetGWorldPixelBytes(GWorldPtr offscreenGWorld);
// For paging by the layer above: frees the pixel memory of a world that owns it (baseAddr null,
// LockPixels false), and gives new, uninitialised memory of the same size back. paramErr when the
// world does not own its pixels or is locked; memFullErr when memory is short.
OSErr ReleaseGWorldPixels(GWorldPtr offscreenGWorld);
OSErr ReallocateGWorldPixels(GWorldPtr offscreenGWorld);

// ---------------------------------------------------------------------------------------------
// Pen, patterns and colours (all on the current port)

void PenSize(SInt16 width, SInt16 height);
void PenMode(SInt16 mode);  // patCopy, patOr, patXor, patBic, notPat* (srcXor etc. taken as pat*)
void PenPat(const Pattern* pat);
void PenNormal();  // size 1x1, patCopy, black pattern
void HidePen();
void ShowPen();
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void GetPen(Point* pt);
void MoveTo(SInt16 h, SInt16 v);
void Move(SInt16 dh, SInt16 dv);
void MacLineTo(SInt16 h, SInt16 v);
void Line(SInt16 dh, SInt16 dv);
void BackPat(const Pattern* pat);

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void OpColor(const RGBColor* color);
void GetCPixel(SInt16 h, SInt16 v, RGBColor* cPix);  // white outside the port's pixels
void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix);
// Classic eight-colour constants for ForeColor/BackColor.
enum : SInt32 {
  whiteColor = 30,
  blackColor = 33,
  yellowColor = 69,
  magentaColor = 137,
  redColor = 205,
  cyanColor = 273,
  greenColor = 341,
  blueColor = 409,
};
void ForeColor(SInt32 color);
void BackColor(SInt32 color);

// Standard patterns.
Pattern* GetQDGlobalsBlack(Pattern* pat);
Pattern* GetQDGlobalsWhite(Pattern* pat);
Pattern* GetQDGlobalsGray(Pattern* pat);  // 50 % checkerboard, 0xAA 0x55 ...
Pattern* GetQDGlobalsLightGray(Pattern* pat);
Pattern* GetQDGlobalsDarkGray(Pattern* pat);
// The QuickDraw pseudo-random generator (x * 16807 mod 2^31 - 1) and its seed.
SInt16 Random();
SInt32 GetQDGlobalsRandomSeed();
void SetQDGlobalsRandomSeed(SInt32 seed);

// ---------------------------------------------------------------------------------------------
// Rectangles and points (Mac prefix where Win32 has the same name)

void MacSetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void MacOffsetRect(Rect* r, SInt16 dh, SInt16 dv);
void MacInsetRect(Rect* r, SInt16 dh, SInt16 dv);
bool SectRect(const Rect* a, const Rect* b, Rect* dst);  // false (dst empty, all 0) when disjoint
void MacUnionRect(const Rect* a, const Rect* b, Rect* dst);
bool MacEqualRect(const Rect* a, const Rect* b);
bool EmptyRect(const Rect* r);  // right <= left or bottom <= top
bool MacPtInRect(Point pt, const Rect* r);
void Pt2Rect(Point a, Point b, Rect* dst);
void SetPt(Point* pt, SInt16 h, SInt16 v);
bool EqualPt(Point a, Point b);
void LocalToGlobal(Point* pt);  // offscreen ports: unchanged; window ports: by the window's origin
void GlobalToLocal(Point* pt);

// ---------------------------------------------------------------------------------------------
// Shapes (current port; pen size, mode and pattern for Frame/Paint, background for Erase)

void MacFrameRect(const Rect* r);  // inner outline of pen width
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void MacInvertRect(const Rect* r);
void MacFillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void EraseRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void InvertRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void FillRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight, const Pattern* pat);
// Angles in degrees clockwise from 12 o'clock.
void FrameArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void PaintArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void EraseArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void InvertArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void FillArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle, const Pattern* pat);
void MacFrameRgn(RgnHandle rgn);  // inner outline of pen size
void MacPaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void MacInvertRgn(RgnHandle rgn);
void MacFillRgn(RgnHandle rgn, const Pattern* pat);
// Scrolls the port's pixels inside r; the uncovered part is erased and, if updateRgn is given,
// returned in it.
void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn);

// Clip region of the current port (copied, never shared).
void ClipRect(const Rect* r);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);

// ---------------------------------------------------------------------------------------------
// Text. The core has one built-in bitmap face (5 x 9 glyphs, 6-pixel advance; ascent 8, descent 2,
// leading 1, all times the scale): sizes up to 13 draw at scale 1, larger ones at (size + 4) / 9,
// at most 32. Every font number draws with it. The Windows backend may
// draw GDI text into the pixels instead. Text is Mac Roman bytes; codes without a glyph draw a box.

enum : SInt16 {
  systemFont = 0,
  applFont = 1,
  kFontIDNewYork = 2,
  kFontIDGeneva = 3,
  kFontIDMonaco = 4
};
enum : SInt16 { kSystemFontDefault = -1 };

void TextFont(SInt16 font);
void TextFace(
    Style face);  // bold: one pixel wider per glyph; italic: slanted; underline; others ignored
void TextMode(SInt16 mode);  // srcOr (default), srcCopy (background behind glyphs), srcXor, srcBic
void TextSize(SInt16 size);  // 0: default (12)
void DrawChar(SInt16 ch);
void DrawString(ConstStr255Param s);  // at the pen, baseline at pen.v; the pen advances
void MacDrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);  // Win32 has DrawText
SInt16 CharWidth(SInt16 ch);
SInt16 StringWidth(ConstStr255Param s);
SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
void GetFontInfo(FontInfo* info);
// Metrics of the built-in face at a size and face, without a port.
void GetBuiltInFontInfo(SInt16 size, Style face, FontInfo* info);

// TextEdit's static box: word-wrapped lines in box, justification teFlushDefault/teFlushLeft 0,
// teCenter 1, teFlushRight -1; clipped to box; erases box first.
enum : SInt16 { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just);

// ---------------------------------------------------------------------------------------------
// CopyBits and CopyMask
//
// Copies srcRect of srcBits to dstRect of dstBits, scaling by nearest neighbour (each destination
// pixel takes the source pixel under its centre). Either BitMap may be a PixMap (IsPixMap). The
// copy is clipped to both bitmaps' bounds, to maskRgn (destination coordinates) when given, and,
// when dstBits is the current port's pixel map, to its visRgn and clipRgn; that case also goes
// through the port's bitsProc (so an open picture records it and nothing is drawn). Any pair of
// formats converts through 32-bit ARGB: indexed pixels through their colour tables (to indexed
// destinations by the exact entry, else the nearest), greys by the luma weights 77/150/29
// (rounded), to 1 bit by the same luma: below 128 a set (black) bit, 128 and above a clear (white)
// one. Modes: srcCopy, srcOr, srcXor, srcBic, notSrc*, blend, addPin, addOver, subPin, transparent,
// addMax, subOver, adMin, ditherCopy (= srcCopy), hilite (= srcXor);
// pattern modes count as their source modes. The source modes (0-7) colourise with the port's
// foreground and background unless those are black and white. The boolean modes treat black as ink
// (srcOr darkens, srcXor with black inverts, srcBic with black paints white) and keep the
// destination's alpha; the arithmetic modes work on all four channels. A source overlapping the
// destination in the same pixels is read before it is overwritten. QDError: paramErr for a null or
// unknown bitmap.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, SInt16 mode, RgnHandle maskRgn);
// srcCopy through a mask scaled from maskRect onto dstRect. A 1-bit mask copies where its bits are
// set; a deeper mask blends source and destination by its grey level (black: the source, white:
// the destination). maskBits null copies everything. Clipped as CopyBits is, but never recorded.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);
// CopyMask with a transfer mode and mask region.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, SInt16 mode,
                  RgnHandle maskRgn);

// ---------------------------------------------------------------------------------------------
// Bottleneck procedures. A port whose grafProcs is set calls them for each drawing primitive; the
// Std procs draw (and record into an open picture). SetStdCProcs fills a table with the Std procs,
// so a caller can replace a few.

using GrafVerb = SInt16;
enum : GrafVerb {
  kQDGrafVerbFrame = 0,
  kQDGrafVerbPaint = 1,
  kQDGrafVerbErase = 2,
  kQDGrafVerbInvert = 3,
  kQDGrafVerbFill = 4
};

using QDTextProcPtr = void (*)(SInt16 byteCount, const void* textBuf, Point numer, Point denom);
using QDLineProcPtr = void (*)(Point newPt);
using QDRectProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDRRectProcPtr = void (*)(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
using QDOvalProcPtr = void (*)(GrafVerb verb, const Rect* r);
using QDArcProcPtr = void (*)(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
using QDPolyProcPtr = void (*)(GrafVerb verb, PolyHandle poly);
using QDRgnProcPtr = void (*)(GrafVerb verb, RgnHandle rgn);
using QDBitsProcPtr = void (*)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                               SInt16 mode, RgnHandle maskRgn);
using QDCommentProcPtr = void (*)(SInt16 kind, SInt16 dataSize, Handle dataHandle);
using QDTxMeasProcPtr = SInt16 (*)(SInt16 byteCount, const void* textAddr, Point* numer,
                                   Point* denom, FontInfo* info);
using QDGetPicProcPtr = void (*)(void* dataPtr, SInt16 byteCount);
using QDPutPicProcPtr = void (*)(const void* dataPtr, SInt16 byteCount);
using QDOpcodeProcPtr = void (*)(const Rect* fromRect, const Rect* toRect, UInt16 opcode,
                                 SInt16 version);

struct CQDProcs {
  QDTextProcPtr textProc;
  QDLineProcPtr lineProc;
  QDRectProcPtr rectProc;
  QDRRectProcPtr rRectProc;
  QDOvalProcPtr ovalProc;
  QDArcProcPtr arcProc;
  QDPolyProcPtr polyProc;
  QDRgnProcPtr rgnProc;
  QDBitsProcPtr bitsProc;  // every CopyBits into the port, and every pixel map a picture draws
  QDCommentProcPtr commentProc;
  QDTxMeasProcPtr txMeasProc;
  QDGetPicProcPtr getPicProc;  // DrawPicture reads the picture's bytes through it
  QDPutPicProcPtr putPicProc;  // a recording picture's bytes pass through it
  QDOpcodeProcPtr opcodeProc;
  void* newProc1;
  void* glyphsProc;
  void* printerStatusProc;
  void* newProc4;
  void* newProc5;
  void* newProc6;
};
using QDProcs = CQDProcs;

void SetStdCProcs(CQDProcs* procs);
inline void SetStdProcs(CQDProcs* procs) { SetStdCProcs(procs); }
void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs);  // null: the standard ones
CQDProcsPtr GetPortGrafProcs(CGrafPtr port);

void StdText(SInt16 byteCount, const void* textAddr, Point numer, Point denom);
void StdLine(Point newPt);
void StdRect(GrafVerb verb, const Rect* r);
void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight);
void StdOval(GrafVerb verb, const Rect* r);
void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle);
void StdPoly(GrafVerb verb, PolyHandle poly);
void StdRgn(GrafVerb verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
             RgnHandle maskRgn);
void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);
SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point* numer, Point* denom,
                 FontInfo* info);
void StdGetPic(void* dataPtr, SInt16 byteCount);
void StdPutPic(const void* dataPtr, SInt16 byteCount);
void StdOpcode(const Rect* fromRect, const Rect* toRect, UInt16 opcode, SInt16 version);
