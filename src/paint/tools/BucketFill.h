// The bucket's fill through its seed-fill mask, with the "Cartoon fill" band: after the region is
// painted, a band of `radius` pixels just outside it is painted again with Darker (Lighter on a
// clip with alpha), so the fill closes up to dark outlines without covering them.
#pragma once

#include "graphics/GraphicPort.h"
#include "paint/tools/MaskFill.h"

// For every pixel pair of the two 8-bit ports: m = min(destination, source), then destination =
// (m x weight + source x (255 - weight)) / 256, truncated (weight 255 turns 255 into 254). The
// rectangles default to the ports' bounds; each is clipped to its port, a cut at the origin
// trimming the other by as much, and the smaller width and height are used. Empty ports: 'nilP';
// a port not 8 bits deep or a weight outside 0-255: paramErr.
void BlendMaskMin(const GrPortPtr& source, const GrPortPtr& destination, const Rect* sourceRect,
                  const Rect* destinationRect, SInt32 weight);

// A new 8-bit port like the mask: the mask grown by `radius` pixels (the maximum over a square of
// 2 x radius + 1), kept only where the mask is not (BlendMaskMin with the inverted mask, weight
// 255). Radius 0 of a hard mask is empty. A radius outside 0-100: paramErr.
GrPortPtr CartoonBand(const GrPortPtr& mask, SInt32 radius);

// Paints `fill` through `mask` (fill.coverage is set here), then with `cartoon` through the band
// of `radius` in Darker, or Lighter when fill.alphaFlag is set. Answers the union of the changed
// rectangles.
Rect ApplyBucketFill(FrameFill fill, const GrPortPtr& mask, bool cartoon, SInt32 radius);
