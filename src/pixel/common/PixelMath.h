// The byte arithmetic every pixel engine shares: the exact Div255, Mul255 and Mix (defined once, in
// the Toolbox, which needs them too), the un-premultiply with the factor 256, and the small helpers
// of the blend rules. The vector twins are in Lanes.h.
#pragma once

#include <cstdint>

#include "platform/toolbox/Div255.h"

namespace pixel {

// Straight colour back from a premultiplied byte p and alpha r. The factor is 256 and the quotient
// truncates, so p == r gives 256 and only the clamp brings it back to 255; r == 255 keeps p.
constexpr uint32_t Unpremultiply(uint32_t p, uint32_t r) {
  if (r == 255) return p;
  if (r == 0) return p != 0 ? 255 : 0;
  const uint32_t q = (p << 8) / r;
  return q > 255 ? 255 : q;
}

constexpr uint32_t Min255(uint32_t x) { return x > 255 ? 255 : x; }

}  // namespace pixel
