// The shapes the selection tools draw, made into selection masks of a frame's size (0 inside,
// selected; 255 outside). Shape points are corners of the pixel grid in image coordinates, as the
// trackers record them: point (h, v) is the top-left corner of pixel (h, v), so a pixel belongs to
// a shape when its centre (h + 0.5, v + 0.5) does.
//
// Both rules are exact integer tests, so a shape covers the same pixels on every build:
//   polygon  even-odd: a centre is inside when an odd number of the polygon's edges cross the
//            centre's row to its right; a centre on an edge belongs to the shape on the edge's
//            right, as a rectangle's left column is inside and the column at its right edge not
//   oval     (2cx - l - r)^2 H^2 + (2cy - t - b)^2 W^2 <= W^2 H^2, the oval inscribed in the
//            rectangle (l, t, r, b) of width W and height H, its edge included
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

// The closed polygon through the points (the last joined back to the first) laid into the mask
// as value 0; the rest of the mask is left as it was. Fewer than three points enclose nothing.
void FillPolygonInMask(const GrPortPtr& mask, const std::vector<Point>& points);
// The oval inscribed in the rectangle laid into the mask as value 0; an empty rectangle lays
// nothing. A side longer than 32767 pixels is cut to it.
void FillOvalInMask(const GrPortPtr& mask, const Rect& r);

// New masks of the bounds with the shape selected and everything else outside.
GrPortPtr PolygonSelectionMask(const Rect& bounds, const std::vector<Point>& points);
GrPortPtr OvalSelectionMask(const Rect& bounds, const Rect& r);
