// Ports, offscreen worlds, pen, shapes and text of the portable QuickDraw core.
//
// Every shape becomes a qd::Region, is cut by the port's clip (visRgn & clipRgn & the pixel
// bounds) and painted span by span with an Ink (pattern and mode, or invert). Drawing calls go
// through the port's bottleneck table; the Std procs record into an open picture or region, or
// draw.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDInternal.h"

namespace {

// A port as this layer allocates it: the public record and what only the layer sees.
struct PortRecord : CGrafPort {
  // The token is what gets freed and base is the aligned address in use. Both stay empty for
  // worlds drawn into a caller's buffer.
  qd::PixelMemory mem;      // the page-aligned pixels of worlds that own them
  uint32_t pixelBytes = 0;  // rows * row bytes, padded to whole pages
  bool released = false;    // pixels released for paging
  // Recording.
  std::vector<qd::Edge> rgnEdges;
  // Framed shapes collected since OpenRgn, combined by xor; CloseRgn adds the lines from rgnEdges.
  qd::Region rgnShapes;
  bool rgnOpen = false;
  std::vector<Point> polyPoints;
  // Non-null marks a polygon as being recorded. The points gather in polyPoints and reach this
  // handle only in ClosePoly.
  PolyHandle polyOpen = nullptr;
};

// Holds only for ports made by NewPortRecord, which is how worlds and window ports alike are
// created here.
PortRecord* Rec(CGrafPtr port) { return static_cast<PortRecord*>(port); }

// The last recorded result. Region code writes it on failure only, while the calls that make
// worlds also write noErr.
OSErr gError = noErr;
// May be null, for instance after the current world is disposed. GetQDPort then falls back to the
// window manager port.
CGrafPtr gPort = nullptr;
GDHandle gDevice = nullptr;
// Made on first use by GetCWMgrPort and refused by DisposeWindowPort.
CGrafPtr gWMgrPort = nullptr;
SInt32 gRandomSeed = 1;
// The key is the dereferenced handle, so it must be read while the pixel map still exists.
std::unordered_map<PixMapPtr, PortRecord*> gPortsByPixMap;  // every port's pixel map
std::vector<CGrafPtr> gWindowPorts;
// Lives as long as the process: the screens' pixel maps are handed out and never disposed.
std::unordered_map<GDHandle, PixMapHandle>& DevicePixMaps() {
  static auto* maps = new std::unordered_map<GDHandle, PixMapHandle>();
  return *maps;
}

// One byte per row, highest bit leftmost; a 1 bit takes the foreground colour and a 0 bit the
// background.
const Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};
const Pattern kGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kLtGray = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
const Pattern kDkGray = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
const RGBColor kRGBBlack = {0, 0, 0};
const RGBColor kRGBWhite = {0xFFFF, 0xFFFF, 0xFFFF};

constexpr Rect kWideOpen = {-32768, -32768, 32767, 32767};

// Frees the memory only. baseAddr still holds the old address afterwards, so a port that lives on
// must have it reset by the caller.
void FreePixels(PortRecord* p) { qd::FreePixelMemory(&p->mem); }

// Page-aligned pixels in whole pages. null when memory is short.
Ptr AllocPixels(PortRecord* p, uint32_t bytes) {
  if (!qd::AllocPixelMemory(bytes, &p->mem)) return nullptr;
  return static_cast<Ptr>(p->mem.base);
}

// Gives a new world a white start. Does nothing when the pixel map has no reachable pixels.
void FillWhite(PixMapPtr pm) {
  qd::Raster r;
  if (!qd::ResolveRaster(reinterpret_cast<BitMap*>(pm), &r)) return;
  int32_t w = r.bounds.right - r.bounds.left, h = r.bounds.bottom - r.bounds.top;
  if (h <= 0) return;
  // In table formats white is taken to be index 0, so zeroing the bytes is enough.
  if (r.format->indexed || r.format->grey) {
    std::memset(r.base, 0, size_t(r.rowBytes) * size_t(h));
    return;
  }
  std::vector<uint32_t> white(size_t(std::max(w, 1)), 0x00FFFFFF);
  // The padding after the last pixel is zeroed too. The finished first row is then copied to the
  // others, which avoids converting each one.
  std::memset(r.base, 0, size_t(r.rowBytes));
  r.format->storeRow(r.base, 0, w, white.data(), nullptr);
  for (int32_t y = 1; y < h; ++y)
    std::memcpy(r.base + size_t(y) * size_t(r.rowBytes), r.base, size_t(r.rowBytes));
}

// Resets pen, colours, text and clip, and nothing else: the visible region, port rectangle, pixel
// map and bottleneck table stay, so ResetPortState can run on a port in use.
void InitPortState(CGrafPtr port) {
  // The top two bits are what IsPortColor looks for.
  port->portVersion = SInt16(0xC000);
  port->bkPat = kWhite;
  port->fillPat = kBlack;
  port->rgbFgColor = kRGBBlack;
  port->rgbBkColor = kRGBWhite;
  port->rgbOpColor = kRGBWhite;
  port->pnLoc = Point{0, 0};
  port->pnSize = Point{1, 1};
  port->pnMode = patCopy;
  port->pnPat = kBlack;
  port->pnVis = 0;
  port->txFont = 0;
  port->txFace = normal;
  port->txMode = srcOr;
  port->txSize = 0;
  port->spExtra = 0x00010000;
  if (port->clipRgn) RectRgn(port->clipRgn, &kWideOpen);
}

// Fills a pixel map for a format and bounds; row bytes and table as given.
void SetUpPixMap(PixMapHandle pm, const qd::Format* f, const Rect& bounds, CTabHandle table) {
  // Leaves the base address and row bytes to the caller. The pixel map takes over table, so
  // callers pass a copy or null and must not dispose it afterwards.
  PixMap& p = **pm;
  p.bounds = bounds;
  p.pmVersion = 4;
  p.packType = 0;
  p.packSize = 0;
  p.hRes = p.vRes = 0x00480000;
  // Grey formats are described publicly like indexed ones, with one component and a table.
  bool indexed = f->indexed || f->grey;
  p.pixelType = indexed ? 0 : RGBDirect;
  p.pixelSize = SInt16(f->bits);
  // Direct formats with 32 or 64 bits have 4 components and 16-bit grey has 1; the others have 3.
  // A 16-bit colour format thus reports 3 components of 5 bits.
  p.cmpCount = SInt16(
      indexed ? 1
              : (f->bits == 32 || f->bits == 64 ? 4 : (f->format == k16GrayPixelFormat ? 1 : 3)));
  p.cmpSize = SInt16(indexed ? f->bits
                             : (f->bits == 16 ? (f->format == k16GrayPixelFormat ? 16 : 5)
                                              : (f->bits == 64 ? 16 : 8)));
  p.pixelFormat = f->format;
  // Without this, setting up a map a second time would leak its earlier table.
  if (p.pmTable) DisposeCTable(p.pmTable);
  p.pmTable = table;
}

// Each world disposes its own table, so it must not share the caller's handle.
CTabHandle CopyTable(CTabHandle src) {
  if (src == nullptr) return nullptr;
  Handle h = Handle(src);
  if (HandToHand(&h) != noErr) return nullptr;
  return CTabHandle(h);
}

// Makes a port with its regions and an unconfigured pixel map, all or nothing. Format, pixels,
// flags and visible region are set afterwards by MakeWorld or NewWindowPort.
PortRecord* NewPortRecord() {
  PortRecord* p = new (std::nothrow) PortRecord();
  if (p == nullptr) return nullptr;
  p->visRgn = NewRgn();
  p->clipRgn = NewRgn();
  p->portPixMap = NewPixMap();
  if (p->visRgn == nullptr || p->clipRgn == nullptr || p->portPixMap == nullptr) {
    DisposeRgn(p->visRgn);
    DisposeRgn(p->clipRgn);
    DisposePixMap(p->portPixMap);
    delete p;
    return nullptr;
  }
  InitPortState(p);
  // Registered here so that a bare pixel map can be traced back to its port, as PortOf and
  // WindowBackingForPixMap do.
  gPortsByPixMap[*p->portPixMap] = p;
  return p;
}

// Undoes NewPortRecord. Links from outside are cut first, while the record is still whole. A
// window's backing world is not touched, so DisposeWindowPort has to deal with it.
void DeletePortRecord(PortRecord* p) {
  qd::ForgetPort(p);
  ReleasePortNative(p);
  if (gPort == p) gPort = nullptr;
  // Must come before DisposePixMap, since the key is read through the handle.
  gPortsByPixMap.erase(*p->portPixMap);
  // Pixels in a caller's buffer are not flagged as owned and stay untouched.
  if (p->portFlags & kPortOwnsPixels) FreePixels(p);
  DisposeRgn(p->visRgn);
  DisposeRgn(p->clipRgn);
  DisposePixMap(p->portPixMap);
  // A polygon still being recorded belongs to the port and goes with it.
  if (p->polyOpen) KillPoly(p->polyOpen);
  delete p;
}

// Row bytes and padded size of a world; false when beyond 2 GB.
bool WorldGeometry(const qd::Format* f, const Rect& b, uint32_t* rowBytes, uint32_t* bytes) {
  // Calculates in 64 bits so that no product can wrap before the size test.
  int64_t w = int64_t(b.right) - b.left, h = int64_t(b.bottom) - b.top;
  if (w <= 0 || h <= 0) return false;
  // Rounds each row up to whole 4-byte units: 10 pixels of 16 bits are 160 bits, or 20 bytes,
  // while 3 pixels of 8 bits take 4 bytes.
  int64_t rb = ((w * f->bits + 31) / 32) * 4;
  int64_t total = rb * h;
  int64_t padded = (total + kQDPageSize - 1) / kQDPageSize * kQDPageSize;
  if (padded > 0x7FFFF000) return false;
  *rowBytes = uint32_t(rb);
  *bytes = uint32_t(padded);
  return true;
}

