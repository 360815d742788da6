// The fixed-point HSV of the framework: hue in 16.16 degrees, saturation a 16.16 fraction, value
// the largest channel times 257.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace aelib {

struct HSVFixed {
  int32_t hue = 0, saturation = 0, value = 0;
};

HSVFixed RGBToHSVFixed(const PF_Pixel& p);
// Red, green and blue of p; alpha untouched.
void HSVFixedToRGB(const HSVFixed& hsv, PF_Pixel& p);

}  // namespace aelib
