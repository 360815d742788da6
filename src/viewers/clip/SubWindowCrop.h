// The crop window's rectangle (the Crop Window dialog's sub-window of the footage, in the crop
// view's units, floats) and the rules that keep it safe: every setter keeps left and top at 0 or
// more and right and bottom at 1 or more; applying it from the fields or a file also keeps it
// inside the picture; a drag or resize also keeps it at least 10 units on each side. The handle is
// the 5 x 5 square at its bottom-right corner. The fields show it in image pixels at the view's
// scale.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct CropRect {
  float left = 0, top = 0, right = 100, bottom = 100;
};

constexpr float kCropMinimumSize = 10.0f;
constexpr SInt16 kCropHandleSize = 5;

// left, top >= 0; right, bottom >= 1.
void ClampCropToMinimums(CropRect& r);
// After the fields or a file changed it: right <= the picture's right, bottom <= its bottom, then
// the minimums.
void ClampCropToImage(CropRect& r, const Rect& image);
// After a drag or a resize: held to the picture's right and bottom and to 0 on the left and top
// (a rectangle dragged against an edge shrinks), widened to 10 units by its right or bottom edge
// when narrower, then the minimums.
void ClampCropAfterDrag(CropRect& r, const Rect& image);
// The resize handle: left = trunc(right - 5), top = trunc(bottom - 5), 5 x 5.
Rect CropHandle(const CropRect& r);
// A drag of the whole rectangle: the movement added to all four edges, then the drag's clamp.
CropRect MoveCrop(const CropRect& r, float dh, float dv, const Rect& image);

// The four fields, image pixels at `scale` (pixels per view unit), each rounded by adding 0.5 and
// truncating; a width or height whose edges are reversed shows 0.
struct CropFields {
  SInt32 x = 0, y = 0, width = 0, height = 0;
};
CropFields CropFieldsFor(const CropRect& r, float scale);