// Common ground of all world makers. With a null buffer the world allocates and owns its pixels;
// otherwise it draws into the caller's memory. *out stays null unless everything succeeds.
OSErr MakeWorld(GWorldPtr* out, OSType format, const Rect* bounds, CTabHandle ctab, GDHandle gdev,
                Ptr buffer, int64_t rowBytesIn) {
  if (out == nullptr) return paramErr;
  *out = nullptr;
  const qd::Format* f = qd::FindFormat(format);
  uint32_t rowBytes = 0, bytes = 0;
  if (f == nullptr || bounds == nullptr || !WorldGeometry(f, *bounds, &rowBytes, &bytes))
    return paramErr;
  if (buffer != nullptr) {
    // A caller's rows may lack the rounding to 4 bytes but must hold all pixels: 3 pixels of 8
    // bits need 3 bytes, even though WorldGeometry says 4.
    if (rowBytesIn < int64_t(rowBytes) - 3 ||
        rowBytesIn * 8 < (int64_t(bounds->right) - bounds->left) * f->bits ||
        rowBytesIn > 0x7FFFFFFF) {
      return paramErr;
    }
    rowBytes = uint32_t(rowBytesIn);
  }
  CTabHandle table = nullptr;
  if (f->indexed || f->grey) {
    // The caller's table is used for indexed formats only. Grey formats, and indexed ones without
    // a table, get the standard one.
    table = ctab != nullptr && f->indexed
                ? CopyTable(ctab)
                : GetCTable(SInt16(f->grey ? f->format : OSType(f->bits)));
    if (table == nullptr) return cNoMemErr;
  }
  PortRecord* p = NewPortRecord();
  if (p == nullptr) {
    // Up to SetUpPixMap the table belongs to nobody else, so it is disposed here. Later failures
    // leave it to DeletePortRecord.
    DisposeCTable(table);
    return memFullErr;
  }
  SetUpPixMap(p->portPixMap, f, *bounds, table);
  // The ownership flag is not set yet, so a failure here or in the allocation deletes the record
  // without trying to free pixels.
  if (QTSetPixMapHandleRowBytes(p->portPixMap, rowBytes) != noErr) {
    DeletePortRecord(p);
    return memFullErr;
  }
  if (buffer == nullptr) {
    Ptr pixels = AllocPixels(p, bytes);
    if (pixels == nullptr) {
      DeletePortRecord(p);
      return memFullErr;
    }
    p->pixelBytes = bytes;
    (**p->portPixMap).baseAddr = pixels;
    p->portFlags = kPortIsWorld | kPortOwnsPixels;
    // Only pixels allocated here are whitened; a caller's buffer keeps its contents.
    FillWhite(*p->portPixMap);
  } else {
    (**p->portPixMap).baseAddr = buffer;
    // Stops at the largest 32-bit value, as a caller's row bytes are not bound by the size limit
    // of WorldGeometry.
    p->pixelBytes =
        uint32_t(std::min<int64_t>(int64_t(rowBytes) * (bounds->bottom - bounds->top), 0xFFFFFFFF));
    p->portFlags = kPortIsWorld;
  }
  p->portRect = *bounds;
  RectRgn(p->visRgn, bounds);
  p->portDevice = gdev != nullptr ? gdev : GetMainDevice();
  *out = p;
  return noErr;
}

// Snapshot of the pen in the port's current colours. DrawVerb also starts from it and replaces
// pattern and mode for erase and fill.
qd::Ink PenInk(CGrafPtr port) {
  qd::Ink ink;
  ink.kind = qd::Ink::kPattern;
  ink.pat = port->pnPat;
  ink.mode = port->pnMode;
  ink.fg = qd::ArgbFromRGB(port->rgbFgColor);
  ink.bg = qd::ArgbFromRGB(port->rgbBkColor);
  return ink;
}

// An all-ones pattern in copy mode paints c on each pixel, whatever the pen is set to.
qd::Ink SolidInk(CGrafPtr port, const RGBColor& c) {
  qd::Ink ink;
  ink.kind = qd::Ink::kPattern;
  ink.pat = kBlack;
  ink.mode = patCopy;
  ink.fg = qd::ArgbFromRGB(c);
  ink.bg = qd::ArgbFromRGB(port->rgbBkColor);
  return ink;
}

// The meeting point of shapes, lines, text and single pixels. The clip is applied here because
// PaintRegion trusts its region to lie inside the raster.
void PaintClipped(CGrafPtr port, const qd::Region& shape, const qd::Ink& ink) {
  qd::Raster dst;
  if (!qd::PortRaster(port, &dst)) return;
  qd::Region clipped = qd::Combine(shape, qd::PortClip(port, dst), qd::RgnOp::kSect);
  qd::PaintRegion(dst, clipped, ink);
}

// A null result means the port has no table of its own, and the Std procs are called directly.
CQDProcs* Procs(CGrafPtr port) { return port ? port->grafProcs : nullptr; }

qd::Region RectRegion(const Rect* r) {
  return qd::Region::FromRect(r->left, r->top, r->right, r->bottom);
}

}  // namespace

namespace qd {

void SetError(OSErr err) { gError = err; }

// Null for worlds in a caller's buffer, since their memory did not come from AllocPixelMemory.
void* PixelSection(CGrafPtr port) {
  if (port == nullptr || !(port->portFlags & kPortOwnsPixels)) return nullptr;
  return Rec(port)->mem.token;
}

bool PortRaster(CGrafPtr port, Raster* out) {
  if (port == nullptr || port->portPixMap == nullptr) return false;
  return ResolveRaster(reinterpret_cast<const BitMap*>(*port->portPixMap), out);
}

// The cast serves the lookup only. Returns null for a pixel map that belongs to no port of this
// layer.
CGrafPtr WindowBackingForPixMap(const PixMap* pm) {
  auto it = gPortsByPixMap.find(const_cast<PixMapPtr>(pm));
  if (it == gPortsByPixMap.end()) return nullptr;
  return it->second->backing;
}

// Starts from the raster's bounds, so that wide-open regions can never lead painting outside the
// pixels.
Region PortClip(CGrafPtr port, const Raster& dst) {
  Region r = Region::FromRect(dst.bounds.left, dst.bounds.top, dst.bounds.right, dst.bounds.bottom);
  r = Combine(r, Load(port->visRgn), RgnOp::kSect);
  return Combine(r, Load(port->clipRgn), RgnOp::kSect);
}

namespace {

// Inverts the bits of pixels [x0, x1) of an indexed row: the index complement, as the Mac does.
void InvertIndexed(uint8_t* row, int32_t x0, int32_t x1, int bits) {
  // Flips single bits up to a byte boundary, then whole bytes, then the rest. At 1 bit per pixel,
  // 3-20 flips bits 3-7, then byte 1, then bits 16-19.
  int64_t b0 = int64_t(x0) * bits, b1 = int64_t(x1) * bits;
  while (b0 < b1 && (b0 & 7)) {
    row[b0 >> 3] ^= uint8_t(0x80 >> (b0 & 7));
    ++b0;
  }
  while (b0 + 8 <= b1) {
    row[b0 >> 3] ^= 0xFF;
    b0 += 8;
  }
  while (b0 < b1) {
    row[b0 >> 3] ^= uint8_t(0x80 >> (b0 & 7));
    ++b0;
  }
}

constexpr uint32_t kRgb = 0x00FFFFFF, kA = 0xFF000000;

}  // namespace

// Paints each span of each row without any clipping, so rgn must already lie within dst.
void PaintRegion(const Raster& dst, const Region& rgn, const Ink& ink) {
  if (rgn.Empty()) return;
  Palette pal;
  if (dst.format->indexed) pal.Set(dst.ctab, dst.format->bits);
  std::vector<uint32_t> buf;
  // Up to 8 bits the stored index is complemented. Deeper formats have their RGB values
  // complemented instead.
  bool rawInvert = ink.kind == Ink::kInvert && dst.format->bits <= 8;
  SInt16 mode = ink.mode;
  // Modes outside the pattern range are folded onto the four basic ones by their low two bits, so
  // srcXor acts as patXor.
  if (mode < patCopy || mode > notPatBic) mode = SInt16(patCopy + (mode & 3));
  // Splits the mode: bit 2 swaps the roles of the pattern's ones and zeros, and the low two bits
  // choose copy, or, xor or bic.
  bool notPat = (mode - patCopy) & 4;
  int base = (mode - patCopy) & 3;
  for (const Band& band : rgn.bands) {
    for (int32_t y = band.top; y < band.bottom; ++y) {
      uint8_t* row = dst.Row(y);
      // The pattern is fixed to the coordinate system and not to the shape, so shapes painted side
      // by side join without a seam. The mask also works for negative rows.
      uint8_t patRow = ink.pat.pat[y & 7];
      for (size_t k = 0; k + 1 < band.xs.size(); k += 2) {
        int32_t x0 = band.xs[k], x1 = band.xs[k + 1], n = x1 - x0;
        // Row access counts from the raster's left edge, while regions and patterns use port
        // coordinates.
        int32_t rx = x0 - dst.bounds.left;
        if (rawInvert) {
          InvertIndexed(row, rx, rx + n, dst.format->bits);
          continue;
        }
        buf.resize(size_t(n));
        if (ink.kind == Ink::kInvert) {
          dst.format->loadRow(row, rx, n, buf.data(), &pal);
          for (uint32_t& c : buf) c ^= kRgb;
          dst.format->storeRow(row, rx, n, buf.data(), &pal);
          continue;
        }
        bool solid = patRow == 0 || patRow == 0xFF;
        // A plain row in copy mode replaces the pixels entirely, so the old ones need not be read.
        if (base == 0 && solid) {
          bool bit = (patRow != 0) != notPat;
          std::fill(buf.begin(), buf.end(), bit ? ink.fg : ink.bg);
          dst.format->storeRow(row, rx, n, buf.data(), &pal);
          continue;
        }
        dst.format->loadRow(row, rx, n, buf.data(), &pal);
        for (int32_t i = 0; i < n; ++i) {
          int32_t x = x0 + i;
          bool bit = ((patRow >> (7 - (x & 7))) & 1) != 0;
          uint32_t p = (bit != notPat) ? ink.fg : ink.bg;
          uint32_t& d = buf[size_t(i)];
          switch (base) {
            case 0:
              d = p;
              break;
            case 1:
              // Black is 0 in RGB, so the Mac's "or" becomes an AND here: a white p leaves d alone
              // and a black p makes it black. Alpha is kept.
              d = (d & p & kRgb) | (d & kA);
              break;
            case 2:
              // A black p inverts the pixel and a white one leaves it as it is.
              d = ((d ^ ~p) & kRgb) | (d & kA);
              break;
            default:
              // A black p turns the pixel white and a white one leaves it as it is.
              d = ((d | ~p) & kRgb) | (d & kA);
              break;
          }
        }
        dst.format->storeRow(row, rx, n, buf.data(), &pal);
      }
    }
  }
}

// Region and polygon recording state lives in the port record.
bool RecordingRegion(CGrafPtr port) { return port && Rec(port)->rgnOpen; }
void RegionAddLine(CGrafPtr port, Point from, Point to) {
  if (from.v == to.v) return;  // horizontal edges cross no row centre
  Rec(port)->rgnEdges.push_back(Edge{double(from.h), double(from.v), double(to.h), double(to.v)});
}
void RegionAddShape(CGrafPtr port, const Region& outline) {
  // Xor makes a shape framed inside another cut a hole, matching the even-odd rule used for the
  // lines.
  Rec(port)->rgnShapes = Combine(Rec(port)->rgnShapes, outline, RgnOp::kXor);
}
bool RecordingPoly(CGrafPtr port) { return port && Rec(port)->polyOpen != nullptr; }
// OpenPoly enters the pen position as the first point, so a size of 1 means no line has been drawn
// yet. Later MoveTo calls add nothing, and the outline runs on from its last point.
void PolyAddPoint(CGrafPtr port, Point pt, bool moveTo) {
  std::vector<Point>& pts = Rec(port)->polyPoints;
  if (moveTo && pts.size() == 1) {
    pts[0] = pt;  // a MoveTo before any line sets the start
    return;
  }
  if (moveTo && !pts.empty()) return;
  pts.push_back(pt);
}

}  // namespace qd

