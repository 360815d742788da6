// Difference Matte's render: every pixel against the same pixel of a second layer (a clean plate),
// their difference turned into alpha through the matte ramp. It walks the pixels itself, since each
// needs its partner in the reference frame.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace keyer {

enum : int32_t { kDiffRGB = 1, kDiffHSV = 2 };

struct DifferenceSettings {
  int32_t mode;  // kDiffRGB; any other value compares hue, saturation and lightness
  int32_t minTolerance, maxTolerance;
  bool invert;
  int32_t merge, view;
};

// The parameter the reference layer is checked out from.
constexpr PF_ParamIndex kLayerToMatch = 4;

// Checks the reference out at the current time and walks the in-data extent. No reference pixels:
// the output is a copy of the input and the result 0. A reference smaller than the extent is read
// only where it has pixels; elsewhere it counts as transparent black. The reference is always
// checked in again before returning.
PF_Err RenderDifferenceMatte(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                             const DifferenceSettings& settings);

}  // namespace keyer
