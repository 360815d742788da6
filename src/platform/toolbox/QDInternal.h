// QuickDraw's internals shared by its source files: region bands, pixel-format traits, the
// span painter and the per-port recording state.
#pragma once

#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/toolbox/Div255.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

namespace qd {

void SetError(OSErr err);

// --- Regions --------------------------------------------------------------------------------
// A region in memory: bands sorted by top, not overlapping, no empty band, neighbours with equal
// spans merged; spans sorted, half-open, not touching. Coordinates are 32-bit here and clamped to
// 16 bits only when stored in a handle.
struct Band {
  int32_t top;
  int32_t bottom;
  std::vector<int32_t> xs;  // left, right pairs
};

struct Region {
  std::vector<Band> bands;

  bool Empty() const { return bands.empty(); }
  void Bounds(int32_t* l, int32_t* t, int32_t* r, int32_t* b) const;
  bool IsRect() const { return bands.size() == 1 && bands[0].xs.size() == 2; }
  static Region FromRect(int32_t l, int32_t t, int32_t r, int32_t b);
  // Appends a band below the last one, merging and normalising as it goes.
  void AppendBand(int32_t top, int32_t bottom, std::vector<int32_t> xs);
  void Offset(int32_t dh, int32_t dv);
};

enum class RgnOp { kSect, kUnion, kDiff, kXor };
Region Combine(const Region& a, const Region& b, RgnOp op);
Region Inset(const Region& r, int32_t dh, int32_t dv);
// Rows of spans, one per row from top: builds a normalised region.
struct RowSpans {
  int32_t top = 0;
  std::vector<std::vector<int32_t>> rows;  // each unsorted pairs; overlaps allowed (unioned)
};
Region FromRowSpans(RowSpans& rs);

Region Load(RgnHandle rgn);                  // a malformed handle reads as empty
void Store(const Region& r, RgnHandle rgn);  // sets QDError rgnOverflowErr when too large

// Shapes as regions.
Region OvalRegion(int32_t l, int32_t t, int32_t r, int32_t b);
Region RoundRectRegion(int32_t l, int32_t t, int32_t r, int32_t b, int32_t ow, int32_t oh);
Region ArcRegion(int32_t l, int32_t t, int32_t r, int32_t b, int32_t start, int32_t arc,
                 const Rect& within);
struct Edge {
  double x0, y0, x1, y1;
};
// Rows outside [minRow, maxRow) are left out (callers pass their clip's rows).
Region EvenOddRegion(const std::vector<Edge>& edges, int32_t minRow = INT32_MIN,
                     int32_t maxRow = INT32_MAX);

// Nearest-neighbour mapping shared by CopyBits, MapRgn and DrawPicture: destination coordinate d of
// a span starting at d0 with dn pixels maps to the source pixel under its centre, in a span at s0
// of sn pixels: s0 + floor((2 (d - d0) + 1) sn / 2 dn).
inline int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }
inline int64_t MapCoord(int64_t d, int64_t d0, int64_t dn, int64_t s0, int64_t sn) {
  return s0 + FloorDiv((2 * (d - d0) + 1) * sn, 2 * dn);
}

using pixel::Div255;
inline uint16_t ReadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// --- Pixels ---------------------------------------------------------------------------------
// ARGB as one 32-bit value: a << 24 | r << 16 | g << 8 | b.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}
inline uint32_t ArgbFromRGB(const RGBColor& c) {
  return Argb(0, c.red >> 8, c.green >> 8, c.blue >> 8);
}
inline uint32_t Luma(uint32_t argb) {
  return (77 * ((argb >> 16) & 255) + 150 * ((argb >> 8) & 255) + 29 * (argb & 255) + 128) >> 8;
}

// An indexed format's table as ARGB values, with an inverse for stores: exact entries first (the
// first index of a colour wins), then the nearest entry, memoised.
struct Palette {
  uint32_t entries[256] = {};
  int count = 0;
  std::unordered_map<uint32_t, uint8_t> exact;
  std::unordered_map<uint32_t, uint8_t> nearest;
  void Set(CTabHandle ctab, int bits);
  void SetGrey(int bits);
  uint8_t Index(uint32_t argb);
};

struct Format {
  OSType format;
  int bits;
  bool indexed;  // 1, 2, 4, 8 with a table
  bool grey;     // indexed greys: index = levels - 1 - grey, computed
  bool alpha;
  void (*loadRow)(const uint8_t* row, int32_t x, int32_t n, uint32_t* out, Palette* pal);
  void (*storeRow)(uint8_t* row, int32_t x, int32_t n, const uint32_t* in, Palette* pal);
};
const Format* FindFormat(OSType format);  // null when unknown
OSType ToolboxFormatForDepth(int depth);

