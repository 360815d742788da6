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

}  // namespace rimsoften
