// Mac icon families drawn into the current port by the program's own code: 'icl8' (32 x 32, 8 bits)
// with 'ICN#' (32 x 32 one-bit icon and mask), 'ics8' (16 x 16) with 'ics#'. The 8-bit pixels index
// the standard Mac OS 256-colour system palette.
#pragma once

#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/QuickDraw.h"

// The system palette: the 6 x 6 x 6 cube of 255, 204, 153, 102, 51, 0 (red slowest) without its
// black, ramps of ten levels for red, green, blue and grey, then black. Built once, kept to the
// end.
CTabHandle IconSystemColorTable();

// A family in memory: four resource handles, 'icl8', 'ICN#', 'ics8', 'ics#' (any may be null).
struct IconFamily {
  Handle large8 = nullptr, large1 = nullptr, small8 = nullptr, small1 = nullptr;
};
// 0, or 1 when the family cannot be allocated.
OSErr LoadIconFamily(IconFamily** out, SInt16 resID);
void DisposeIconFamily(IconFamily* family);

// Small members when r is at most 16 wide or high and the family has an 'ics8', else the large.
OSErr PlotIconFamily(const Rect& r, SInt16 alignment, SInt16 transform, const IconFamily* family);
void DrawIconFamily(const Rect& r, SInt16 alignment, SInt16 transform, SInt16 resID);
// Draws one icon: alignment 0 puts the square at r's top-left; bit 0 centres it vertically, bit 2
// horizontally. Transform bit 0 greys it half and half. A mask with every bit set copies the square
// whole; otherwise the icon goes through its mask.
void PlotIconData(const Rect& r, SInt16 alignment, SInt16 transform, const UInt8* colorData,
                  const UInt8* maskData, bool small);
// Where PlotIconData puts the icon square.
Rect IconSquare(const Rect& r, SInt16 alignment, bool small);
// The extent of the one-bit icon that DrawIconFamily would choose for r, at the origin; r stays as
// it was without one.
void GetIconFamilyBounds(Rect* r, SInt16 resID);
// The rule on one-bit icon bits (side 16 or 32; rows of side / 8 bytes).
Rect OneBitIconExtent(const UInt8* bits, int side);

// A colour icon through the Toolbox layer's colour-icon call with the alignment; the transform is
// not passed on (colour icons are always drawn untransformed). paramErr for a null icon.
OSErr PlotColorIcon(const Rect& r, SInt16 alignment, SInt16 transform, CIconHandle icon);
// The colour icon of that id in r (scaled to it), when the resource exists and reads.
void DrawColorIcon(SInt16 resID, const Rect& r);