using qd::Region;

// Reading does not clear the value, so it may stem from a much earlier call.
OSErr QDError() { return gError; }

// --- Current port -------------------------------------------------------------------------------

void MacSetPort(GrafPtr port) {
  // A null port is ignored. The current device stays as it is; SetGWorld changes both.
  if (port != nullptr) gPort = port;
}

void GetPort(GrafPtr* port) {
  if (port == nullptr) return;
  if (gPort == nullptr) GetCWMgrPort(&gPort);
  *port = gPort;
}

// Used by all drawing calls to find their target. Without a current port, the window manager port
// is made current.
GrafPtr GetQDPort() {
  if (gPort == nullptr) GetCWMgrPort(&gPort);
  return gPort;
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
  if (port == nullptr) return;
  gPort = port;
  // The device named by the caller comes first, then the port's own, then the main one.
  gDevice = gdh != nullptr ? gdh : (port->portDevice ? port->portDevice : GetMainDevice());
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = GetQDPort();
  if (gdh) *gdh = gDevice != nullptr ? gDevice : GetMainDevice();
}

void GetCWMgrPort(CGrafPtr* port) {
  if (gWMgrPort == nullptr) {
    GDHandle main = GetMainDevice();
    // Rect lists top, left, bottom, right, so without a main device the port is 1024 wide and 768
    // high.
    Rect r = main ? (**main).gdRect : Rect{0, 0, 768, 1024};
    gWMgrPort = NewWindowPort(nullptr, &r);
  }
  if (port) *port = gWMgrPort;
}

// Each device gets one pixel map, made on first use and handed out again afterwards. The bounds
// are renewed on each call, so a changed screen size shows up in maps already given out.
PixMapHandle GetGDevPixMap(GDHandle gdh) {
  if (gdh == nullptr) return nullptr;
  auto it = DevicePixMaps().find(gdh);
  if (it != DevicePixMaps().end()) {
    (**it->second).bounds = (**gdh).gdRect;
    return it->second;
  }
  PixMapHandle pm = NewPixMap();
  if (pm == nullptr) return nullptr;
  SetUpPixMap(pm, qd::FindFormat(k32ARGBPixelFormat), (**gdh).gdRect, nullptr);
  (**pm).baseAddr = Ptr(-1);
  DevicePixMaps()[gdh] = pm;
  return pm;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }

// Returns rect in any case; without a port its contents are left unchanged.
Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (port && rect) *rect = port->portRect;
  return rect;
}

// The pointer is also the key in gPortsByPixMap, which lets WindowBackingForPixMap find the
// window's pixels from it.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  return port && port->portPixMap ? reinterpret_cast<const BitMap*>(*port->portPixMap) : nullptr;
}

void SetOrigin(SInt16 h, SInt16 v) {
  CGrafPtr port = GetQDPort();
  SInt16 dh = SInt16(h - port->portRect.left), dv = SInt16(v - port->portRect.top);
  if (dh == 0 && dv == 0) return;
  // Port rectangle, pixel bounds and visible region move together, so the same pixels stay visible
  // under new coordinates. The clip region and pen are not moved and keep their numbers.
  MacOffsetRect(&port->portRect, dh, dv);
  MacOffsetRect(&(**port->portPixMap).bounds, dh, dv);
  MacOffsetRgn(port->visRgn, dh, dv);
}

void ResetPortState(CGrafPtr port) {
  if (port) InitPortState(port);
}

bool IsPortColor(CGrafPtr port) {
  return port != nullptr && (port->portVersion & 0xC000) == 0xC000;
}

// Recognises a window by the marker base address -1, not by its flags.
bool IsWindowPort(CGrafPtr port) {
  return port != nullptr && port->portPixMap != nullptr && (**port->portPixMap).baseAddr == Ptr(-1);
}

// A window port consists of two ports: a 32-bit backing world that holds the pixels, and the port
// itself, whose pixel map carries only the marker address. If the second cannot be made, the first
// is disposed.
CGrafPtr NewWindowPort(void* nativeWindow, const Rect* bounds) {
  if (bounds == nullptr || EmptyRect(bounds)) return nullptr;
  GWorldPtr backing = nullptr;
  if (QTNewGWorld(&backing, k32BGRAPixelFormat, bounds, nullptr, nullptr, 0) != noErr)
    return nullptr;
  PortRecord* p = NewPortRecord();
  if (p == nullptr) {
    DisposeGWorld(backing);
    return nullptr;
  }
  SetUpPixMap(p->portPixMap, qd::FindFormat(k32BGRAPixelFormat), *bounds, nullptr);
  (**p->portPixMap).baseAddr = Ptr(-1);
  // Takes the backing's row bytes, so that the two pixel maps describe the same layout.
  QTSetPixMapHandleRowBytes(p->portPixMap, QTGetPixMapHandleRowBytes(backing->portPixMap));
  p->portFlags = kPortIsWindow;
  p->portRect = *bounds;
  RectRgn(p->visRgn, bounds);
  p->nativeWindow = nativeWindow;
  p->backing = backing;
  p->portDevice = GetMainDevice();
  gWindowPorts.push_back(p);
  return p;
}

void DisposeWindowPort(CGrafPtr port) {
  // The shared window manager port is never disposed, since gWMgrPort would keep pointing at it.
  if (port == nullptr || !(port->portFlags & kPortIsWindow) || port == gWMgrPort) return;
  gWindowPorts.erase(std::remove(gWindowPorts.begin(), gWindowPorts.end(), port),
                     gWindowPorts.end());
  // Read before the record is deleted, because the pointer is lost with it.
  GWorldPtr backing = port->backing;
  DeletePortRecord(Rec(port));
  DisposeGWorld(backing);
}

void* GetPortNativeWindow(CGrafPtr port) { return port ? port->nativeWindow : nullptr; }

CGrafPtr GetNativeWindowPort(void* nativeWindow) {
  if (nativeWindow == nullptr) return nullptr;
  // Windows made without a native handle are never found, as null is turned away above.
  for (CGrafPtr p : gWindowPorts) {
    if (p->nativeWindow == nativeWindow) return p;
  }
  return nullptr;
}

// Keeps the top left corner and replaces the backing world. The port is changed only after the new
// world exists, so a failure leaves the window as it was.
OSErr ResizeWindowPort(CGrafPtr port, SInt16 width, SInt16 height) {
  if (port == nullptr || !(port->portFlags & kPortIsWindow) || port->backing == nullptr ||
      width <= 0 || height <= 0) {
    return paramErr;
  }
  const Rect old = port->portRect;
  // Added in 32 bits, so a window that would pass the 16-bit range is refused and does not wrap.
  const int32_t right = int32_t(old.left) + width, bottom = int32_t(old.top) + height;
  if (right > 32767 || bottom > 32767) return paramErr;
  const Rect bounds{old.top, old.left, SInt16(bottom), SInt16(right)};
  if (MacEqualRect(&bounds, &old)) return noErr;
  GWorldPtr fresh = nullptr;
  if (QTNewGWorld(&fresh, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0) != noErr ||
      fresh == nullptr) {
    return memFullErr;
  }
  qd::Raster from, to;
  if (qd::PortRaster(port->backing, &from) && qd::PortRaster(fresh, &to)) {
    // Only the area common to both sizes is copied, at 4 bytes per pixel. The rest keeps the white
    // that MakeWorld gave it.
    const int32_t w = std::min<int32_t>(from.bounds.right - from.bounds.left, width);
    const int32_t h = std::min<int32_t>(from.bounds.bottom - from.bounds.top, height);
    for (int32_t v = 0; v < h; ++v) {
      // Each raster is addressed from its own top row, since the two may use different origins.
      std::memcpy(to.Row(to.bounds.top + v), from.Row(from.bounds.top + v), size_t(w) * 4);
    }
  }
  RgnHandle oldRect = NewRgn();
  // The visible region follows the new size only if it was exactly the old rectangle. One that was
  // shaped otherwise is left alone.
  const bool visWasRect =
      oldRect != nullptr && (RectRgn(oldRect, &old), MacEqualRgn(oldRect, port->visRgn));
  if (oldRect) DisposeRgn(oldRect);
  GWorldPtr previous = port->backing;
  port->backing = fresh;
  port->portRect = bounds;
  (**port->portPixMap).bounds = bounds;
  QTSetPixMapHandleRowBytes(port->portPixMap, QTGetPixMapHandleRowBytes(fresh->portPixMap));
  if (visWasRect) RectRgn(port->visRgn, &bounds);
  // Disposed last, once nothing in the port refers to it any more.
  DisposeGWorld(previous);
  return noErr;
}

// --- Worlds
// ---------------------------------------------------------------------------------------

QDErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  (void)flags;
  // Depth 0 means 32 bits. A depth without a matching format gives 0 and ends in paramErr.
  OSType format = qd::ToolboxFormatForDepth(pixelDepth == 0 ? 32 : pixelDepth);
  OSErr err = format ? MakeWorld(offscreenGWorld, format, boundsRect, cTable, aGDevice, nullptr, 0)
                     : OSErr(paramErr);
  // MakeWorld clears the result itself, but it is not called when the format is unknown.
  if (format == 0 && offscreenGWorld) *offscreenGWorld = nullptr;
  gError = err;
  return err;
}

OSErr QTNewGWorld(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* boundsRect,
                  CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  (void)flags;
  OSErr err = MakeWorld(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, nullptr, 0);
  gError = err;
  return err;
}

QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, OSType pixelFormat, const Rect* boundsRect,
                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer,
                       SInt32 rowBytes) {
  (void)flags;
  // Must be caught here, because MakeWorld takes a null buffer as a request to allocate pixels.
  if (newBuffer == nullptr) {
    if (offscreenGWorld) *offscreenGWorld = nullptr;
    return gError = paramErr;
  }
  OSErr err =
      MakeWorld(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, newBuffer, rowBytes);
  gError = err;
  return err;
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  // Window ports are ignored; they go through DisposeWindowPort, which also handles their backing.
  if (offscreenGWorld == nullptr || !(offscreenGWorld->portFlags & kPortIsWorld)) return;
  // Noted beforehand, as DeletePortRecord already clears gPort. The device is reset along with the
  // port it was chosen for.
  bool wasCurrent = gPort == offscreenGWorld;
  DeletePortRecord(Rec(offscreenGWorld));
  if (wasCurrent) {
    gPort = nullptr;
    gDevice = nullptr;
  }
}

// Either moves the world's coordinates or replaces the world. Returns 0 when the pixels stayed,
// reallocPix when they are new and gwFlagErr on failure, with the reason in QDError.
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  if (offscreenGWorld == nullptr || *offscreenGWorld == nullptr || boundsRect == nullptr) {
    gError = paramErr;
    return gwFlagErr;
  }
  GWorldPtr gw = *offscreenGWorld;
  OSType current = GetPixMapPixelFormat(*gw->portPixMap);
  OSType format = pixelDepth == 0 ? current : qd::ToolboxFormatForDepth(pixelDepth);
  const Rect& old = (**gw->portPixMap).bounds;
  bool sameSize = boundsRect->right - boundsRect->left == old.right - old.left &&
                  boundsRect->bottom - boundsRect->top == old.bottom - old.top;
  // With equal format and size only the origin changes: the pixels stay and the clip is opened
  // wide.
  if (format == current && sameSize) {
    (**gw->portPixMap).bounds = *boundsRect;
    gw->portRect = *boundsRect;
    RectRgn(gw->visRgn, boundsRect);
    RectRgn(gw->clipRgn, &kWideOpen);
    gError = noErr;
    return 0;
  }
  GWorldPtr fresh = nullptr;
  // The new world is made before the old one goes, so a failure leaves the caller's world intact.
  // The old picture is not carried over.
  OSErr err = format ? MakeWorld(&fresh, format, boundsRect, cTable,
                                 aGDevice ? aGDevice : gw->portDevice, nullptr, 0)
                     : OSErr(paramErr);
  if (err != noErr) {
    gError = err;
    return gwFlagErr;
  }
  (void)flags;
  bool wasCurrent = gPort == gw;
  DisposeGWorld(gw);
  *offscreenGWorld = fresh;
  // DisposeGWorld has just cleared the current port, so drawing is pointed at the replacement.
  if (wasCurrent) gPort = fresh;
  gError = noErr;
  return reallocPix;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
  return offscreenGWorld ? offscreenGWorld->portPixMap : nullptr;
}

GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld) {
  return offscreenGWorld ? offscreenGWorld->portDevice : nullptr;
}

// Null for pixel maps that were not made for a port, such as those of devices.
static PortRecord* PortOf(PixMapHandle pm) {
  if (pm == nullptr) return nullptr;
  auto it = gPortsByPixMap.find(*pm);
  return it == gPortsByPixMap.end() ? nullptr : it->second;
}

// For a foreign pixel map it merely reports whether there is an address. False for a port means
// the pixels were released and need ReallocateGWorldPixels first.
bool LockPixels(PixMapHandle pm) {
  PortRecord* p = PortOf(pm);
  if (p == nullptr) return pm != nullptr && (**pm).baseAddr != nullptr;
  if (p->released) return false;
  // The lock is a flag and not a count, so one UnlockPixels undoes any number of locks.
  p->pixelsState |= pixelsLocked;
  return true;
}

void UnlockPixels(PixMapHandle pm) {
  if (PortRecord* p = PortOf(pm)) p->pixelsState &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pm) {
  PortRecord* p = PortOf(pm);
  return p ? p->pixelsState : 0;
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
  // Other bits in state are dropped.
  if (PortRecord* p = PortOf(pm)) p->pixelsState = state & (pixelsLocked | pixelsPurgeable);
}

void AllowPurgePixels(PixMapHandle pm) {
  // Only noted in the state. ReleaseGWorldPixels looks at the lock and not at this flag.
  if (PortRecord* p = PortOf(pm)) p->pixelsState |= pixelsPurgeable;
}

void NoPurgePixels(PixMapHandle pm) {
  if (PortRecord* p = PortOf(pm)) p->pixelsState &= ~pixelsPurgeable;
}

// Gives the marker -1 for window ports and null for released worlds, so the result is not always
// an address.
Ptr GetPixBaseAddr(PixMapHandle pm) { return pm ? (**pm).baseAddr : nullptr; }

// Keeps its value while the pixels are released, because ReallocateGWorldPixels needs it.
UInt32 GetGWorldPixelBytes(GWorldPtr offscreenGWorld) {
  return offscreenGWorld ? Rec(offscreenGWorld)->pixelBytes : 0;
}

OSErr ReleaseGWorldPixels(GWorldPtr gw) {
  // Works only on pixels the world owns, and never while they are locked.
  if (gw == nullptr || !(gw->portFlags & kPortOwnsPixels) || (gw->pixelsState & pixelsLocked))
    return paramErr;
  PortRecord* p = Rec(gw);
  if (p->released) return noErr;
  // The native side is let go before the memory goes, so it is never left holding freed pixels.
  ReleasePortNative(gw);
  FreePixels(p);
  (**gw->portPixMap).baseAddr = nullptr;
  p->released = true;
  return noErr;
}

// Brings back memory of the same size but not the picture. No white fill is done, so the caller
// has to write all pixels again.
OSErr ReallocateGWorldPixels(GWorldPtr gw) {
  if (gw == nullptr || !(gw->portFlags & kPortOwnsPixels)) return paramErr;
  PortRecord* p = Rec(gw);
  if (!p->released) return noErr;
  Ptr pixels = AllocPixels(p, p->pixelBytes);
  if (pixels == nullptr) return memFullErr;
  (**gw->portPixMap).baseAddr = pixels;
  p->released = false;
  return noErr;
}

// --- Pen, colours, patterns
// -----------------------------------------------------------------------

void PenSize(SInt16 width, SInt16 height) {
  // Point stores v before h, hence height first. Negative sizes become 0, and a pen with a zero
  // side draws no lines.
  GetQDPort()->pnSize = Point{std::max<SInt16>(height, 0), std::max<SInt16>(width, 0)};
}
void PenMode(SInt16 mode) {
  // Source modes are moved to the pattern mode of the same kind, so srcOr becomes patOr.
  if (mode >= srcCopy && mode <= notSrcBic) mode = SInt16(mode + patCopy);
  GetQDPort()->pnMode = mode;
}
void PenPat(const Pattern* pat) {
  if (pat) GetQDPort()->pnPat = *pat;
}
// Position, visibility and colours are left as they are.
void PenNormal() {
  CGrafPtr port = GetQDPort();
  port->pnSize = Point{1, 1};
  port->pnMode = patCopy;
  port->pnPat = kBlack;
}
// Visibility is a counter, so calls nest: two HidePen need two ShowPen before the pen draws again.
void HidePen() { --GetQDPort()->pnVis; }
void ShowPen() { ++GetQDPort()->pnVis; }
// Leaves out the visibility counter and the colours, so restoring a state does not change them.
void GetPenState(PenState* state) {
  if (state == nullptr) return;
  CGrafPtr port = GetQDPort();
  state->pnLoc = port->pnLoc;
  state->pnSize = port->pnSize;
  state->pnMode = port->pnMode;
  state->pnPat = port->pnPat;
}
void SetPenState(const PenState* state) {
  if (state == nullptr) return;
  CGrafPtr port = GetQDPort();
  port->pnLoc = state->pnLoc;
  port->pnSize = state->pnSize;
  port->pnMode = state->pnMode;
  port->pnPat = state->pnPat;
}
void GetPen(Point* pt) {
  if (pt) *pt = GetQDPort()->pnLoc;
}
void MoveTo(SInt16 h, SInt16 v) {
  CGrafPtr port = GetQDPort();
  port->pnLoc = Point{v, h};
  // While a polygon is open, a move made before the first line shifts its starting point.
  if (qd::RecordingPoly(port)) qd::PolyAddPoint(port, port->pnLoc, true);
}
void Move(SInt16 dh, SInt16 dv) {
  Point p = GetQDPort()->pnLoc;
  MoveTo(SInt16(p.h + dh), SInt16(p.v + dv));
}
// Does not move the pen itself. StdLine does, so a custom lineProc has to call it or set pnLoc on
// its own.
void MacLineTo(SInt16 h, SInt16 v) {
  CGrafPtr port = GetQDPort();
  Point to{v, h};
  if (Procs(port) && Procs(port)->lineProc) {
    Procs(port)->lineProc(to);
  } else {
    StdLine(to);
  }
}
void Line(SInt16 dh, SInt16 dv) {
  Point p = GetQDPort()->pnLoc;
  MacLineTo(SInt16(p.h + dh), SInt16(p.v + dv));
}
void BackPat(const Pattern* pat) {
  if (pat) GetQDPort()->bkPat = *pat;
}

void RGBForeColor(const RGBColor* color) {
  if (color) GetQDPort()->rgbFgColor = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (color) GetQDPort()->rgbBkColor = *color;
}
void GetForeColor(RGBColor* color) {
  if (color) *color = GetQDPort()->rgbFgColor;
}
void GetBackColor(RGBColor* color) {
  if (color) *color = GetQDPort()->rgbBkColor;
}
void OpColor(const RGBColor* color) {
  if (color) GetQDPort()->rgbOpColor = *color;
}

void GetCPixel(SInt16 h, SInt16 v, RGBColor* cPix) {
  // White is also the answer when the point lies outside the raster or the port has no pixels.
  if (cPix == nullptr) return;
  *cPix = kRGBWhite;
  qd::Raster r;
  if (!qd::PortRaster(GetQDPort(), &r)) return;
  if (h < r.bounds.left || h >= r.bounds.right || v < r.bounds.top || v >= r.bounds.bottom) return;
  qd::Palette pal;
  if (r.format->indexed) pal.Set(r.ctab, r.format->bits);
  uint32_t c;
  // The pixel is read whatever the clip says. Each 8-bit channel is then widened by 257, so 0x80
  // becomes 0x8080 and 255 becomes 65535.
  r.format->loadRow(r.Row(v), h - r.bounds.left, 1, &c, &pal);
  *cPix = RGBColor{UInt16(((c >> 16) & 255) * 257), UInt16(((c >> 8) & 255) * 257),
                   UInt16((c & 255) * 257)};
}

