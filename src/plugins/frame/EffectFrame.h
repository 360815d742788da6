// The frame of every effect plug-in, classic filters and single-file effects alike: the entry's
// command switch, the About text, global set-up, reading parameter values at RENDER, the
// iterate-then-blend render and the blend with the original. Parameter declaration is in
// ParamAdder.h, the deliverables' rows in Deliverables.h.
//
// Each deliverable links its own copy of these routines (a static library, so nothing is shared
// between plug-ins at run time). A plug-in defines EffectMain (exported as main by the plug-in
// build) and either hands the frame its SimpleEffect record, or switches on the command itself and
// calls the routines below.
//
//   constexpr frame::SimpleEffect kEffect{frame::Deliverable("invert"), kDescription,
//   DeclareParams, Render}; extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in,
//   PF_OutData* out, PF_ParamList params,
//                                        PF_EffectWorld* output, void* extra) {
//     return frame::Dispatch(kEffect, cmd, in, out, params, output);
//   }
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/frame/Deliverables.h"
#include "plugins/frame/ParamAdder.h"

#include <cstdint>

// The maker's notice that ends every About description.
#define VISTREL_MAKER_NOTICE "Vistrel effect plug-in."
// The description of most effects: the effect's sentence, one space, the notice.
#define VISTREL_ABOUT(sentence) sentence " " VISTREL_MAKER_NOTICE

namespace frame {

// ---- About and global set-up -------------------------------------------------------------------

constexpr const char* kAboutFormat = "%s, v%d.%d\r%s";
constexpr const char* kAboutFormatNumbers = "%s, v%d.%d\r\r%s";

// The About text through the host's sprintf into return_msg. Returns 0.
PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const DeliverableInfo& info,
                  const char* description, const char* format = kAboutFormat);

// my_version, and out_flags as the deliverable's row says (OR-ed in, set, or left alone). Returns
// 0.
PF_Err GlobalSetup(PF_OutData* out_data, const DeliverableInfo& info);

// The sequence data given back to the host and forgotten, where there is any. Returns 0.
PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data);

// ---- Parameters --------------------------------------------------------------------------------

// The two channel popups and their declared choice counts (at least the number of entries).
constexpr const char* kChannels6 = "RGB|RGBA|Red|Green|Blue|Alpha";
constexpr int16_t kChannels6Choices = 10;
constexpr const char* kChannels17 =
    "RGB|RGBA|Red|Green|Blue|Alpha|-|HLS|Hue|Lightness|Saturation|-|YIQ|Luminance|Chrominance|In "
    "Phase "
    "Chrominance|Quadrature Chrominance";
constexpr int16_t kChannels17Choices = 20;

// Popup positions of the channel lists (1-based; 7 and 12 are separators).
enum Channel : int32_t {
  kChRGB = 1,
  kChRGBA = 2,
  kChRed = 3,
  kChGreen = 4,
  kChBlue = 5,
  kChAlpha = 6,
  kChHLS = 8,
  kChHue = 9,
  kChLightness = 10,
  kChSaturation = 11,
  kChYIQ = 13,
  kChLuminance = 14,
  kChChrominance = 15,
  kChInPhase = 16,
  kChQuadrature = 17,
  kChannels17Count = 17
};

// PARAMS_SETUP: runs declare, then sets num_params to the count plus the input layer. A failure
// of declare is returned with num_params left alone.
using DeclareParamsFn = PF_Err (*)(ParamAdder& adder);
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, DeclareParamsFn declare);

// ---- Parameter values at RENDER ----------------------------------------------------------------

inline PF_EffectWorld* InputWorld(PF_ParamList params) { return &params[0]->u.ld; }
inline int32_t PopupValue(PF_ParamList params, int index) { return params[index]->u.pd.value; }
inline int32_t SliderValue(PF_ParamList params, int index) { return params[index]->u.sd.value; }
inline PF_Fixed FixedValue(PF_ParamList params, int index) { return params[index]->u.fd.value; }
inline PF_Fixed AngleValue(PF_ParamList params, int index) { return params[index]->u.ad.value; }
inline bool CheckboxValue(PF_ParamList params, int index) { return params[index]->u.bd.value != 0; }
inline PF_Pixel ColorValue(PF_ParamList params, int index) { return params[index]->u.cd.value; }
inline PF_FixedPoint PointValue(PF_ParamList params, int index) {
  return PF_FixedPoint{params[index]->u.td.x_value, params[index]->u.td.y_value};
}

// ---- Render ------------------------------------------------------------------------------------

// The host's iterate over the whole output with the input as source, no area, progress end the
// output's extent_hint height; returns iterate's result.
PF_Err IterateOutput(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                     void* refcon, PF_IteratePixelFunc fn);

// The common render: IterateOutput, then on success the blend with the original by the fixed
// slider at blendIndex. Returns the first nonzero result, or the blend's.
PF_Err IterateAndBlend(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output,
                       void* refcon, PF_IteratePixelFunc fn, int blendIndex);

// The blend weight 0..255 of a "Blend With Original" value: ((amount * 255) / 100) >> 16.
int32_t BlendWeight(PF_Fixed amount);

// Mixes the source back into the output by "Blend With Original" (16.16 per cent) through the
// host's iterate; returns iterate's result, or 0 without touching the output when the weight is 0.
PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                         PF_Fixed amount);

// The per-pixel routine of the blend: refcon's low byte is the weight a; each byte becomes
// (src * a + out * (255 - a)) / 255, truncated.
PF_Err PF_CALL BlendWithOriginalPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* source,
                                      PF_Pixel* output);

// ---- The simple effects' command switch --------------------------------------------------------

using RenderFn = PF_Err (*)(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                            PF_EffectWorld* output);

struct SimpleEffect {
  const DeliverableInfo& info;
  const char* description;  // the About description (most end with VISTREL_MAKER_NOTICE)
  DeclareParamsFn declare;
  RenderFn render;
};

// ABOUT, GLOBAL_SETUP, GLOBAL_SETDOWN, PARAMS_SETUP and RENDER; every other selector returns 0
// and changes nothing.
PF_Err Dispatch(const SimpleEffect& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamList params, PF_EffectWorld* output);

// ---- Small numeric helpers ---------------------------------------------------------------------

inline uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A single-precision value as a byte: 0 below zero (or NaN), 255 above 255, else x + 0.5 truncated.
inline uint8_t RoundToByte(float x) {
  if (!(x >= 0.0f)) return 0;
  if (x > 255.0f) return 255;
  return uint8_t(x + 0.5f);
}

// The ratio of an in-data rational, in double.
inline double Ratio(const PF_RationalScale& r) { return double(r.num) / double(r.den); }

inline PF_Pixel* PixelAt(const PF_EffectWorld& world, int32_t x, int32_t y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(world.data) +
                                     intptr_t(y) * world.rowbytes + intptr_t(x) * 4);
}

}  // namespace frame

// The entry of every effect plug-in, exported as main.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);
