// "Unsharpen Mask": the chosen channels blurred with a Gaussian into the output, then every
// channel pushed away from its blur by an amount, differences up to a threshold left alone.
#include "plugins/frame/BlurKernel.h"
#include "plugins/frame/FilterPass.h"
#include "plugins/frame/GaussianPass.h"

using namespace classic;

namespace {

const char kDescription[] =
    "Unsharp mask increases the contrast in edge areas of an image. Vistrel effect plug-in.";

enum Param {
  kInput,
  kChannels,
  kAmount,
  kLinkVertical,
  kHorizontal,
  kVertical,
  kThreshold,
  kBlend,
  kParamCount
};

PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Channels", kChannels6, kChannels6Choices, 1))) return err;
  if ((err = p.FixedSlider("Amount", 0, 500, 0, 100, 50, 1))) return err;
  if ((err = p.Checkbox("Link Vertical", true))) return err;
  if ((err = p.FixedSlider("Horizontal", 0, 500, 0, 100, 0, 1))) return err;
  if ((err = p.FixedSlider("Vertical", 0, 500, 0, 100, 0, 1))) return err;
  if ((err = p.Slider("Threshold", 0, 255, 0, 255, 0))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

struct UnsharpenParams {
  float amount;
  int32_t threshold;
};

uint8_t UnsharpenChannel(uint8_t s, uint8_t b, const UnsharpenParams& p) {
  const float d = float((int(s) - int(b)) * double(p.amount));
  const float t = float(p.threshold);
  double value;
  if (d >= 0.0f && d > t)
    value = double(s) + (double(d) - t);
  else if (d < 0.0f && d < -t)
    value = double(s) + (double(d) + t);
  else
    return s;
  const float v = float(value);
  if (v < 0.0f) return 0;
  if (v > 255.0f) return 255;
  return uint8_t(v + 0.5f);
}

PF_Err PF_CALL UnsharpenPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const UnsharpenParams& p = *static_cast<const UnsharpenParams*>(refcon);
  out->red = UnsharpenChannel(in->red, out->red, p);
  out->green = UnsharpenChannel(in->green, out->green, p);
  out->blue = UnsharpenChannel(in->blue, out->blue, p);
  out->alpha = UnsharpenChannel(in->alpha, out->alpha, p);
  return PF_Err_NONE;
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  PF_EffectWorld* input = &params[kInput]->u.ld;
  const float h = float(params[kHorizontal]->u.fd.value / 65536.0);
  const float v =
      params[kLinkVertical]->u.bd.value ? h : float(params[kVertical]->u.fd.value / 65536.0);
  const float sigmaH =
      float(h * Ratio(in_data->pixel_aspect_ratio) * Ratio(in_data->downsample_x) * 0.5);
  const float sigmaV = float(v * Ratio(in_data->downsample_y) * 0.5);

  BlurKernel hk, vk;
  if (!MakeGaussianKernel(hk, sigmaH)) return PF_Err_OUT_OF_MEMORY;
  if (!MakeGaussianKernel(vk, sigmaV)) {
    ReleaseKernel(hk);
    return PF_Err_OUT_OF_MEMORY;
  }
  auto release = [&] {
    ReleaseKernel(vk);
    ReleaseKernel(hk);
  };
  PF_EffectWorld temp;
  PF_Err err =
      in_data->utils->new_world(in_data->effect_ref, input->width, input->height, 0, &temp);
  if (err) {
    release();
    return err;
  }
  err = GaussianBlurChannelSet(ChannelSetFromPopup(params[kChannels]->u.pd.value), in_data, input,
                               output, &temp, hk, vk);
  in_data->utils->dispose_world(in_data->effect_ref, &temp);
  if (err) {
    release();
    return err;
  }
  UnsharpenParams refcon{float(params[kAmount]->u.fd.value * double(1.5258789e-7f)),
                         params[kThreshold]->u.sd.value};
  err = in_data->utils->iterate(in_data, 0, output->extent_hint.bottom - output->extent_hint.top,
                                input, nullptr, &refcon, UnsharpenPixel, output);
  if (!err) err = BlendWithOriginal(in_data, input, output, params[kBlend]->u.fd.value);
  release();
  return err;
}

constexpr SimpleEffect kEffect{Deliverable("Edgecrisp"), kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