void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix) {
  if (cPix == nullptr) return;
  CGrafPtr port = GetQDPort();
  // Painted as a 1 by 1 region, so the clip applies while the pen's pattern and mode do not.
  PaintClipped(port, Region::FromRect(h, v, h + 1, v + 1), SolidInk(port, *cPix));
}

static RGBColor ClassicColour(SInt32 color) {
  switch (color) {
    case whiteColor:
      return kRGBWhite;
    case yellowColor:
      return RGBColor{0xFC00, 0xF37D, 0x052F};
    case magentaColor:
      return RGBColor{0xF2D7, 0x0856, 0x84EC};
    case redColor:
      return RGBColor{0xDD6B, 0x08C2, 0x06A2};
    case cyanColor:
      return RGBColor{0x0241, 0xAB54, 0xEAFF};
    case greenColor:
      return RGBColor{0x0000, 0x64AF, 0x11B0};
    case blueColor:
      return RGBColor{0x0000, 0x0000, 0xD400};
    // Black, and any value that is not one of the classic constants.
    default:
      return kRGBBlack;
  }
}
void ForeColor(SInt32 color) {
  RGBColor c = ClassicColour(color);
  RGBForeColor(&c);
}
void BackColor(SInt32 color) {
  RGBColor c = ClassicColour(color);
  RGBBackColor(&c);
}

Pattern* GetQDGlobalsBlack(Pattern* pat) { return pat ? (*pat = kBlack, pat) : nullptr; }
Pattern* GetQDGlobalsWhite(Pattern* pat) { return pat ? (*pat = kWhite, pat) : nullptr; }
Pattern* GetQDGlobalsGray(Pattern* pat) { return pat ? (*pat = kGray, pat) : nullptr; }
Pattern* GetQDGlobalsLightGray(Pattern* pat) { return pat ? (*pat = kLtGray, pat) : nullptr; }
Pattern* GetQDGlobalsDarkGray(Pattern* pat) { return pat ? (*pat = kDkGray, pat) : nullptr; }

SInt16 Random() {
  // Park and Miller's minimal standard generator; the result is the low 16 bits, with -32768
  // turned into 0 as the Mac does.
  uint64_t next = (uint64_t(uint32_t(gRandomSeed)) * 16807u) % 0x7FFFFFFFu;
  // Zero would reproduce itself for ever, so a seed of 0 is moved on to 1.
  if (next == 0) next = 1;
  gRandomSeed = SInt32(next);
  // From seed 1 the first result is 16807. The next state is 282475249, whose low 16 bits are
  // 15089.
  SInt16 r = SInt16(uint16_t(next & 0xFFFF));
  return r == -32768 ? SInt16(0) : r;
}
SInt32 GetQDGlobalsRandomSeed() { return gRandomSeed; }
void SetQDGlobalsRandomSeed(SInt32 seed) { gRandomSeed = seed; }

// --- Rectangles ---------------------------------------------------------------------------------

void MacSetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  // The arguments run left, top, right, bottom, but the structure holds top, left, bottom, right.
  if (r) *r = Rect{top, left, bottom, right};
}
void MacOffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right + dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom + dv);
}
// Negative amounts grow the rectangle. If nothing is left it becomes all zeros: a width of 6 inset
// by 3 is already empty.
void MacInsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right - dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom - dv);
  if (EmptyRect(r)) *r = Rect{0, 0, 0, 0};
}
bool SectRect(const Rect* a, const Rect* b, Rect* dst) {
  // The result is built in a local first, so dst may be the same rectangle as a or b. Rectangles
  // that only touch do not intersect.
  Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
         std::min(a->right, b->right)};
  if (EmptyRect(&r)) r = Rect{0, 0, 0, 0};
  if (dst) *dst = r;
  return !EmptyRect(&r);
}
void MacUnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!dst) return;
  // An empty rectangle does not stretch the result towards its position; the other one is taken
  // alone.
  if (EmptyRect(a)) {
    *dst = *b;
  } else if (EmptyRect(b)) {
    *dst = *a;
  } else {
    *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left),
                std::max(a->bottom, b->bottom), std::max(a->right, b->right)};
  }
}
bool MacEqualRect(const Rect* a, const Rect* b) {
  return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}
// Null counts as empty, and so does an inverted rectangle.
bool EmptyRect(const Rect* r) { return r == nullptr || r->right <= r->left || r->bottom <= r->top; }
bool MacPtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
void Pt2Rect(Point a, Point b, Rect* dst) {
  // The corners may come in any order. The larger coordinates form the excluded edges, so the
  // point at the lower right is not itself inside.
  if (dst)
    *dst = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}
void SetPt(Point* pt, SInt16 h, SInt16 v) {
  if (pt) *pt = Point{v, h};
}
bool EqualPt(Point a, Point b) { return a.h == b.h && a.v == b.v; }
void LocalToGlobal(Point* pt) {
  CGrafPtr port = GetQDPort();
  // Only window ports have a place on the screen; offscreen points stay unchanged. With
  // bounds.left = -100, local 5 becomes global 105.
  if (pt && IsWindowPort(port)) {
    pt->h = SInt16(pt->h - (**port->portPixMap).bounds.left);
    pt->v = SInt16(pt->v - (**port->portPixMap).bounds.top);
  }
}
void GlobalToLocal(Point* pt) {
  CGrafPtr port = GetQDPort();
  if (pt && IsWindowPort(port)) {
    pt->h = SInt16(pt->h + (**port->portPixMap).bounds.left);
    pt->v = SInt16(pt->v + (**port->portPixMap).bounds.top);
  }
}

// --- Shapes
// -----------------------------------------------------------------------------------------

namespace {

// Draws a shape for a verb; frame is the outline to paint for kQDGrafVerbFrame.
void DrawVerb(CGrafPtr port, GrafVerb verb, const Region& shape, const Region& frame) {
  // A hidden pen suppresses frame and paint only; erase, invert and fill draw regardless. Callers
  // leave frame empty for the other verbs.
  qd::Ink ink;
  switch (verb) {
    case kQDGrafVerbFrame:
      if (port->pnVis < 0) return;
      PaintClipped(port, frame, PenInk(port));
      return;
    case kQDGrafVerbPaint:
      if (port->pnVis < 0) return;
      PaintClipped(port, shape, PenInk(port));
      return;
    case kQDGrafVerbErase:
      ink = PenInk(port);
      // Erasing uses the background pattern in copy mode but the port's own two colours.
      ink.pat = port->bkPat;
      ink.mode = patCopy;
      PaintClipped(port, shape, ink);
      return;
    case kQDGrafVerbInvert:
      ink.kind = qd::Ink::kInvert;
      PaintClipped(port, shape, ink);
      return;
    case kQDGrafVerbFill:
      ink = PenInk(port);
      ink.pat = port->fillPat;
      ink.mode = patCopy;
      PaintClipped(port, shape, ink);
      return;
    default:
      return;
  }
}

// The inner edge of a frame. If the pen is thicker than half the rectangle, the result is inverted
// and counts as empty, so the frame becomes the solid shape: width 10 with a pen of 6 gives 6 to
// 4.
Rect PenInset(CGrafPtr port, const Rect* r) {
  Rect in = *r;
  in.left = SInt16(in.left + port->pnSize.h);
  in.right = SInt16(in.right - port->pnSize.h);
  in.top = SInt16(in.top + port->pnSize.v);
  in.bottom = SInt16(in.bottom - port->pnSize.v);
  return in;
}

Region OvalOf(const Rect& r) { return qd::OvalRegion(r.left, r.top, r.right, r.bottom); }

}  // namespace

// Model for the other shape procs: an open region comes first, then an open picture, and only then
// is anything drawn.
void StdRect(GrafVerb verb, const Rect* r) {
  CGrafPtr port = GetQDPort();
  if (r == nullptr) return;
  if (qd::RecordingRegion(port)) {
    // An open region takes the outline of framed shapes without regard to pen size. The other
    // verbs leave no trace while it is open.
    if (verb == kQDGrafVerbFrame) qd::RegionAddShape(port, RectRegion(r));
    return;
  }
  if (qd::Recording(port)) {
    qd::RecordShape(port, 0x0030, verb, r, nullptr, 0);
    return;
  }
  Region shape = RectRegion(r);
  // The frame is the shape minus the shape inset by the pen, so it never extends beyond r.
  Rect in = PenInset(port, r);
  DrawVerb(
      port, verb, shape,
      verb == kQDGrafVerbFrame ? qd::Combine(shape, RectRegion(&in), qd::RgnOp::kDiff) : Region());
}

// The frame is the oval minus a second oval in the inset rectangle, which gives it the pen's
// thickness at the four extremes.
void StdOval(GrafVerb verb, const Rect* r) {
  CGrafPtr port = GetQDPort();
  if (r == nullptr) return;
  if (qd::RecordingRegion(port)) {
    if (verb == kQDGrafVerbFrame) qd::RegionAddShape(port, OvalOf(*r));
    return;
  }
  if (qd::Recording(port)) {
    qd::RecordShape(port, 0x0050, verb, r, nullptr, 0);
    return;
  }
  Region shape = OvalOf(*r);
  Region frame;
  if (verb == kQDGrafVerbFrame)
    frame = qd::Combine(shape, OvalOf(PenInset(port, r)), qd::RgnOp::kDiff);
  DrawVerb(port, verb, shape, frame);
}

void StdRRect(GrafVerb verb, const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight) {
  CGrafPtr port = GetQDPort();
  if (r == nullptr) return;
  Region shape = qd::RoundRectRegion(r->left, r->top, r->right, r->bottom, ovalWidth, ovalHeight);
  if (qd::RecordingRegion(port)) {
    if (verb == kQDGrafVerbFrame) qd::RegionAddShape(port, shape);
    return;
  }
  if (qd::Recording(port)) {
    // Height goes before width, like a Point with v first.
    SInt16 extra[2] = {ovalHeight, ovalWidth};
    qd::RecordShape(port, 0x0040, verb, r, extra, sizeof(extra));
    return;
  }
  Region frame;
  if (verb == kQDGrafVerbFrame) {
    Rect in = PenInset(port, r);
    frame = qd::Combine(
        shape,
        qd::RoundRectRegion(in.left, in.top, in.right, in.bottom, ovalWidth - 2 * port->pnSize.h,
                            ovalHeight - 2 * port->pnSize.v),
        qd::RgnOp::kDiff);
  }
  DrawVerb(port, verb, shape, frame);
}

