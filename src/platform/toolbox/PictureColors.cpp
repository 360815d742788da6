#include "platform/toolbox/PictureColors.h"

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

// One collection at a time (the bottlenecks take no context).
CTabHandle gTable = nullptr;
OSErr gError = noErr;
SInt16 gDepth = 1;
SInt16 gDirect = 0;
CQDProcs gProcs{};
bool gProcsFilled = false;

void AddColorToTable(const RGBColor& c) {
  if (gError != noErr || gTable == nullptr) return;
  ColorTable& t = **gTable;
  for (SInt32 i = 0; i <= t.ctSize; ++i) {
    const RGBColor& e = t.ctTable[i].rgb;
    if (e.red == c.red && e.green == c.green && e.blue == c.blue) return;
  }
  const SInt16 size = SInt16((**gTable).ctSize + 1);
  SetHandleSize(reinterpret_cast<Handle>(gTable), 8 + 8 * (Size(size) + 1));
  if (OSErr err = MemError()) {
    gError = err;
    return;
  }
  ColorTable& grown = **gTable;  // the handle may have moved
  grown.ctSize = size;
  grown.ctTable[size].value = 0;
  grown.ctTable[size].rgb = c;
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
  const auto* map = reinterpret_cast<const PixMap*>(bits);
  if (map->pixelSize > gDepth) gDepth = map->pixelSize;
  if (map->pixelType == RGBDirect) {
    gDirect = 1;
    return;
  }
  if (map->pmTable == nullptr || *map->pmTable == nullptr) return;
  const ColorTable& t = **map->pmTable;
  for (SInt32 i = 0; i <= t.ctSize && gError == noErr; ++i) AddColorToTable(t.ctTable[i].rgb);
}

}  // namespace

void InitColorCollectProcs() {
  SetStdCProcs(&gProcs);
  gProcs.textProc = CollectText;
  gProcs.lineProc = CollectLine;
  gProcs.rectProc = CollectRect;
  gProcs.rRectProc = CollectRRect;
  gProcs.ovalProc = CollectOval;
  gProcs.arcProc = CollectArc;
  gProcs.polyProc = CollectPoly;
  gProcs.rgnProc = CollectRgn;
  gProcs.bitsProc = CollectBits;
  gProcsFilled = true;
}

CTabHandle CollectPictureColors(PicHandle picture, SInt16* depth, SInt16* direct) {
  if (!gProcsFilled) InitColorCollectProcs();
  gDepth = 1;
  gDirect = 0;
  gError = noErr;
  gTable = reinterpret_cast<CTabHandle>(NewHandleClear(ColorTableHandleSize(2)));
  if (gTable == nullptr) return nullptr;
  ColorTable& t = **gTable;
  t.ctFlags = 0x8000;
  t.ctSize = 1;
  t.ctTable[0] = ColorSpec{0, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}};
  t.ctTable[1] = ColorSpec{0, RGBColor{0, 0, 0}};
  CTabChanged(gTable);  // a seed of its own

  const CGrafPtr port = GetQDPort();
  Rect frame{};
  if (port != nullptr && picture != nullptr && GetPictureFrame(picture, &frame) == noErr) {
    CQDProcsPtr saved = GetPortGrafProcs(port);
    SetPortGrafProcs(port, &gProcs);
    DrawPicture(picture, &frame);
    SetPortGrafProcs(port, saved);
  }

  CTabHandle table = gTable;
  gTable = nullptr;
  if (depth != nullptr) *depth = gDepth;
  if (direct != nullptr) *direct = gDirect;
  if (gError != noErr) {
    DisposeHandle(reinterpret_cast<Handle>(table));
    return nullptr;
  }
  return table;
}