// A bitmap resolved for pixel access.
struct Raster {
  uint8_t* base = nullptr;
  int32_t rowBytes = 0;
  Rect bounds = {};
  const Format* format = nullptr;
  CTabHandle ctab = nullptr;
  uint8_t* Row(int32_t v) const { return base + int64_t(v - bounds.top) * rowBytes; }
};
// false (paramErr) for a null bitmap, unknown format or missing pixels.
bool ResolveRaster(const BitMap* bits, Raster* out);
// Window ports draw into their backing world.
bool PortRaster(CGrafPtr port, Raster* out);
// The backing world of the window port owning pm (baseAddr (Ptr)-1), or null.
CGrafPtr WindowBackingForPixMap(const PixMap* pm);
// Standard colour tables of the built-in ids, as ARGB entries; false for an unknown id.
bool StandardTable(int id, std::vector<uint32_t>* entries);

// The copy engine. clip, when given, is in destination coordinates and already includes the mask
// region; fg, bg and op are the colours of the source modes and arithmetic modes.
struct CopyColours {
  uint32_t fg = 0, bg = 0x00FFFFFF, op = 0x00FFFFFF;
};
void CopyRaster(const Raster& src, const Raster& dst, const Rect& srcRect, const Rect& dstRect,
                SInt16 mode, const Region* clip, const CopyColours& colours);
// The clip a CopyBits into the current port's own pixels gets (visRgn & clipRgn), or none.
CopyColours PortColours(CGrafPtr port);

// --- Painting -------------------------------------------------------------------------------
struct Ink {
  enum Kind { kPattern, kInvert, kSolid } kind = kSolid;
  Pattern pat = {};
  SInt16 mode = patCopy;
  uint32_t fg = 0;  // colours as ARGB (alpha 0, the pad byte)
  uint32_t bg = 0x00FFFFFF;
};
// Paints every span of rgn (already clipped by the caller) into the raster.
void PaintRegion(const Raster& dst, const Region& rgn, const Ink& ink);
// Clip of a port: visRgn & clipRgn & the raster's bounds.
Region PortClip(CGrafPtr port, const Raster& dst);

// The port's drawing: frames, fills ... through its bottlenecks (StdXxx if none).
void DrawShapeRegion(GrafVerb verb, const Region& shape, const Pattern* fillPat);

// --- Text -----------------------------------------------------------------------------------
struct Glyph {
  uint8_t rows[9];  // bit 4 leftmost of 5 columns; rows 0-6 above the baseline, 7-8 below
};
const Glyph& GlyphFor(uint8_t ch);
int TextScale(SInt16 size);

// --- Pictures -------------------------------------------------------------------------------
// Recording hooks, called by the Std procs when the current port is recording.
bool Recording(CGrafPtr port);
void RecordLine(CGrafPtr port, Point from, Point to);
void RecordShape(CGrafPtr port, UInt16 baseOpcode, GrafVerb verb, const Rect* r, const void* extra,
                 size_t extraSize);
void RecordRgn(CGrafPtr port, GrafVerb verb, RgnHandle rgn);
void RecordPoly(CGrafPtr port, GrafVerb verb, PolyHandle poly);
void RecordText(CGrafPtr port, const void* text, SInt16 byteCount);
void RecordBits(CGrafPtr port, const BitMap* src, const Rect* srcRect, const Rect* dstRect,
                SInt16 mode, RgnHandle maskRgn);
void RecordComment(CGrafPtr port, SInt16 kind, SInt16 dataSize, Handle data);
void ForgetPort(CGrafPtr port);  // a port going away drops its recording

// Region recording (OpenRgn).
bool RecordingRegion(CGrafPtr port);
void RegionAddLine(CGrafPtr port, Point from, Point to);
void RegionAddShape(CGrafPtr port, const Region& outline);

// Polygon recording (OpenPoly).
bool RecordingPoly(CGrafPtr port);
void PolyAddPoint(CGrafPtr port, Point pt, bool moveTo);

// --- Pixel memory and the native backend ---------------------------------------------------------
// Page-aligned pixel memory in whole pages. On Windows it is a section object, so a DIB section can
// later be made over the very same pages (token is the section handle); elsewhere a plain block.
struct PixelMemory {
  void* base = nullptr;
  void* token = nullptr;
};
bool AllocPixelMemory(uint32_t bytes, PixelMemory* out);
void FreePixelMemory(PixelMemory* mem);
// The section of a world's pixels (null when it has none, e.g. over a caller's buffer).
void* PixelSection(CGrafPtr port);

}  // namespace qd
