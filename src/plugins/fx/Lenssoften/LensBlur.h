// Lens Soften's blur: one kernel of 8-bit weights over the layer, centred on its middle pixel,
// the layer's edge pixels repeated beyond it. Colours sum as alpha x weight x linear value and
// come back through the display table; the alpha is blurred too, or kept, and then nothing is
// written where the input is transparent.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/ProportionalValue.h"
#include "plugins/fx/Lenssoften/IrisShape.h"

namespace fx {

struct LensBlurJob {
  const aelib::ChannelBuffer& kernel;
  const LensGammaTables& tables;
  const PF_EffectWorld* input;
  aelib::FrameBuffer& output;
  PF_Rect area;  // inside the output, and inside the input where the alpha is kept
  bool blurAlpha;
};

// Only each kernel row's first run of nonzero weights counts. Kernels whose weights sum to
// 65,280 or less sum in 32 bits with each colour term shifted down 16 bits; larger ones sum
// exactly, a kernel row's spans of one weight at a time. Progress: one step an output pixel.
void LensBlur(const LensBlurJob& job, aelib::ProportionalValue& progress);

// Every kernel pixel a term, pixel by pixel: what LensBlur gives, the slow way.
void LensBlurDirect(const LensBlurJob& job, aelib::ProportionalValue& progress);

// The lens blurs' iris rows, from "Blur Aspect" at id `first` to "Gamma" five ids on.
void AddIrisRows(aelib::ParamDefBuilder& b, int32_t first);

}  // namespace fx
