#include "platform/toolbox/PictureColors.h"

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

// One collection: its bottleneck table first, so that a bottleneck, which takes no context, finds
// the collection through the current port's procedures.
struct Collection : CQDProcs {
  CTabHandle table = nullptr;
  OSErr error = noErr;
  SInt16 depth = 1;
  SInt16 direct = 0;
};

void CollectText(SInt16, const void*, Point, Point);

// The collection drawing on the current port; null when another table is in place.
Collection* Current() {
  const CGrafPtr port = GetQDPort();
  CQDProcsPtr procs = port ? GetPortGrafProcs(port) : nullptr;
  if (procs == nullptr || procs->textProc != CollectText) return nullptr;
  return static_cast<Collection*>(procs);
}

void AddColorToTable(Collection& c, const RGBColor& rgb) {
  if (c.error != noErr || c.table == nullptr) return;
  ColorTable& t = **c.table;
  for (SInt32 i = 0; i <= t.ctSize; ++i) {
    const RGBColor& e = t.ctTable[i].rgb;
    if (e.red == rgb.red && e.green == rgb.green && e.blue == rgb.blue) return;
  }
  const SInt16 size = SInt16((**c.table).ctSize + 1);
  SetHandleSize(reinterpret_cast<Handle>(c.table), 8 + 8 * (Size(size) + 1));
  if (OSErr err = MemError()) {
    c.error = err;
    return;
  }
  ColorTable& grown = **c.table;  // the handle may have moved
  grown.ctSize = size;
  grown.ctTable[size].value = 0;
  grown.ctTable[size].rgb = rgb;
}

void AddColorToTable(const RGBColor& rgb) {
  if (Collection* c = Current()) AddColorToTable(*c, rgb);
}

void AddPortColors() {
  const CGrafPtr port = GetQDPort();
  if (port == nullptr) return;
  AddColorToTable(port->rgbFgColor);
  AddColorToTable(port->rgbBkColor);
}

// This QuickDraw's patterns are all of the old kind: they draw in the port's foreground and
// background colours.
void AddPatternColors() { AddPortColors(); }

void CollectShape(GrafVerb verb) {
  switch (verb) {
    case kQDGrafVerbFrame:
    case kQDGrafVerbPaint:
    case kQDGrafVerbFill:
      AddPatternColors();
      break;
    case kQDGrafVerbErase:
      if (const CGrafPtr port = GetQDPort()) AddColorToTable(port->rgbBkColor);
      break;
    default:  // invert adds nothing
      break;
  }
}

void CollectText(SInt16, const void*, Point, Point) { AddPortColors(); }
void CollectLine(Point) { AddPatternColors(); }
void CollectRect(GrafVerb verb, const Rect*) { CollectShape(verb); }
void CollectRRect(GrafVerb verb, const Rect*, SInt16, SInt16) { CollectShape(verb); }
void CollectOval(GrafVerb verb, const Rect*) { CollectShape(verb); }
void CollectArc(GrafVerb verb, const Rect*, SInt16, SInt16) { CollectShape(verb); }
void CollectPoly(GrafVerb verb, PolyHandle) { CollectShape(verb); }
void CollectRgn(GrafVerb verb, RgnHandle) { CollectShape(verb); }

void CollectBits(const BitMap* bits, const Rect*, const Rect*, SInt16, RgnHandle) {
  if (bits == nullptr) return;
  if ((bits->rowBytes & kPixMapRowBytesFlag) == 0) {
    if (const CGrafPtr port = GetQDPort()) {
      AddColorToTable(port->rgbBkColor);
      AddColorToTable(port->rgbFgColor);
    }
    return;
  }
  Collection* c = Current();
  if (c == nullptr) return;
  const auto* map = reinterpret_cast<const PixMap*>(bits);
  if (map->pixelSize > c->depth) c->depth = map->pixelSize;
  if (map->pixelType == RGBDirect) {
    c->direct = 1;
    return;
  }
  if (map->pmTable == nullptr || *map->pmTable == nullptr) return;
  const ColorTable& t = **map->pmTable;
  for (SInt32 i = 0; i <= t.ctSize && c->error == noErr; ++i) AddColorToTable(*c, t.ctTable[i].rgb);
}

}  // namespace

CTabHandle CollectPictureColors(PicHandle picture, SInt16* depth, SInt16* direct) {
  Collection c;
  SetStdCProcs(&c);
  c.textProc = CollectText;
  c.lineProc = CollectLine;
  c.rectProc = CollectRect;
  c.rRectProc = CollectRRect;
  c.ovalProc = CollectOval;
  c.arcProc = CollectArc;
  c.polyProc = CollectPoly;
  c.rgnProc = CollectRgn;
  c.bitsProc = CollectBits;
  c.table = reinterpret_cast<CTabHandle>(NewHandleClear(ColorTableHandleSize(2)));
  if (c.table == nullptr) return nullptr;
  ColorTable& t = **c.table;
  t.ctFlags = 0x8000;
  t.ctSize = 1;
  t.ctTable[0] = ColorSpec{0, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}};
  t.ctTable[1] = ColorSpec{0, RGBColor{0, 0, 0}};
  CTabChanged(c.table);  // a seed of its own

  const CGrafPtr port = GetQDPort();
  Rect frame{};
  if (port != nullptr && picture != nullptr && GetPictureFrame(picture, &frame) == noErr) {
    CQDProcsPtr saved = GetPortGrafProcs(port);
    SetPortGrafProcs(port, &c);
    DrawPicture(picture, &frame);
    SetPortGrafProcs(port, saved);
  }

  if (depth != nullptr) *depth = c.depth;
  if (direct != nullptr) *direct = c.direct;
  if (c.error != noErr) {
    DisposeHandle(reinterpret_cast<Handle>(c.table));
    return nullptr;
  }
  return c.table;
}
