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

// The marquee's styles: a free rectangle, one of the width:height ratio, or one of that size in
// image pixels placed at the pointer (its top-left corner there, or its centre with Alt).
struct MarqueeStyle {
  enum Kind : SInt32 { kNormal = 1, kConstrainedAspectRatio = 2, kFixedSize = 3 };
  Kind kind = kNormal;
  SInt32 width = 1, height = 1;  // the ratio's terms or the size; at least 1 each
};

// The rectangle of one marquee drag sample by sample, the keys read at each. Shift squares a
// free rectangle to its smaller side, but only once Shift has been seen up during the drag (a
// Shift held from the press is the add-to-selection key); Alt mirrors the rectangle about the
// anchor, which becomes its centre. A constrained ratio keeps the largest rectangle of that ratio
// within the dragged one. The result is cut to the image; empty when it covers no pixel.
class MarqueeDrag {
 public:
  MarqueeDrag(const ClipViewGeometry& geometry, const Rect& image, SInt32 anchorH, SInt32 anchorV,
              const MarqueeStyle& style);
  LongRect Step(SInt32 nowH, SInt32 nowV, UInt16 modifiers);

 private:
  const ClipViewGeometry& mGeometry;
  Rect mImage;
  SInt32 mAnchorH, mAnchorV;  // the pixel under the press
  MarqueeStyle mStyle;
  bool mShiftSeenUp = false;
};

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