void StdArc(GrafVerb verb, const Rect* r, SInt16 startAngle, SInt16 arcAngle) {
  CGrafPtr port = GetQDPort();
  if (r == nullptr) return;
  if (qd::RecordingRegion(port)) return;  // arcs add nothing to a region, as on the Mac
  if (qd::Recording(port)) {
    SInt16 extra[2] = {startAngle, arcAngle};
    qd::RecordShape(port, 0x0060, verb, r, extra, sizeof(extra));
    return;
  }
  qd::Raster dst;
  if (!qd::PortRaster(port, &dst)) return;
  // Only the part inside the clip is worked out (arcs are tested pixel by pixel).
  int32_t cl, ct, cr, cb;
  // The clip's bounding box is enough here, as PaintClipped later cuts to the exact region. An
  // empty clip gives a zero box and thus an empty arc.
  qd::PortClip(port, dst).Bounds(&cl, &ct, &cr, &cb);
  Region shape = qd::ArcRegion(r->left, r->top, r->right, r->bottom, startAngle, arcAngle,
                               Rect{SInt16(ct), SInt16(cl), SInt16(cb), SInt16(cr)});
  Region frame;
  // The inner oval is removed whole, so a framed arc follows the curve only and has no straight
  // sides to the centre.
  if (verb == kQDGrafVerbFrame)
    frame = qd::Combine(shape, OvalOf(PenInset(port, r)), qd::RgnOp::kDiff);
  DrawVerb(port, verb, shape, frame);
}

void StdRgn(GrafVerb verb, RgnHandle rgn) {
  CGrafPtr port = GetQDPort();
  if (rgn == nullptr) return;
  Region shape = qd::Load(rgn);
  if (qd::RecordingRegion(port)) {
    if (verb == kQDGrafVerbFrame) qd::RegionAddShape(port, shape);
    return;
  }
  if (qd::Recording(port)) {
    qd::RecordRgn(port, verb, rgn);
    return;
  }
  Region frame;
  if (verb == kQDGrafVerbFrame) {
    // Insetting the region by the pen works for any outline, including the borders of holes.
    frame = qd::Combine(shape, qd::Inset(shape, port->pnSize.h, port->pnSize.v), qd::RgnOp::kDiff);
  }
  DrawVerb(port, verb, shape, frame);
}

namespace {

// The pen's path from a to b: the pen rectangle at each point of the Bresenham line. The thin
// line's x range per row is monotonic along y, so a row under a tall pen takes its range from the
// two ends of the window of thin rows above it: linear in rows, whatever the pen size.
Region LineRegion(Point a, Point b, Point size) {
  // A pen without width or height leaves no mark.
  if (size.h <= 0 || size.v <= 0) return Region();
  int32_t x0 = a.h, y0 = a.v, x1 = b.h, y1 = b.v;
  int32_t top = std::min(y0, y1), last = std::max(y0, y1);
  // One x range per row of the thin line. The start values are inverted, so the first point sets
  // both ends.
  std::vector<std::pair<int32_t, int32_t>> thin(size_t(last - top + 1), {INT32_MAX, INT32_MIN});
  int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1,
          sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (;;) {
    auto& r = thin[size_t(y0 - top)];
    r.first = std::min(r.first, x0);
    r.second = std::max(r.second, x0);
    // Tested after the point is entered, so both ends belong to the line and a line of length zero
    // still marks one pen rectangle.
    if (x0 == x1 && y0 == y1) break;
    int32_t e2 = 2 * err;
    // Both tests use the old error value, so x and y can step together for a diagonal move. From
    // (0,0) to (4,2) the rows get x ranges 0-0, 1-2 and 3-4.
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  Region out;
  int32_t bottom = last + size.v;
  for (int32_t row = top; row < bottom; ++row) {
    // These are the thin rows from which the pen reaches down to this row. In that example a pen 3
    // wide and 2 high covers 0-5 in row 1, from thin rows 0 and 1, and 3-7 in row 3.
    int32_t from = std::max(row - size.v + 1, top), to = std::min(row, last);
    const auto& p = thin[size_t(from - top)];
    const auto& q = thin[size_t(to - top)];
    int32_t l = std::min(p.first, q.first), r = std::max(p.second, q.second) + size.h;
    out.AppendBand(row, row + 1, {l, r});
  }
  return out;
}

}  // namespace

void StdLine(Point newPt) {
  CGrafPtr port = GetQDPort();
  Point from = port->pnLoc;
  // The pen moves in any case, even if it is hidden or the line is only recorded, so that the next
  // line starts in the right place.
  port->pnLoc = newPt;
  // With a polygon and a region both open, the line goes into both. An open polygon alone keeps
  // the line from being drawn or put into a picture.
  if (qd::RecordingPoly(port)) qd::PolyAddPoint(port, newPt, false);
  if (qd::RecordingRegion(port)) {
    qd::RegionAddLine(port, from, newPt);
    return;
  }
  if (qd::RecordingPoly(port)) return;
  if (qd::Recording(port)) {
    qd::RecordLine(port, from, newPt);
    return;
  }
  if (port->pnVis < 0) return;
  PaintClipped(port, LineRegion(from, newPt, port->pnSize), PenInk(port));
}

// Sends the call through the port's table if it has an entry. A custom proc may call StdRect
// itself without looping, since StdRect does not come back here. The helpers below do the same for
// their shapes.
static void RectVerb(GrafVerb verb, const Rect* r) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->rectProc) {
    Procs(port)->rectProc(verb, r);
  } else {
    StdRect(verb, r);
  }
}
static void OvalVerb(GrafVerb verb, const Rect* r) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->ovalProc) {
    Procs(port)->ovalProc(verb, r);
  } else {
    StdOval(verb, r);
  }
}
static void RRectVerb(GrafVerb verb, const Rect* r, SInt16 w, SInt16 h) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->rRectProc) {
    Procs(port)->rRectProc(verb, r, w, h);
  } else {
    StdRRect(verb, r, w, h);
  }
}
static void ArcVerb(GrafVerb verb, const Rect* r, SInt16 s, SInt16 a) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->arcProc) {
    Procs(port)->arcProc(verb, r, s, a);
  } else {
    StdArc(verb, r, s, a);
  }
}
static void RgnVerb(GrafVerb verb, RgnHandle rgn) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->rgnProc) {
    Procs(port)->rgnProc(verb, rgn);
  } else {
    StdRgn(verb, rgn);
  }
}
static void PolyVerb(GrafVerb verb, PolyHandle poly) {
  CGrafPtr port = GetQDPort();
  if (Procs(port) && Procs(port)->polyProc) {
    Procs(port)->polyProc(verb, poly);
  } else {
    StdPoly(verb, poly);
  }
}

void MacFrameRect(const Rect* r) { RectVerb(kQDGrafVerbFrame, r); }
void PaintRect(const Rect* r) { RectVerb(kQDGrafVerbPaint, r); }
void EraseRect(const Rect* r) { RectVerb(kQDGrafVerbErase, r); }
void MacInvertRect(const Rect* r) { RectVerb(kQDGrafVerbInvert, r); }
void MacFillRect(const Rect* r, const Pattern* pat) {
  // The pattern stays in the port after the call, and a null pat fills with the one used before.
  if (pat) GetQDPort()->fillPat = *pat;
  RectVerb(kQDGrafVerbFill, r);
}
void FrameOval(const Rect* r) { OvalVerb(kQDGrafVerbFrame, r); }
void PaintOval(const Rect* r) { OvalVerb(kQDGrafVerbPaint, r); }
void EraseOval(const Rect* r) { OvalVerb(kQDGrafVerbErase, r); }
void InvertOval(const Rect* r) { OvalVerb(kQDGrafVerbInvert, r); }
void FillOval(const Rect* r, const Pattern* pat) {
  if (pat) GetQDPort()->fillPat = *pat;
  OvalVerb(kQDGrafVerbFill, r);
}
void FrameRoundRect(const Rect* r, SInt16 w, SInt16 h) { RRectVerb(kQDGrafVerbFrame, r, w, h); }
void PaintRoundRect(const Rect* r, SInt16 w, SInt16 h) { RRectVerb(kQDGrafVerbPaint, r, w, h); }
void EraseRoundRect(const Rect* r, SInt16 w, SInt16 h) { RRectVerb(kQDGrafVerbErase, r, w, h); }
void InvertRoundRect(const Rect* r, SInt16 w, SInt16 h) { RRectVerb(kQDGrafVerbInvert, r, w, h); }
void FillRoundRect(const Rect* r, SInt16 w, SInt16 h, const Pattern* pat) {
  if (pat) GetQDPort()->fillPat = *pat;
  RRectVerb(kQDGrafVerbFill, r, w, h);
}
void FrameArc(const Rect* r, SInt16 s, SInt16 a) { ArcVerb(kQDGrafVerbFrame, r, s, a); }
void PaintArc(const Rect* r, SInt16 s, SInt16 a) { ArcVerb(kQDGrafVerbPaint, r, s, a); }
void EraseArc(const Rect* r, SInt16 s, SInt16 a) { ArcVerb(kQDGrafVerbErase, r, s, a); }
void InvertArc(const Rect* r, SInt16 s, SInt16 a) { ArcVerb(kQDGrafVerbInvert, r, s, a); }
void FillArc(const Rect* r, SInt16 s, SInt16 a, const Pattern* pat) {
  if (pat) GetQDPort()->fillPat = *pat;
  ArcVerb(kQDGrafVerbFill, r, s, a);
}
void MacFrameRgn(RgnHandle rgn) { RgnVerb(kQDGrafVerbFrame, rgn); }
void MacPaintRgn(RgnHandle rgn) { RgnVerb(kQDGrafVerbPaint, rgn); }
void EraseRgn(RgnHandle rgn) { RgnVerb(kQDGrafVerbErase, rgn); }
void MacInvertRgn(RgnHandle rgn) { RgnVerb(kQDGrafVerbInvert, rgn); }
void MacFillRgn(RgnHandle rgn, const Pattern* pat) {
  if (pat) GetQDPort()->fillPat = *pat;
  RgnVerb(kQDGrafVerbFill, rgn);
}

