// Colour icons ('cicn'): an indexed pixel map of 1, 2, 4 or 8 bits with its colour table, a one-bit
// mask and a one-bit icon for black-and-white screens, read into host-order pixels and drawn into
// the current port through the mask.
#pragma once

#include <cstddef>

#include "platform/toolbox/QuickDraw.h"

// In memory: the header, then width x height 'BGRA' pixels (4 bytes each, rows of width x 4), then,
// when hasMask, the mask in rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
struct CIcon {
  SInt16 width;
  SInt16 height;
  SInt16 hasMask;  // 0: every pixel is drawn
  SInt16 reserved;
};
using CIconPtr = CIcon*;
using CIconHandle = CIconPtr*;

// Largest side accepted; colour icons are small.
constexpr SInt16 kMaxColorIconSide = 1024;

// Reads a 'cicn' record (big-endian). cResErr for bytes that do not hold one (any count or offset
// past the end, an empty or oversized pixel map, a depth other than 1, 2, 4, 8, a mask of another
// size, a colour table of more entries than the depth has values); memFullErr; *out is null then.
// Pixel values take the colour-table entry whose value they equal (a device table, flag 0x8000: the
// entry at their position); a value without an entry is black.
OSErr ParseColorIcon(const void* bytes, size_t size, CIconHandle* out);
// The 'cicn' resource of id, read; null when missing or malformed.
CIconHandle GetCIcon(SInt16 id);
void DisposeCIcon(CIconHandle icon);

// Icon alignment: bits 0-1 vertical (1 centred, 2 top, 3 bottom), bits 2-3 horizontal (4 centred,
// 8 left, 12 right).
enum : SInt16 {
  kAlignNone = 0x00,
  kAlignVerticalCenter = 0x01,
  kAlignTop = 0x02,
  kAlignBottom = 0x03,
  kAlignHorizontalCenter = 0x04,
  kAlignAbsoluteCenter = 0x05,
  kAlignLeft = 0x08,
  kAlignRight = 0x0C,
};
// Where the icon goes for r: with no alignment, r itself (the icon is scaled to it); otherwise the
// icon's own size placed by the alignment, a direction without one starting at r's top or left.
Rect ColorIconDestination(const Rect& r, SInt16 alignment, const CIcon& icon);
// Draws the icon into the current port at ColorIconDestination, through its mask. The transform
// is not applied (colour icons are always drawn as they are). paramErr for a null icon or rect.
OSErr PlotCIconHandle(const Rect* r, SInt16 alignment, SInt16 transform, CIconHandle icon);
// PlotCIconHandle with no alignment: scaled to r.
void PlotCIcon(const Rect* r, CIconHandle icon);
