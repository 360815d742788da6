// Remove Dirt: pixels within a tolerance of the dirt colour take the mean colour of the clean
// pixels around them, from this frame or the previous one of the same layer.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace dirt {

enum : int32_t { kBlendCurrent = 1, kBlendPrevious = 2 };

struct DirtSettings {
  PF_Pixel dirt;
  PF_Fixed tolerance;  // 0..1.0
  PF_Fixed radius;     // pixels, 1..128
  int32_t blend;       // kBlend...
};

// The previous frame is used only where it has pixels: a checkout without pixels falls back to the
// current frame, and a smaller frame is read only inside its own bounds.
PF_Err RenderDirtRemoval(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                         const DirtSettings& s);

}  // namespace dirt
