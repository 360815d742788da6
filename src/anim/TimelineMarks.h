// The marks the timeline paints on its rows: a layer's bar with its in and out markers, keyframe
// dots, the segment between two keys, time triangles and a span with arrowheads. Each draws with
// QuickDraw into the current port, in its pixels, and leaves the pen and both colours as it found
// them, also when it fails.
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt16 { kNoLayerMarker = 0, kFilledLayerMarker = 2 };  // any other kind: outlined

// In and out on different rows: 'nilP', before anything is drawn. The bar and the out marker are
// drawn only when out lies more than 8 pixels right of in, or alwaysDrawBar is set.
void DrawLayerBar(Point left, Point right, Point in, Point out, const RGBColor* lineColor,
                  const RGBColor* markerColor, const RGBColor* filledOutlineColor,
                  const RGBColor* markerFillColor, const RGBColor* backColor, SInt16 inKind,
                  SInt16 outKind, bool leftTick, bool rightTick, bool alwaysDrawBar);
// A 7 x 7 round dot around centre.
void DrawKeyframeDot(Point centre, const RGBColor* fillColor, const RGBColor* outlineColor);
// Style 1 dotted, 2 a zigzag, any other solid.
void DrawKeyframeSegment(Point a, Point b, const RGBColor* color, const SInt32* style);
// Seven rows, pointing right when pointsRight, else left.
void DrawTimeTriangle(Point p, bool pointsRight, const RGBColor* color);
// Arrowheads at both ends and a dashed line between, all on a's row.
void DrawSpanArrows(Point a, Point b);
