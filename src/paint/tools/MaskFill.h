// One pass of paint over a whole frame through a coverage mask, for the bucket (a colour) and the
// gradient (a source port). It runs as one dab of the brush's colour loop or the clone's sampled
// loop with the mask as the tip, so the paint channel, preserve transparency, the selection and
// the blend mode act exactly as they do under a brush.
#pragma once

#include "graphics/GraphicPort.h"
#include "paint/tools/StrokeEngine.h"

struct FrameFill {
  GrPortPtr frame;      // painted; 32-bit
  GrPortPtr coverage;   // 8-bit, the frame's bounds: 255 paints fully, 0 not at all
  GrPortPtr selection;  // optional 8-bit matte: 255 protects a pixel
  GrPortPtr buffer;     // the stroke scratch port (one 32-bit pixel per frame pixel), cleared here
  GrPortPtr source;     // empty: paint the colour; else a 32-bit port of the frame's bounds
  RGBColor colour{0, 0, 0};
  double opacity = 1.0;  // 0 to 1
  dab::BrushBlendMode blendMode = dab::kBrushNormal;
  UInt32 protectMask = 0;
  bool alphaFlag = false;  // the clip has alpha: the Over stores
  bool preserveTransparency = false;
  bool erase = false;  // the eraser's stores: RGBA painting clears the alpha instead of filling it
  SInt32 fieldMode = 0;               // 1 odd rows only, 2 even rows only, else every row
  StrokeUndo* undo = nullptr;         // asked to back up what the pass changes
  dab::DabProxyMap* proxy = nullptr;  // the clip's proxy mapping; null: full size
};

// Answers the changed rectangle (empty when nothing was painted). 'nilP' for an empty frame,
// coverage or buffer; a coverage of other bounds, or a buffer, source or selection smaller than
// the frame: paramErr.
Rect ApplyFrameFill(const FrameFill& fill);
