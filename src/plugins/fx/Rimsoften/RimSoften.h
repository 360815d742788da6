// What the two Rim Soften effects share: the mix of the blurred layer back towards the sharp input
// where the rim channel says the pixel lies well inside the matte.
#pragma once

#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/ProportionalValue.h"

namespace rimsoften {

// For every pixel with rim value c above 128: colours (2c - 255) sharp and (510 - 2c) blurred,
// rounded; the blurred alpha stays. rim null takes c from the blurred alpha itself.
void MixRim(aelib::FrameBuffer& blurred, const PF_EffectWorld* sharp,
            const aelib::ChannelBuffer* rim, aelib::ProportionalValue& progress);

// The render both effects share: the layer tent-blurred by amount, mixed back towards the input by
// the rim (the matte blurred by twice edgeWidth; edgeWidth negative: the blurred alpha itself), the
// colours white under alphaOnly. Both widths are full-resolution pixels. False, with nothing
// written, when the output is the input (no blur and no preview).
bool Soften(aelib::FrameBuffer& output, const PF_EffectWorld* input, PF_Fixed amount,
            PF_Fixed edgeWidth, bool alphaOnly, aelib::ProportionalValue& progress);

}  // namespace rimsoften
