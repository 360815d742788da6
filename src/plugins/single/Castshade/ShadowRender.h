// Drop Shadow: the layer's alpha moved by a distance in a direction (with sub-pixel bilinear
// placement), softened by a tent blur of fractional radius, scaled by an opacity, filled with a
// colour, and the layer composited over it. The output grows at frame set-up to hold the shadow.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace shadow {

struct ShadowSettings {
  PF_Pixel color;
  PF_Fixed opacity;    // 0..1.0
  PF_Fixed direction;  // degrees
  PF_Fixed distance;   // pixels at full resolution
  PF_Fixed softness;   // pixels at full resolution
};

// Offset and blur reach in output pixels, from the settings and the in-data's downsampling.
struct ShadowGeometry {
  double sx, sy;  // downsample factors
  double dx, dy;  // shadow offset
  double bx, by;  // blur reach
};
ShadowGeometry GeometryOf(PF_InData* in_data, const ShadowSettings& s);

// The expanded output for an input of width x height: out_data width, height and origin.
void ExpandShadowFrame(PF_InData* in_data, PF_OutData* out_data, const ShadowSettings& s,
                       int32_t width, int32_t height);

// The whole render: shadow alpha, blur, colour, the layer over it. 0 or the first abort result.
PF_Err RenderShadow(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                    const ShadowSettings& s);

// Blurs the alpha of world in place through temp (same size) with a tent of radius softness
// (16.16 pixels); below 0.1 pixel it only copies. 0 or the first abort result.
PF_Err SoftenShadowAlpha(PF_InData* in_data, PF_EffectWorld* world, PF_EffectWorld* temp,
                         PF_Fixed softness);

}  // namespace shadow
