#include "plugins/single/frame/SingleFrame.h"

#include <cstring>

namespace single {

PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const DeliverableInfo& info, const char* description,
                  const char* format) {
  in_data->utils->ansi.sprintf(out_data->return_msg, format, info.aboutName, int(info.aboutMajor),
                               int(info.aboutMinor), description);
  return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_OutData* out_data, const DeliverableInfo& info) {
  out_data->my_version = info.myVersion;
  switch (info.flagsMode) {
    case FlagsMode::kOr: out_data->out_flags |= info.outFlags; break;
    case FlagsMode::kSet: out_data->out_flags = info.outFlags; break;
    case FlagsMode::kNone: break;
  }
  return PF_Err_NONE;
}

PF_ParamDef& ParamAdder::Begin(PF_ParamType type, const char* name, PF_ParamFlags flags) {
  if (mClear) std::memset(&mDef, 0, sizeof mDef);
  mDef.param_type = type;
  mInData->utils->ansi.strcpy(mDef.name, name);
  mDef.flags = flags;
  if (mNextId) {
    mDef.uu.id = mNextId;
    mNextId = 0;
  }
  return mDef;
}

PF_Err ParamAdder::Add() {
  const PF_Err err = mInData->inter.add_param(mInData->effect_ref, -1, &mDef);
  if (err == PF_Err_NONE) ++mCount;
  return err;
}

PF_Err ParamAdder::Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault,
                         PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_POPUP, name, flags);
  d.u.pd.value = dephault;
  d.u.pd.num_choices = num_choices;
  d.u.pd.dephault = dephault;
  d.u.pd.namesptr = items;
  return Add();
}

PF_Err ParamAdder::Checkbox(const char* name, bool dephault, const char* label, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_CHECKBOX, name, flags);
  d.u.bd.value = dephault ? 1 : 0;
  d.u.bd.dephault = dephault ? 1 : 0;
  d.u.bd.nameptr = label ? label : name;
  return Add();
}

PF_Err ParamAdder::FixedSliderRaw(const char* name, PF_Fixed valid_min, PF_Fixed valid_max, PF_Fixed slider_min,
                                  PF_Fixed slider_max, PF_Fixed dephault, int16_t precision, int16_t display_flags,
                                  PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_FIX_SLIDER, name, flags);
  d.u.fd.value = dephault;
  d.u.fd.value_str[0] = 0;
  d.u.fd.value_desc[0] = 0;
  d.u.fd.valid_min = valid_min;
  d.u.fd.valid_max = valid_max;
  d.u.fd.slider_min = slider_min;
  d.u.fd.slider_max = slider_max;
  d.u.fd.dephault = dephault;
  d.u.fd.precision = precision;
  d.u.fd.display_flags = display_flags;
  return Add();
}

PF_Err ParamAdder::FixedSlider(const char* name, double valid_min, double valid_max, double slider_min,
                               double slider_max, double dephault, int16_t precision, int16_t display_flags,
                               PF_ParamFlags flags) {
  return FixedSliderRaw(name, ToFixed(valid_min), ToFixed(valid_max), ToFixed(slider_min), ToFixed(slider_max),
                        ToFixed(dephault), precision, display_flags, flags);
}

PF_Err ParamAdder::Slider(const char* name, int32_t valid_min, int32_t valid_max, int32_t slider_min,
                          int32_t slider_max, int32_t dephault, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_SLIDER, name, flags);
  d.u.sd.value = dephault;
  d.u.sd.value_str[0] = 0;
  d.u.sd.value_desc[0] = 0;
  d.u.sd.valid_min = valid_min;
  d.u.sd.valid_max = valid_max;
  d.u.sd.slider_min = slider_min;
  d.u.sd.slider_max = slider_max;
  d.u.sd.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::Angle(const char* name, double degrees, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_ANGLE, name, flags);
  d.u.ad.value = ToFixed(degrees);
  d.u.ad.dephault = ToFixed(degrees);
  return Add();
}

PF_Err ParamAdder::Color(const char* name, PF_Pixel dephault, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_COLOR, name, flags);
  d.u.cd.value = dephault;
  d.u.cd.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::Point(const char* name, PF_Fixed x_dephault, PF_Fixed y_dephault, bool restrict_bounds,
                         PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_POINT, name, flags);
  d.u.td.x_value = x_dephault;
  d.u.td.y_value = y_dephault;
  d.u.td.restrict_bounds = restrict_bounds ? 1 : 0;
  d.u.td.x_dephault = x_dephault;
  d.u.td.y_dephault = y_dephault;
  return Add();
}

PF_Err ParamAdder::Layer(const char* name, int32_t dephault, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_LAYER, name, flags);
  d.u.ld.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::NoData(const char* name, PF_ParamUIFlags ui_flags, int16_t ui_width, int16_t ui_height,
                          PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_NO_DATA, name, flags);
  d.ui_flags = ui_flags;
  d.ui_width = ui_width;
  d.ui_height = ui_height;
  return Add();
}

PF_Err ParamAdder::BlendWithOriginal(PF_ParamFlags flags) {
  return FixedSlider("Blend With Original", 0, 100, 0, 100, 0, 1, 0, flags);
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, DeclareParamsFn declare) {
  ParamAdder adder(in_data);
  if (const PF_Err err = declare(adder)) return err;
  out_data->num_params = adder.Count() + 1;
  return PF_Err_NONE;
}

PF_Err IterateOutput(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output, void* refcon,
                     PF_IteratePixelFunc fn) {
  const int32_t rows = output->extent_hint.bottom - output->extent_hint.top;
  return in_data->utils->iterate(in_data, 0, rows, input, nullptr, refcon, fn, output);
}

PF_Err IterateAndBlend(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output, void* refcon,
                       PF_IteratePixelFunc fn, int blendIndex) {
  PF_EffectWorld* input = InputWorld(params);
  if (const PF_Err err = IterateOutput(in_data, input, output, refcon, fn)) return err;
  return BlendWithOriginal(in_data, input, output, FixedValue(params, blendIndex));
}

int32_t BlendWeight(PF_Fixed amount) {
  // Signed 32-bit arithmetic as the interface's own; the product wraps for values far beyond the
  // slider's range, computed unsigned so that the wrap is defined.
  const int32_t product = int32_t(uint32_t(amount) * 255u);
  return (product / 100) >> 16;
}

PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output, PF_Fixed amount) {
  const int32_t a = BlendWeight(amount);
  if (a <= 0) return PF_Err_NONE;
  return IterateOutput(in_data, source, output, reinterpret_cast<void*>(intptr_t(a)), BlendWithOriginalPixel);
}

PF_Err PF_CALL BlendWithOriginalPixel(void* refcon, int32_t, int32_t, PF_Pixel* source, PF_Pixel* output) {
  const uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(refcon)) & 0xff;
  const uint32_t b = 255 - a;
  output->red = uint8_t((source->red * a + output->red * b) / 255);
  output->green = uint8_t((source->green * a + output->green * b) / 255);
  output->blue = uint8_t((source->blue * a + output->blue * b) / 255);
  output->alpha = uint8_t((source->alpha * a + output->alpha * b) / 255);
  return PF_Err_NONE;
}

PF_Err Dispatch(const SimpleEffect& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamList params, PF_EffectWorld* output) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return WriteAbout(in_data, out_data, effect.info, effect.description);
    case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(out_data, effect.info);
    case PF_Cmd_GLOBAL_SETDOWN: return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data, effect.declare);
    case PF_Cmd_RENDER: return effect.render(in_data, out_data, params, output);
    default: return PF_Err_NONE;
  }
}

}  // namespace single