void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRgn) {
  CGrafPtr port = GetQDPort();
  if (r == nullptr) return;
  qd::Raster dst;
  if (!qd::PortRaster(port, &dst)) return;
  Rect from = *r, to = *r;
  MacOffsetRect(&to, dh, dv);
  Rect moved;
  // The part of r that receives moved pixels. Scrolling a width of 100 by 10 leaves 10-100; moving
  // further than the size leaves nothing.
  SectRect(&to, r, &moved);
  // The copy is limited to this part, so that no pixel lands outside r.
  Region clip = qd::Combine(qd::PortClip(port, dst), RectRegion(&moved), qd::RgnOp::kSect);
  qd::CopyRaster(dst, dst, from, to, srcCopy, &clip, qd::CopyColours());
  // The strip left behind, 0-10 in the example, is painted with the background pattern.
  Region uncovered = qd::Combine(RectRegion(r), RectRegion(&moved), qd::RgnOp::kDiff);
  qd::Ink ink = PenInk(port);
  ink.pat = port->bkPat;
  ink.mode = patCopy;
  PaintClipped(port, uncovered, ink);
  // Reports the whole strip, including parts the clip kept from being painted.
  if (updateRgn) qd::Store(uncovered, updateRgn);
}

void ClipRect(const Rect* r) {
  if (r) RectRgn(GetQDPort()->clipRgn, r);
}
// Copies the region, so later changes to the caller's handle do not affect the port, and the other
// way round.
void GetClip(RgnHandle rgn) { CopyRgn(GetQDPort()->clipRgn, rgn); }
void SetClip(RgnHandle rgn) { CopyRgn(rgn, GetQDPort()->clipRgn); }

// --- Region and polygon recording ---------------------------------------------------------------

void OpenRgn() {
  PortRecord* p = Rec(GetQDPort());
  // Opening again throws away what was recorded before.
  p->rgnOpen = true;
  p->rgnEdges.clear();
  p->rgnShapes = Region();
}

void CloseRgn(RgnHandle dstRgn) {
  PortRecord* p = Rec(GetQDPort());
  if (!p->rgnOpen) return;
  // Lines are filled by the even-odd rule and joined by xor with the framed shapes, so overlaps
  // between the two cut holes as well.
  Region r = qd::Combine(qd::EvenOddRegion(p->rgnEdges), p->rgnShapes, qd::RgnOp::kXor);
  // Recording ends here even when the caller passes no destination.
  p->rgnOpen = false;
  p->rgnEdges.clear();
  p->rgnShapes = Region();
  if (dstRgn) qd::Store(r, dstRgn);
}

PolyHandle OpenPoly() {
  PortRecord* p = Rec(GetQDPort());
  // Only one polygon can be open per port.
  if (p->polyOpen) return nullptr;
  Handle h = NewHandleClear(Size(sizeof(MacPolygon)));
  if (h == nullptr) return nullptr;
  p->polyOpen = PolyHandle(h);
  // Starting with the pen position lets a polygon begin with a line. The handle returned stays
  // empty until ClosePoly fills it.
  p->polyPoints.assign(1, p->pnLoc);
  return p->polyOpen;
}

void ClosePoly() {
  PortRecord* p = Rec(GetQDPort());
  PolyHandle poly = p->polyOpen;
  if (poly == nullptr) return;
  // Cleared before the handle is resized, so recording ends even if memory runs out.
  p->polyOpen = nullptr;
  std::vector<Point>& pts = p->polyPoints;
  size_t bytes = offsetof(MacPolygon, polyPoints) + pts.size() * sizeof(Point);
  // Never smaller than the declared structure, even with few points.
  SetHandleSize(Handle(poly), Size(std::max(bytes, sizeof(MacPolygon))));
  if (MemError() != noErr) return;
  Rect bb{0, 0, 0, 0};
  // The box starts at the first point and not at 0,0, which would otherwise always be included.
  if (!pts.empty()) bb = Rect{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
  for (size_t i = 0; i < pts.size(); ++i) {
    (**poly).polyPoints[i] = pts[i];
    bb.top = std::min(bb.top, pts[i].v);
    bb.left = std::min(bb.left, pts[i].h);
    bb.bottom = std::max(bb.bottom, pts[i].v);
    bb.right = std::max(bb.right, pts[i].h);
  }
  (**poly).polySize = SInt16(std::min<size_t>(bytes, 0x7FFF));
  (**poly).polyBBox = bb;
  pts.clear();
}

void KillPoly(PolyHandle poly) {
  if (poly) DisposeHandle(Handle(poly));
}

// Trusts neither size alone: the count is the smaller of what polySize states and what the handle
// holds. A size of 22 is 10 bytes of header and 3 points of 4 bytes. The lower limit of 10 keeps
// the unsigned subtraction from wrapping.
static size_t PolyCount(PolyHandle poly) {
  if (poly == nullptr || *poly == nullptr) return 0;
  Size size = GetHandleSize(Handle(poly));
  if (size < Size(offsetof(MacPolygon, polyPoints))) return 0;
  size_t byPoly =
      (size_t(std::max<SInt16>((**poly).polySize, 10)) - offsetof(MacPolygon, polyPoints)) /
      sizeof(Point);
  size_t byHandle = (size_t(size) - offsetof(MacPolygon, polyPoints)) / sizeof(Point);
  return std::min(byPoly, byHandle);
}

void OffsetPoly(PolyHandle poly, SInt16 dh, SInt16 dv) {
  size_t n = PolyCount(poly);
  for (size_t i = 0; i < n; ++i) {
    (**poly).polyPoints[i].h = SInt16((**poly).polyPoints[i].h + dh);
    (**poly).polyPoints[i].v = SInt16((**poly).polyPoints[i].v + dv);
  }
  // The stored box has to move with the points.
  if (poly && *poly) MacOffsetRect(&(**poly).polyBBox, dh, dv);
}

void StdPoly(GrafVerb verb, PolyHandle poly) {
  CGrafPtr port = GetQDPort();
  size_t n = PolyCount(poly);
  if (n == 0) return;
  // Works on a copy, so the drawing below does not depend on where the handle's block lies.
  std::vector<Point> pts((**poly).polyPoints, (**poly).polyPoints + n);
  if (qd::Recording(port)) {
    qd::RecordPoly(port, verb, poly);
    return;
  }
  if (verb == kQDGrafVerbFrame) {
    if (qd::RecordingRegion(port)) {
      // Only the recorded lines are added. The last point is not joined to the first, so framing
      // leaves an open outline open.
      for (size_t i = 1; i < n; ++i) qd::RegionAddLine(port, pts[i - 1], pts[i]);
      return;
    }
    if (port->pnVis < 0) return;
    Region path;
    for (size_t i = 1; i < n; ++i) {
      // The strokes are united before painting, so in an inverting mode the joints are not painted
      // twice.
      path = qd::Combine(path, LineRegion(pts[i - 1], pts[i], port->pnSize), qd::RgnOp::kUnion);
    }
    // A single point has no line, but still gets one mark of the pen.
    if (n == 1) path = LineRegion(pts[0], pts[0], port->pnSize);
    PaintClipped(port, path, PenInk(port));
    return;
  }
  if (qd::RecordingRegion(port)) return;
  std::vector<qd::Edge> edges;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = pts[i];
    // For the area verbs the outline is closed by an edge from the last point back to the first.
    const Point& b = pts[(i + 1) % n];
    if (a.v != b.v) edges.push_back(qd::Edge{double(a.h), double(a.v), double(b.h), double(b.v)});
  }
  qd::Raster dst;
  if (!qd::PortRaster(port, &dst)) return;
  int32_t cl, ct, cr, cb;
  qd::PortClip(port, dst).Bounds(&cl, &ct, &cr, &cb);
  // Rows outside the clip's bounds are left out, so a very tall polygon costs no more than its
  // visible part.
  Region shape = qd::EvenOddRegion(edges, ct, cb);
  // The frame verb has returned above, so no frame is needed.
  DrawVerb(port, verb, shape, Region());
}

void FramePoly(PolyHandle poly) { PolyVerb(kQDGrafVerbFrame, poly); }
void PaintPoly(PolyHandle poly) { PolyVerb(kQDGrafVerbPaint, poly); }
void ErasePoly(PolyHandle poly) { PolyVerb(kQDGrafVerbErase, poly); }
void InvertPoly(PolyHandle poly) { PolyVerb(kQDGrafVerbInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) {
  if (pat) GetQDPort()->fillPat = *pat;
  PolyVerb(kQDGrafVerbFill, poly);
}

// --- Text ---------------------------------------------------------------------------------------

void TextFont(SInt16 font) { GetQDPort()->txFont = font; }
void TextFace(Style face) { GetQDPort()->txFace = face; }
void TextMode(SInt16 mode) { GetQDPort()->txMode = mode; }
void TextSize(SInt16 size) { GetQDPort()->txSize = size; }

namespace qd {

int TextScale(SInt16 size) {
  // Sizes of zero or less mean 12. The division rounds to whole steps: 12 gives scale 1, 14 gives
  // 2 and 24 gives 3.
  if (size <= 0) size = 12;
  return std::min(
      32, std::max(1, (size + 4) / 9));  // the face is for tests; huge sizes cost only memory
}

}  // namespace qd

// Five columns for the glyph and one for the gap, times the scale. Bold adds a single pixel at any
// scale, matching the wider strokes in StdText.
static int32_t GlyphAdvance(int scale, Style face) { return 6 * scale + ((face & bold) ? 1 : 0); }

// All measures follow from the scale. Size 12 gives ascent 8, descent 2 and leading 1, so lines
// are 11 apart.
void GetBuiltInFontInfo(SInt16 size, Style face, FontInfo* info) {
  if (info == nullptr) return;
  int s = qd::TextScale(size);
  info->ascent = SInt16(8 * s);
  info->descent = SInt16(2 * s);
  info->widMax = SInt16(GlyphAdvance(s, face));
  info->leading = SInt16(s);
}

void GetFontInfo(FontInfo* info) {
  CGrafPtr port = GetQDPort();
  GetBuiltInFontInfo(port->txSize, port->txFace, info);
}

SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point* numer, Point* denom,
                 FontInfo* info) {
  (void)textAddr;
  (void)numer;
  (void)denom;
  CGrafPtr port = GetQDPort();
  if (info) GetFontInfo(info);
  // All characters are equally wide, so the count alone decides and the text is not read. The
  // product is made in 64 bits and limited to the 16-bit result.
  int64_t w = int64_t(std::max<SInt16>(byteCount, 0)) *
              GlyphAdvance(qd::TextScale(port->txSize), port->txFace);
  return SInt16(std::min<int64_t>(w, 32767));
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  CGrafPtr port = GetQDPort();
  if (textBuf == nullptr || byteCount <= 0) return 0;
  Point one{1, 1};
  const char* text = static_cast<const char*>(textBuf) + firstByte;
  // Measuring can be replaced like drawing, so callers that lay out text must use this function
  // and not StdTxMeas.
  if (Procs(port) && Procs(port)->txMeasProc)
    return Procs(port)->txMeasProc(byteCount, text, &one, &one, nullptr);
  return StdTxMeas(byteCount, text, &one, &one, nullptr);
}

