// What the three Hem Fade effects share: their widths scaled for a reduced-resolution render, the
// S-curve their feathers follow, and the closing "Alpha Only" and blend.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/FrameBuffer.h"

#include <cstdint>

namespace hemfade {

// v x numerator / denominator in unsigned integers (a zero denominator counts as 1).
PF_Fixed Scaled(PF_Fixed v, const PF_RationalScale& ds);
int32_t Scaled(int32_t v, const PF_RationalScale& ds, int32_t most);

// One half of the feather's S-curve at a fraction 0-1 of it: trunc(128 x fraction^slope), 0-255.
int32_t CurveHeight(double fraction, double slope);

// "Alpha Only" whitens the whole output, transparent pixels too (the framework blends after).
void Finish(aelib::FrameBuffer& output, bool alphaOnly);

}  // namespace hemfade
