// Corner Pin's warps. Forward: the layer's rectangle onto a convex quadrilateral, scanned as 8
// sub-scanlines per output row whose edge crossings carry homogeneous source coordinates (u*w, v*w,
// w), so a span interpolates linearly and divides per pixel for perspective; an inverse-bilinear
// table gives the bilinear mapping, and the two are blended by the Perspective amount. Best quality
// filters by the footprint of each pixel (cubic, 2x2 bilinear or 4x4 box) and anti-aliases the
// edges from the sub-scanline coverage. Inverse: the quadrilateral of the input back onto the
// layer's rectangle.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace quadwarp {

// TL.x, TL.y, TR.x, TR.y, BL.x, BL.y, BR.x, BR.y.
struct Corners {
  double v[8];
};
enum : int { kTLx, kTLy, kTRx, kTRy, kBLx, kBLy, kBRx, kBRy };

// Moves one corner to a midpoint when the quadrilateral is not convex; answers the orientation
// flag (the run TL, TR, BR turning non-negatively, after the fix).
bool MakeQuadConvex(Corners& c);

// The perspective weights of the four corners (TL, TR, BL, BR) from the diagonals' intersection.
struct CornerWeights {
  double tl, tr, bl, br;
};
CornerWeights PerspectiveWeights(PF_InData* in_data, const Corners& c);

// 65536 * k(d) for the offsets -1, 0, +1, +2 at each 8-bit phase; k the cubic convolution kernel
// with a = -0.5.
struct CubicWeights {
  int32_t w[4][256];
};
void BuildCubicWeights(CubicWeights& weights);

// The output size and origin of the forward warp: the corners' bounding box.
void QuadFrameSetup(PF_InData* in_data, PF_OutData* out_data, const Corners& layerCorners);

// corners in output pixels. Returns 0, 4 when the warp's buffers cannot be had, or progress's
// nonzero answer.
PF_Err WarpRectToQuad(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                      Corners corners, double perspective, bool draft);
PF_Err WarpQuadToRect(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                      const Corners& corners, bool best);

}  // namespace quadwarp
