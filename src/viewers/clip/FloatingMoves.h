// The canvas's view arithmetic for selections: the rectangle a marquee drag selects, the steps of
// a floating selection dragged with the mouse (it moves in view pixels, its image rectangle
// follows truncated, so at zoom 4 a move of 1 to 3 view pixels leaves it in place until the
// fourth) and the area a nudge redraws.
#pragma once

#include "viewers/clip/ClipViewGeometry.h"

// The image rectangle between two view points (either may be the anchor): from the smaller image
// coordinate to the larger, cut to the image's bounds; empty when they lie in one column or row.
LongRect MarqueeImageRect(const ClipViewGeometry& geometry, const Rect& image, SInt32 anchorH,
                          SInt32 anchorV, SInt32 nowH, SInt32 nowV);

// A floating selection followed through a drag: its view rectangle moves by the mouse's movement;
// the image rectangle is the view rectangle converted back.
struct FloatingDrag {
  LongRect viewRect;  // view coordinates
  LongRect Step(const ClipViewGeometry& geometry, SInt32 dh, SInt32 dv);
};
FloatingDrag StartFloatingDrag(const ClipViewGeometry& geometry, const LongRect& imageRect);

// The image area a nudge by (dh, dv) image pixels redraws: the floating rectangle's view
// rectangle united with it moved by the nudge in view pixels (times the zoom, truncated, above
// zoom 1; unscaled at and below it), converted back to image coordinates.
LongRect NudgeRedrawArea(const ClipViewGeometry& geometry, const LongRect& imageRect, SInt32 dh,
                         SInt32 dv);
