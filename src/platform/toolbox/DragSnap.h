// The snapping arithmetic of a floating window's drag outline, apart from Windows so that it is
// tested on every build. Rectangles are Win32's: screen coordinates, right and bottom exclusive.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct SnapRect {
  SInt32 left = 0, top = 0, right = 0, bottom = 0;
};

// The offset subtracted from the dragged rectangle, with the best distance found so far on each
// axis. A candidate replaces the offset of its axis only when it is nearer than its reach and
// nearer than the best so far.
struct SnapOffset {
  SInt32 x = 0, y = 0;
  SInt32 bestX = 32767, bestY = 32767;
  bool IsZero() const { return x == 0 && y == 0; }
};

constexpr SInt32 kWindowSnapReach = 8;
constexpr SInt32 kWorkAreaSnapReach = 12;

// Edges of the dragged rectangle w to the facing edges of another window o, leaving a one-pixel
// gap; an edge that snaps then aligns the two windows' tops/bottoms (or lefts/rights) when near.
void SnapToWindow(const SnapRect& w, const SnapRect& o, SnapOffset& snap);
// Edges of w to the inside of the work area a, inset by up to 2 pixels.
void SnapToWorkArea(const SnapRect& w, const SnapRect& a, SnapOffset& snap);
// w moved by minus the offset.
SnapRect ApplySnap(const SnapRect& w, const SnapOffset& snap);
