// The brush-sizing drag of the paint tools: two ovals about a centre, the outer one the brush's
// extent and the inner one its hard core, framed in exclusive-or while the mouse is held. The
// pointer's distance from the centre sizes both at the starting ratio of their widths; with Alt
// (and not Control) it sizes the inner oval alone, in the outer one's proportions and never past
// it.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LWindow;

// Read and written in place, in this order.
struct SOvalSizes {
  SInt16 outerHeight;
  SInt16 outerWidth;
  SInt16 innerHeight;
  SInt16 innerWidth;
};

// The sizes for the pointer at `mouse`: `start` gives the ratio of the widths and the outer oval
// that Alt keeps.
SOvalSizes SizeOvalsForMouse(const SOvalSizes& start, const SOvalSizes& now, Point centre,
                             Point mouse, bool alt, bool control);

// A rectangle of the size centred on the point (halves truncated toward zero).
Rect CentredRect(Point centre, SInt16 height, SInt16 width);

// Follows the mouse (port coordinates of `window`) while a button is held, drawing into the
// current port, and leaves the ovals' final sizes in `ioSizes`; the ovals are erased at the end.
// `atPress`: the modifier flags of the press, held on until the mouse source has their release.
void TrackSizeOvals(const LWindow* window, Point centre, SOvalSizes& ioSizes, UInt16 atPress);