SInt16 CharWidth(SInt16 ch) {
  char c = char(ch);
  return TextWidth(&c, 0, 1);
}

// The first byte of a Pascal string is its length.
SInt16 StringWidth(ConstStr255Param s) { return s ? TextWidth(s + 1, 0, s[0]) : SInt16(0); }

void StdText(SInt16 byteCount, const void* textAddr, Point numer, Point denom) {
  (void)numer;
  (void)denom;
  CGrafPtr port = GetQDPort();
  if (textAddr == nullptr || byteCount <= 0) return;
  if (qd::Recording(port)) {
    qd::RecordText(port, textAddr, byteCount);
    // The pen advances while recording too, so text that follows is recorded at the right place.
    port->pnLoc.h = SInt16(port->pnLoc.h + TextWidth(textAddr, 0, byteCount));
    return;
  }
  const uint8_t* text = static_cast<const uint8_t*>(textAddr);
  int s = qd::TextScale(port->txSize);
  Style face = port->txFace;
  int32_t adv = GlyphAdvance(s, face);
  int32_t h0 = port->pnLoc.h, base = port->pnLoc.v;
  // A glyph has nine rows of cells, seven above the baseline and two below it.
  int32_t top = base - 7 * s;
  qd::RowSpans rs;
  rs.top = top;
  rs.rows.resize(size_t(9 * s + 1));
  for (SInt16 i = 0; i < byteCount; ++i) {
    const qd::Glyph& g = qd::GlyphFor(text[i]);
    int32_t gx = h0 + i * adv;
    for (int r = 0; r < 9; ++r) {
      for (int sy = 0; sy < s; ++sy) {
        int32_t y = top + r * s + sy;
        // Italic shifts by one pixel for each four rows above the baseline. The rounding goes
        // downwards, so rows from the baseline on lean to the left: y = base - 5 gives 1 and y =
        // base gives -1.
        int32_t slant = (face & italic) ? qd::FloorDiv(base - 1 - y, 4) : 0;
        std::vector<int32_t>& row = rs.rows[size_t(y - top)];
        for (int c = 0; c < 5; ++c) {
          // Bit 4 is the leftmost of the five columns.
          if (!((g.rows[r] >> (4 - c)) & 1)) continue;
          int32_t x = gx + c * s + slant;
          row.push_back(x);
          // Bold widens each cell by a pixel. The overlaps with the next cell are merged by
          // FromRowSpans.
          row.push_back(x + s + ((face & bold) ? 1 : 0));
        }
      }
    }
  }
  int32_t width = adv * byteCount;
  if (face & underline) {
    // The underline lies s rows below the baseline, which is row 8 * s of the buffer, and runs
    // through the gaps between letters.
    std::vector<int32_t>& row = rs.rows[size_t(base + s - top)];
    row.push_back(h0);
    row.push_back(h0 + width);
  }
  // The whole text becomes one region, so overlapping glyphs are not inverted twice in the xor
  // modes.
  Region glyphs = qd::FromRowSpans(rs);
  FontInfo fi;
  GetBuiltInFontInfo(port->txSize, face, &fi);
  switch (port->txMode) {
    // Copy mode fills the full line height behind the text with the background colour before the
    // glyphs go on top.
    case srcCopy: {
      qd::Ink bgInk = SolidInk(port, port->rgbBkColor);
      PaintClipped(port, Region::FromRect(h0, base - fi.ascent, h0 + width, base + fi.descent),
                   bgInk);
      PaintClipped(port, glyphs, SolidInk(port, port->rgbFgColor));
      break;
    }
    case srcXor:
    case notSrcXor: {
      qd::Ink inv;
      inv.kind = qd::Ink::kInvert;
      PaintClipped(port, glyphs, inv);
      break;
    }
    // Draws the letters in the background colour, which removes them where they stand on it.
    case srcBic:
      PaintClipped(port, glyphs, SolidInk(port, port->rgbBkColor));
      break;
    default:
      PaintClipped(port, glyphs, SolidInk(port, port->rgbFgColor));
      break;
  }
  // The pen stops at the right end of the coordinate range and does not wrap to the left.
  port->pnLoc.h = SInt16(std::min<int32_t>(32767, h0 + width));
}

void MacDrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
  CGrafPtr port = GetQDPort();
  if (textBuf == nullptr || byteCount <= 0) return;
  const char* text = static_cast<const char*>(textBuf) + firstByte;
  Point one{1, 1};
  // The pen is moved by StdText and not here, so a textProc of its own must take care of that.
  if (Procs(port) && Procs(port)->textProc) {
    Procs(port)->textProc(byteCount, text, one, one);
  } else {
    StdText(byteCount, text, one, one);
  }
}

void DrawChar(SInt16 ch) {
  char c = char(ch);
  MacDrawText(&c, 0, 1);
}

void DrawString(ConstStr255Param s) {
  if (s) MacDrawText(s + 1, 0, s[0]);
}

// Erases the box and sets the text in lines inside it. The clip is restored at the end, while the
// pen stays after the last line drawn.
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just) {
  if (text == nullptr || box == nullptr || length < 0) return;
  CGrafPtr port = GetQDPort();
  RgnHandle saved = NewRgn();
  if (saved == nullptr) return;
  GetClip(saved);
  EraseRect(box);
  RgnHandle clip = NewRgn();
  RectRgn(clip, box);
  // The box is combined with the caller's clip, so the text cannot appear where the caller had
  // excluded it.
  SectRgn(clip, saved, clip);
  SetClip(clip);
  FontInfo fi;
  GetFontInfo(&fi);
  const char* t = static_cast<const char*>(text);
  int32_t boxWidth = box->right - box->left;
  int32_t y = box->top + fi.ascent;
  int32_t i = 0;
  // Lines break at returns and, to fit the box, after the last space that fits (or mid-word when
  // a word alone is wider than the box).
  while (i < length && y - fi.ascent < box->bottom) {
    int32_t end = i, lastBreak = -1;
    while (end < length && t[end] != '\r' && t[end] != '\n') {
      // Measures from the start of the line up to and including this character, so end stops at
      // the first one that does not fit.
      if (TextWidth(t, SInt16(i), SInt16(std::min<int32_t>(end - i + 1, 32767))) > boxWidth) break;
      if (t[end] == ' ') lastBreak = end;
      ++end;
    }
    int32_t lineEnd = end, next = end;
    if (end < length && t[end] != '\r' && t[end] != '\n') {
      // The line ends at the last space, which is swallowed. If five characters fit, "ab cdef"
      // stops at index 5, breaks at the space at 2 and goes on with "cdef" at 3.
      if (lastBreak >= i) {
        lineEnd = lastBreak;
        next = lastBreak + 1;
      } else if (end == i) {
        // Moving on by at least one character keeps the loop from running for ever in a very
        // narrow box.
        lineEnd = next = i + 1;  // not even one character fits: show it anyway
      }
    } else if (end < length) {
      // Skips the return itself, which is never drawn.
      next = end + 1;
    }
    SInt16 count = SInt16(std::min<int32_t>(lineEnd - i, 32767));
    int32_t w = TextWidth(t, SInt16(i), count);
    int32_t x = box->left;
    if (just == teCenter) x = box->left + (boxWidth - w) / 2;
    if (just == teFlushRight) x = box->right - w;
    MoveTo(SInt16(x), SInt16(y));
    MacDrawText(t, SInt16(i), count);
    // The loop goes on while a line's top is above the bottom of the box, so the last line may be
    // cut off by the clip.
    y += fi.ascent + fi.descent + fi.leading;
    i = next;
  }
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(clip);
  (void)port;
}

// --- Bottleneck tables --------------------------------------------------------------------------

void SetStdCProcs(CQDProcs* procs) {
  if (procs == nullptr) return;
  *procs = CQDProcs();
  procs->textProc = &StdText;
  procs->lineProc = &StdLine;
  procs->rectProc = &StdRect;
  procs->rRectProc = &StdRRect;
  procs->ovalProc = &StdOval;
  procs->arcProc = &StdArc;
  procs->polyProc = &StdPoly;
  procs->rgnProc = &StdRgn;
  procs->bitsProc = &StdBits;
  procs->commentProc = &StdComment;
  procs->txMeasProc = &StdTxMeas;
  procs->getPicProc = &StdGetPic;
  procs->putPicProc = &StdPutPic;
  procs->opcodeProc = &StdOpcode;
}

void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs) {
  // The port keeps the pointer and not a copy, so the table must live as long as it is installed.
  // Null brings back the standard procs.
  if (port) port->grafProcs = procs;
}

CQDProcsPtr GetPortGrafProcs(CGrafPtr port) { return port ? port->grafProcs : nullptr; }

void StdComment(SInt16 kind, SInt16 dataSize, Handle dataHandle) {
  CGrafPtr port = GetQDPort();
  // Comments draw nothing; they matter only to a picture being recorded.
  if (qd::Recording(port)) qd::RecordComment(port, kind, dataSize, dataHandle);
}

// Does nothing, so a table has a valid entry to call and the opcode is passed over.
void StdOpcode(const Rect*, const Rect*, UInt16, SInt16) {}

// --- Native backend (host) ----------------------------------------------------------------------
#if !defined(_WIN32)
namespace qd {

bool AllocPixelMemory(uint32_t bytes, PixelMemory* out) {
  // One extra page leaves room to move the start up to a page boundary without losing any of the
  // bytes asked for.
  size_t want = size_t(bytes) + kQDPageSize;
  void* raw = std::malloc(want);
  if (raw == nullptr) return false;
  out->token = raw;
  // Rounds up to the next boundary; the mask needs a page size that is a power of two. With pages
  // of 4096 bytes, 0x1010 becomes 0x2000. The raw address is kept as token, since free accepts no
  // other.
  uintptr_t a = (reinterpret_cast<uintptr_t>(raw) + kQDPageSize - 1) & ~uintptr_t(kQDPageSize - 1);
  out->base = reinterpret_cast<void*>(a);
  return true;
}

void FreePixelMemory(PixelMemory* mem) {
  // Frees by the token, because base usually lies further into the block. The record is then
  // reset, so it no longer names the freed memory.
  std::free(mem->token);
  *mem = PixelMemory();
}

}  // namespace qd

// Outside Windows there are no native drawing objects, so these queries answer null.
void* GetPortHDC(CGrafPtr) { return nullptr; }
void* GetPortHBITMAP(CGrafPtr) { return nullptr; }
void ReleasePortNative(CGrafPtr port) {
  if (port) port->native = nullptr;
}
void* MacRegionToNativeRegion(RgnHandle) { return nullptr; }
#endif
