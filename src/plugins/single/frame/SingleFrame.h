// The frame of every single-file effect: the entry's command switch for the simple effects, the
// About text, global set-up, parameter declaration, reading parameter values at RENDER, the
// iterate-then-blend render and the blend with the original.
//
// Each deliverable compiles its own copy of these sources (nothing is shared between plug-ins at
// run time). A plug-in defines EffectMain (exported as main by the plug-in build) and either hands
// the frame its SimpleEffect record, or switches on the command itself and calls the routines below.
//
//   constexpr single::SimpleEffect kEffect{single::Deliverable("invert"), kDescription, DeclareParams, Render};
//   extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
//                                        PF_EffectWorld* output, void* extra) {
//     return single::Dispatch(kEffect, cmd, in, out, params, output);
//   }
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/frame/Deliverables.h"

#include <cstdint>

// The maker's notice that ends every About description.
#define VISTREL_MAKER_NOTICE "Vistrel effect plug-in."
// The description of most effects: the effect's sentence, one space, the notice.
#define VISTREL_ABOUT(sentence) sentence " " VISTREL_MAKER_NOTICE

namespace single {

// ---- About and global set-up -------------------------------------------------------------------

constexpr const char* kAboutFormat = "%s, v%d.%d\r%s";
constexpr const char* kAboutFormatNumbers = "%s, v%d.%d\r\r%s";

// The About text through the host's sprintf into return_msg. Returns 0.
PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const DeliverableInfo& info, const char* description,
                  const char* format = kAboutFormat);

// my_version, and out_flags as the deliverable's row says (OR-ed in, set, or left alone). Returns 0.
PF_Err GlobalSetup(PF_OutData* out_data, const DeliverableInfo& info);

// ---- Parameters --------------------------------------------------------------------------------

// The two channel popups and their declared choice counts (at least the number of entries).
constexpr const char* kChannels6 = "RGB|RGBA|Red|Green|Blue|Alpha";
constexpr int16_t kChannels6Choices = 10;
constexpr const char* kChannels17 =
    "RGB|RGBA|Red|Green|Blue|Alpha|-|HLS|Hue|Lightness|Saturation|-|YIQ|Luminance|Chrominance|In Phase "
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

// A double as 16.16, truncated toward zero.
constexpr PF_Fixed ToFixed(double value) { return PF_Fixed(value * 65536.0); }

// Declares parameters in order through the host's add_param. Every call fills one record: cleared
// whole first (unless clearing is switched off, for the effects that keep the previous record's
// other fields), then param_type, the name through the host's strcpy, flags, then the type's
// fields. The first nonzero add_param result is returned; callers return it at once:
//
//   if (PF_Err err = p.Popup("Channels", kChannels17, kChannels17Choices, 1)) return err;
class ParamAdder {
 public:
  explicit ParamAdder(PF_InData* in_data) : mInData(in_data) {}

  PF_Err Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault, PF_ParamFlags flags = 0);
  // The label beside the box is label, or the parameter's own name when label is null.
  PF_Err Checkbox(const char* name, bool dephault, const char* label = nullptr, PF_ParamFlags flags = 0);
  // Ranges and default in the slider's units (per cent, degrees ...), stored as 16.16.
  PF_Err FixedSlider(const char* name, double valid_min, double valid_max, double slider_min, double slider_max,
                     double dephault, int16_t precision, int16_t display_flags = 0, PF_ParamFlags flags = 0);
  // The same with the 16.16 values given raw (for a bound like 655, the form given for 0.01).
  PF_Err FixedSliderRaw(const char* name, PF_Fixed valid_min, PF_Fixed valid_max, PF_Fixed slider_min,
                        PF_Fixed slider_max, PF_Fixed dephault, int16_t precision, int16_t display_flags = 0,
                        PF_ParamFlags flags = 0);
  PF_Err Slider(const char* name, int32_t valid_min, int32_t valid_max, int32_t slider_min, int32_t slider_max,
                int32_t dephault, PF_ParamFlags flags = 0);
  PF_Err Angle(const char* name, double degrees, PF_ParamFlags flags = 0);
  PF_Err Color(const char* name, PF_Pixel dephault, PF_ParamFlags flags = 0);
  // Point defaults are per cent of the layer (16.16).
  PF_Err Point(const char* name, PF_Fixed x_dephault, PF_Fixed y_dephault, bool restrict_bounds = false,
               PF_ParamFlags flags = 0);
  // A layer parameter; dephault PF_LayerDefault_MYSELF or 0 (none).
  PF_Err Layer(const char* name, int32_t dephault, PF_ParamFlags flags = 0);
  // A drawn control area (PF_Param_NO_DATA) of ui_width x ui_height with the given ui_flags.
  PF_Err NoData(const char* name, PF_ParamUIFlags ui_flags, int16_t ui_width, int16_t ui_height,
                PF_ParamFlags flags = 0);
  // The common last slider: 0 to 100 per cent, default 0, one decimal.
  PF_Err BlendWithOriginal(PF_ParamFlags flags = 0);

  // For anything the typed calls do not cover: fill Def() after Begin, then Add.
  PF_ParamDef& Begin(PF_ParamType type, const char* name, PF_ParamFlags flags = 0);
  PF_Err Add();
  PF_ParamDef& Def() { return mDef; }

  // The identifier the next record carries (0 unless set; Motion Text numbers its parameters).
  void SetNextId(int32_t id) { mNextId = id; }

  // Off: the next records are not cleared before filling (the keyers' and Corner Pin's habit).
  void SetClearing(bool clear) { mClear = clear; }
  // Parameters added so far, the input layer not counted.
  int32_t Count() const { return mCount; }
  PF_InData* InData() const { return mInData; }

 private:
  PF_InData* mInData;
  PF_ParamDef mDef{};
  bool mClear = true;
  int32_t mCount = 0;
  int32_t mNextId = 0;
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
PF_Err IterateOutput(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output, void* refcon,
                     PF_IteratePixelFunc fn);

// The common render: IterateOutput, then on success the blend with the original by the fixed
// slider at blendIndex. Returns the first nonzero result, or the blend's.
PF_Err IterateAndBlend(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output, void* refcon,
                       PF_IteratePixelFunc fn, int blendIndex);

// The blend weight 0..255 of a "Blend With Original" value: ((amount * 255) / 100) >> 16.
int32_t BlendWeight(PF_Fixed amount);

// Mixes the source back into the output by "Blend With Original" (16.16 per cent) through the
// host's iterate; returns iterate's result, or 0 without touching the output when the weight is 0.
PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output, PF_Fixed amount);

// The per-pixel routine of the blend: refcon's low byte is the weight a; each byte becomes
// (src * a + out * (255 - a)) / 255, truncated.
PF_Err PF_CALL BlendWithOriginalPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* source, PF_Pixel* output);

// ---- The simple effects' command switch --------------------------------------------------------

using RenderFn = PF_Err (*)(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params, PF_EffectWorld* output);

struct SimpleEffect {
  const DeliverableInfo& info;
  const char* description;  // the About description, notice included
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
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(world.data) + intptr_t(y) * world.rowbytes +
                                     intptr_t(x) * 4);
}

}  // namespace single

// The entry of every single-file effect, exported as main.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                                     PF_EffectWorld* output, void* extra);
