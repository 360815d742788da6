#include "plugins/classic/frame/ClassicFrame.h"

#include <cstring>

namespace classic {

PF_InData* gInData = nullptr;

unsigned ChannelSetFromPopup(int32_t value) {
  switch (value) {
    case 1: return kSetRGB;
    case 3: return kSetRed;
    case 4: return kSetGreen;
    case 5: return kSetBlue;
    case 6: return kSetAlpha;
    default: return kSetRGBA;
  }
}

PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const char* name, int major, int minor,
                  const char* description) {
  in_data->utils->ansi.sprintf(out_data->return_msg, "%s, v%d.%d\r%s", name, major, minor, description);
  return PF_Err_NONE;
}

void GlobalSetup(PF_OutData* out_data, int32_t version, PF_OutFlags flags) {
  out_data->my_version = version;
  out_data->out_flags |= flags;
}

PF_Err ParamAdder::Add(PF_ParamDef& def, PF_ParamType type, const char* name) {
  def.param_type = type;
  mInData->utils->ansi.strcpy(def.name, name);
  def.flags = 0;
  const PF_Err err = mInData->inter.add_param(mInData->effect_ref, -1, &def);
  if (err == PF_Err_NONE) ++mCount;
  return err;
}

PF_Err ParamAdder::Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.u.pd.value = dephault;
  def.u.pd.num_choices = num_choices;
  def.u.pd.dephault = dephault;
  def.u.pd.namesptr = items;
  return Add(def, PF_Param_POPUP, name);
}

PF_Err ParamAdder::Checkbox(const char* name, bool dephault) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.u.bd.value = dephault ? 1 : 0;
  def.u.bd.dephault = dephault ? 1 : 0;
  def.u.bd.nameptr = name;  // the label beside the box is the parameter's own name
  return Add(def, PF_Param_CHECKBOX, name);
}

PF_Err ParamAdder::FixedSlider(const char* name, double valid_min, double valid_max, double slider_min,
                               double slider_max, double dephault, int16_t precision) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.u.fd.value = ToFixed(dephault);
  def.u.fd.valid_min = ToFixed(valid_min);
  def.u.fd.valid_max = ToFixed(valid_max);
  def.u.fd.slider_min = ToFixed(slider_min);
  def.u.fd.slider_max = ToFixed(slider_max);
  def.u.fd.dephault = ToFixed(dephault);
  def.u.fd.precision = precision;
  def.u.fd.display_flags = 0;
  return Add(def, PF_Param_FIX_SLIDER, name);
}

PF_Err ParamAdder::Slider(const char* name, int32_t valid_min, int32_t valid_max, int32_t slider_min,
                          int32_t slider_max, int32_t dephault) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.u.sd.value = dephault;
  def.u.sd.valid_min = valid_min;
  def.u.sd.valid_max = valid_max;
  def.u.sd.slider_min = slider_min;
  def.u.sd.slider_max = slider_max;
  def.u.sd.dephault = dephault;
  return Add(def, PF_Param_SLIDER, name);
}

PF_Err ParamAdder::Angle(const char* name, double degrees) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.u.ad.value = ToFixed(degrees);
  def.u.ad.dephault = ToFixed(degrees);
  return Add(def, PF_Param_ANGLE, name);
}

PF_Err ParamAdder::BlendWithOriginal() {
  return FixedSlider("Blend With Original", 0, 100, 0, 100, 0, 1);
}

PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output, PF_Fixed blend) {
  // a = ((blend * 255) / 100) >> 16 in signed 32-bit arithmetic; the product wraps as the 32-bit
  // original did for values beyond the valid range, without undefined behaviour.
  const int32_t product = int32_t(uint32_t(blend) * 255u);
  const int32_t a = (product / 100) >> 16;
  if (a <= 0) return PF_Err_NONE;
  const int32_t rows = output->extent_hint.bottom - output->extent_hint.top;
  return in_data->utils->iterate(in_data, 0, rows, source, nullptr, reinterpret_cast<void*>(intptr_t(a)),
                                 BlendWithOriginalPixel, output);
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

}  // namespace classic
