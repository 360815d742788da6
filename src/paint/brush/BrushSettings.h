// What the brush tool fixes for a stroke from its tip and the tool options: the tip geometry and
// the stroke transparency the dab loops read.
#pragma once

#include "graphics/GraphicPort.h"

// Full tablet pressure.
constexpr SInt32 kMaxTabletPressure = 255;

struct BrushTipGeometry {
  SInt32 width = 0;        // the tip bounds' right edge
  Point hotSpot = {0, 0};  // the offset of the tip's top left from the cursor
  float pressureScale = 1.0f;
};

// Opacity 0..100 to the dab loops' transparency, 0 (opaque) to 65535.
SInt32 TransparencyFromOpacity(SInt32 opacity);

BrushTipGeometry TipGeometryFor(const Rect& tipBounds, bool tabletPresent);

// The straight-line tool's width and square tip. The tip is sized from the clamped width, so a
// width of 150 gives a 100-pixel tip, not a tip wider than the line.
struct LineTipSetup {
  SInt32 width = 1;  // 1 to 100
  Rect tipBounds = {0, 0, 1, 1};
  Point hotSpot = {0, 0};
};
LineTipSetup AnchoredLineTip(SInt32 width);
