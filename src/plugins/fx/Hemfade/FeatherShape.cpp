/*
 * Scales parameters by a downsample ratio in integers, and supplies the feather's curve and final
 * whitening.
 */
#include "plugins/fx/Hemfade/FeatherShape.h"

#include <algorithm>
#include <cmath>

namespace hemfade {

PF_Fixed Scaled(PF_Fixed v, const PF_RationalScale& ds) {
  const uint32_t den = ds.den ? ds.den : 1;
  return PF_Fixed(uint64_t(uint32_t(v)) * uint32_t(ds.num) / den);
}

int32_t Scaled(int32_t v, const PF_RationalScale& ds, int32_t most) {
  const uint32_t den = ds.den ? ds.den : 1;
  const uint64_t s = uint64_t(uint32_t(v)) * uint32_t(ds.num) / den;
  // Capped while still 64-bit, so a huge quotient cannot wrap when narrowed.
  return int32_t(std::min<uint64_t>(s, uint64_t(most)));
}

int32_t CurveHeight(double fraction, double slope) {
  // Fraction 0.5 at slope 2 gives 128 x 0.25 = 32; fraction 1 gives 128 at any slope.
  const double h = std::trunc(128 * std::pow(fraction, slope));
  return int32_t(std::clamp(h, 0.0, 255.0));
}

void Finish(aelib::FrameBuffer& output, bool alphaOnly) {
  if (alphaOnly) output.FillRGB(PF_Pixel{255, 255, 255, 255});
}

}  // namespace hemfade
