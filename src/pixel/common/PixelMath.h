// The byte arithmetic every pixel engine shares: the exact Div255, Mul255 and Mix and the
// un-premultiply with the factor 256 (defined once, in the Toolbox, which needs them too), and the
// small helpers of the blend rules. The vector twins are in Lanes.h.
#pragma once

#include <cstdint>

#include "platform/toolbox/Div255.h"

namespace pixel {

constexpr uint32_t Min255(uint32_t x) { return x > 255 ? 255 : x; }

}  // namespace pixel
