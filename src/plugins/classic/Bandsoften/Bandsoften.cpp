// "Channel Blur": each of the four channels blurred by its own horizontal and vertical amount,
// with a box or a Gaussian, one channel after another into the same output.
#include "plugins/classic/Bandsoften/ChannelBlurPasses.h"
#include "plugins/frame/BlurKernel.h"
#include "plugins/frame/FilterPass.h"

#include <algorithm>

using namespace classic;

namespace {

const char kDescription[] =
    "Channel Blur softens image detail on multiple independent channels. Vistrel effect plug-in.";

enum Param {
  kInput,
  kType,
  kLinkVertical,
  kRedH,
  kRedV,
  kGreenH,
  kGreenV,
  kBlueH,
  kBlueV,
  kAlphaH,
  kAlphaV,
  kBlend,
  kParamCount
};

PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Type of Blur", "Box|Gaussian", 10, 2))) return err;
  if ((err = p.Checkbox("Link Vertical", true))) return err;
  for (const char* name :
       {"Red Horizontal", "Red Vertical", "Green Horizontal", "Green Vertical", "Blue Horizontal",
        "Blue Vertical", "Alpha Horizontal", "Alpha Vertical"})
    if ((err = p.FixedSlider(name, 0, 1000, 0, 50, 0, 1))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

// The box driver of one channel: sizes made even-whole and at least 2, the row band widened by the
// vertical box's reach, then the two passes.
PF_Err BoxBlurChannels(int channel, PF_InData* in_data, PF_EffectWorld* source,
                       PF_EffectWorld* output, PF_EffectWorld* temp, float x, float y) {
  auto adjust = [](float size) {
    if (!(size >= 1.0f)) size = 1.0f;
    if (int32_t(gInData->utils->ansi.floor(size)) % 2 != 0) size += 1.0f;
    return size;
  };
  x = adjust(x);
  y = adjust(y);
  const int ny = int(gInData->utils->ansi.floor(y));
  const PF_Rect hint = in_data->extent_hint;
  const PF_Rect band =
      MakeRect(std::max(hint.top - (ny - 1) / 2, int(source->extent_hint.top)), hint.left,
               std::min(hint.bottom + ny / 2, int(source->extent_hint.bottom)), hint.right);
  FilterStatus status{PF_Err_NONE, in_data};
  ChannelBoxPass(channel, PassDirection::kHorizontal,
                 reinterpret_cast<const uint8_t*>(source->data),
                 reinterpret_cast<uint8_t*>(temp->data), x, source->rowbytes, temp->rowbytes,
                 source->extent_hint, band, status);
  if (status.error == PF_Err_NONE)
    ChannelBoxPass(channel, PassDirection::kVertical, reinterpret_cast<const uint8_t*>(temp->data),
                   reinterpret_cast<uint8_t*>(output->data), y, temp->rowbytes, output->rowbytes,
                   band, hint, status);
  return status.error;
}

PF_Err GaussianBlurChannel(int channel, PF_InData* in_data, PF_EffectWorld* source,
                           PF_EffectWorld* output, PF_EffectWorld* temp, float sigmaH,
                           float sigmaV) {
  BlurKernel hk, vk;
  if (!InitKernel(hk, 2 * GaussianRadius(sigmaH) + 1)) return PF_Err_OUT_OF_MEMORY;
  if (!InitKernel(vk, 2 * GaussianRadius(sigmaV) + 1)) {
    ReleaseKernel(hk);
    return PF_Err_OUT_OF_MEMORY;
  }
  FillGaussianWeights(hk, sigmaH);
  const PF_Rect hint = in_data->extent_hint;
  const PF_Rect band =
      MakeRect(std::max(hint.top - vk.radius, int(source->extent_hint.top)), hint.left,
               std::min(hint.bottom + vk.radius, int(source->extent_hint.bottom)), hint.right);
  FilterStatus status{PF_Err_NONE, in_data};
  ChannelGaussianPass(channel, PassDirection::kHorizontal,
                      reinterpret_cast<const uint8_t*>(source->data),
                      reinterpret_cast<uint8_t*>(temp->data), source->rowbytes, temp->rowbytes,
                      source->extent_hint, band, hk, status);
  if (status.error == PF_Err_NONE) {
    FillGaussianWeights(vk, sigmaV);
    ChannelGaussianPass(channel, PassDirection::kVertical,
                        reinterpret_cast<const uint8_t*>(temp->data),
                        reinterpret_cast<uint8_t*>(output->data), temp->rowbytes, output->rowbytes,
                        band, hint, vk, status);
  }
  ReleaseKernel(vk);
  ReleaseKernel(hk);
  return status.error;
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  PF_EffectWorld* source = &params[kInput]->u.ld;
  const bool link = params[kLinkVertical]->u.bd.value != 0;
  // Runs in the order alpha, red, green, blue.
  struct Run {
    int channel;
    Param horizontal, vertical;
  };
  const Run runs[4] = {{kAlpha, kAlphaH, kAlphaV},
                       {kRed, kRedH, kRedV},
                       {kGreen, kGreenH, kGreenV},
                       {kBlue, kBlueH, kBlueV}};
  float H[4], V[4];
  for (int i = 0; i < 4; ++i) {
    const float h = float(params[runs[i].horizontal]->u.fd.value / 65536.0);
    const float v = link ? h : float(params[runs[i].vertical]->u.fd.value / 65536.0);
    H[i] = float(float(h * Ratio(in_data->pixel_aspect_ratio)) * Ratio(in_data->downsample_x));
    V[i] = float(v * Ratio(in_data->downsample_y));
  }

  PF_EffectWorld temp;
  PF_Err err =
      in_data->utils->new_world(in_data->effect_ref, source->width, source->height, 0, &temp);
  if (err) return err;
  const bool box = params[kType]->u.pd.value == 1;
  for (int i = 0; i < 4 && !err; ++i) {
    err = box ? BoxBlurChannels(runs[i].channel, in_data, source, output, &temp, H[i], V[i])
              : GaussianBlurChannel(runs[i].channel, in_data, source, output, &temp, H[i] * 0.5f,
                                    V[i] * 0.5f);
  }
  in_data->utils->dispose_world(in_data->effect_ref, &temp);
  if (err) return err;
  return BlendWithOriginal(in_data, source, output, params[kBlend]->u.fd.value);
}

constexpr SimpleEffect kEffect{Deliverable("Bandsoften"), kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
