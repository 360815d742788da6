// The render driver: light source, obscuration, colour, the still and the motion-blurred frame.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/Flarekit/Flare.h"

namespace flare {

constexpr const char* kFlareTypeChoices = "Warm Sun Flare|Blimp Flare|Basic Lens";
constexpr const char* kObscurationChoices = "RGB|Alpha|RGB + Alpha|Inverse Alpha";
constexpr const char* kNoSequenceMessage = "Flare invoked without globals";

// Parameter indices.
enum FlareParam {
  kParamBrightness = 1,
  kParamScale = 2,
  kParamLocation = 3,
  kParamColor = 4,
  kParamAngle = 5,
  kParamFlareType = 6,
  kParamLocationLayer = 7,
  kParamObscurationLayer = 8,
  kParamObscurationType = 9,
  kParamSourceSize = 10
};

PF_Err FlareRender(PF_InData* in, PF_OutData* out, PF_ParamList params, PF_EffectWorld* output);

PF_Err GetLightPosition(PF_InData* in, PF_ParamList params, bool oneFrameLater, float& x, float& y);
PF_Err SampleObscuration(PF_InData* in, PF_ParamList params, float x, float y, PF_Pixel& sample,
                         int16_t& type);
void SetFlareColour(PF_Pixel& c, const PF_Pixel& s, FlareDrawContext& ctx, int16_t type,
                    float brightness);

// The motion-blur tile plan of a frame: the whole frame as one tile when W x H x 9 is below
// 1 MB, else tiles of at most 256 x 256.
struct MotionTiles {
  int32_t tileW, tileH, cols, rows;
};
MotionTiles PlanMotionTiles(int32_t W, int32_t H);
// The samples along the light's travel L (pixels, already scaled by the shutter).
int32_t MotionSampleCount(float L, bool highQuality);
void LerpDrawContext(const FlareDrawContext& a, const FlareDrawContext& b, FlareDrawContext& r,
                     float t);

}  // namespace flare
