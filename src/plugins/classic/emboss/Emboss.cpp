// "Emboss": flat areas become mid grey and edges lighter or darker along a direction.
#include "plugins/classic/emboss/EmbossKernel.h"
#include "plugins/classic/frame/ClassicFrame.h"

using namespace classic;

namespace {

const char kName[] = "Emboss";
const char kDescription[] =
    "The Emboss filter creates an embossed image by sharpening the edges of objects in the clip and suppresses "
    "the clip's colors.";
const int32_t kVersion = PF_VersionWord(1, 0);

enum Param { kInput, kChannels, kDirection, kRelief, kContrast, kBlend, kParamCount };

PF_Err SetupParams(PF_InData* in_data, PF_OutData* out_data) {
  ParamAdder p(in_data);
  PF_Err err;
  if ((err = p.Popup("Channels", "RGB|RGBA|Red|Green|Blue|Alpha", 10, 1))) return err;
  if ((err = p.Angle("Direction", 45))) return err;
  if ((err = p.FixedSlider("Relief", 0, 10, 0, 10, 1, 1))) return err;
  if ((err = p.FixedSlider("Contrast", 0, 32767, 0, 200, 100, 1))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  out_data->num_params = p.Count() + 1;
  return PF_Err_NONE;
}

PF_Err EmbossRender(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  FilterStatus status{PF_Err_NONE, in_data};
  PF_EffectWorld* source = &params[kInput]->u.ld;
  PF_ANSICallbacks& ansi = in_data->utils->ansi;

  // Direction is clockwise from the top; 0 degrees of the kernel points right.
  const double theta = (params[kDirection]->u.ad.value / 65536.0 - 90.0) * double(0.017453292f);
  const double cosine = ansi.cos(theta), sine = ansi.sin(theta);
  const double relief = params[kRelief]->u.fd.value / 65536.0;
  const float rx = float(relief * cosine);
  const float dx = float(Ratio(in_data->downsample_x) * Ratio(in_data->pixel_aspect_ratio) * double(rx));
  const float dy = float(Ratio(in_data->downsample_y) * relief * sine);
  const float c = float(params[kContrast]->u.fd.value * double(1.5258789e-7f));

  EmbossKernel(ChannelSetFromPopup(params[kChannels]->u.pd.value), reinterpret_cast<const uint8_t*>(source->data),
               reinterpret_cast<uint8_t*>(output->data), dx, dy, c, source->extent_hint, in_data->extent_hint,
               source->rowbytes, output->rowbytes, status);
  if (status.error) return status.error;
  return BlendWithOriginal(in_data, source, output, params[kBlend]->u.fd.value);
}

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                                     PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return WriteAbout(in_data, out_data, kName, 1, 0, kDescription);
    case PF_Cmd_GLOBAL_SETUP: GlobalSetup(out_data, kVersion, PF_OutFlag_USE_OUTPUT_EXTENT); return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP: return SetupParams(in_data, out_data);
    case PF_Cmd_RENDER: return EmbossRender(in_data, params, output);
    default: return PF_Err_NONE;
  }
}
