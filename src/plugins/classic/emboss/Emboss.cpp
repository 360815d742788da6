// "Emboss": flat areas become mid grey and edges lighter or darker along a direction.
#include "plugins/classic/emboss/EmbossKernel.h"
#include "plugins/frame/FilterPass.h"

using namespace classic;

namespace {

const char kDescription[] =
    "The Emboss filter creates an embossed image by sharpening the edges of objects in the clip "
    "and suppresses "
    "the clip's colors.";

enum Param { kInput, kChannels, kDirection, kRelief, kContrast, kBlend, kParamCount };

PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Channels", kChannels6, kChannels6Choices, 1))) return err;
  if ((err = p.Angle("Direction", 45))) return err;
  if ((err = p.FixedSlider("Relief", 0, 10, 0, 10, 1, 1))) return err;
  if ((err = p.FixedSlider("Contrast", 0, 32767, 0, 200, 100, 1))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

PF_Err EmbossRender(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  FilterStatus status{PF_Err_NONE, in_data};
  PF_EffectWorld* source = &params[kInput]->u.ld;
  PF_ANSICallbacks& ansi = in_data->utils->ansi;

  // Direction is clockwise from the top; 0 degrees of the kernel points right.
  const double theta = (params[kDirection]->u.ad.value / 65536.0 - 90.0) * double(0.017453292f);
  const double cosine = ansi.cos(theta), sine = ansi.sin(theta);
  const double relief = params[kRelief]->u.fd.value / 65536.0;
  const float rx = float(relief * cosine);
  const float dx =
      float(Ratio(in_data->downsample_x) * Ratio(in_data->pixel_aspect_ratio) * double(rx));
  const float dy = float(Ratio(in_data->downsample_y) * relief * sine);
  const float c = float(params[kContrast]->u.fd.value * double(1.5258789e-7f));

  EmbossKernel(ChannelSetFromPopup(params[kChannels]->u.pd.value),
               reinterpret_cast<const uint8_t*>(source->data),
               reinterpret_cast<uint8_t*>(output->data), dx, dy, c, source->extent_hint,
               in_data->extent_hint, source->rowbytes, output->rowbytes, status);
  if (status.error) return status.error;
  return BlendWithOriginal(in_data, source, output, params[kBlend]->u.fd.value);
}

constexpr SimpleEffect kEffect{Deliverable("emboss"), kDescription, DeclareParams, EmbossRender};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
