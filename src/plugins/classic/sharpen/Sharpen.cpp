// "Sharpen": out = (1 + 4a) x in - 4a x blur, blur being the [1 2 1]/4 smoothing along rows and
// then columns, as a horizontal smoothing pass and a vertical combining pass.
#include "plugins/frame/BlurKernel.h"
#include "plugins/frame/FilterPass.h"

#include <algorithm>

using namespace classic;

namespace {

const char kDescription[] =
    "Sharpen increases the contrast of the color edges in an image. Vistrel effect plug-in.";

// These values index params, so their order must match the order in which DeclareParams adds the
// controls. Index 0 is the input layer, which DeclareParams does not add; its three controls take
// 1 to 3, and kParamCount comes to 4.
enum Param { kInput, kChannels, kAmount, kBlend, kParamCount };

PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Channels", kChannels6, kChannels6Choices, 1))) return err;
  if ((err = p.FixedSlider("Amount", 0, 4000, 0, 100, 0, 1))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

// Plain data with no destructor, so every path out of Render after the kernels are set up has to
// call ReleaseKernelPair. The centre weight is kept apart from the sharpening kernel because it
// multiplies the unsmoothed input, while the kernel multiplies smoothed values.
struct SharpenKernels {
  BlurKernel smoothing;
  BlurKernel sharpening;
  float centre;
};

// Releases the sharpening kernel, then the smoothing kernel.
void ReleaseKernelPair(SharpenKernels& k) {
  ReleaseKernel(k.sharpening);
  ReleaseKernel(k.smoothing);
}

inline uint8_t ClampRound255(float v) {
  if (v < 0.0f) return 0;
  if (v > 255.0f) return 255;
  return uint8_t(v + 0.5f);
}

PF_Err PF_CALL CopyPixel(void*, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  *out = *in;
  return PF_Err_NONE;
}

// Bit b of Mask selects byte b of a pixel in memory order. Unselected bytes are carried over
// unchanged so that the vertical pass can copy them on from its own source.
template <unsigned Mask>
void SharpenHorizontalPass(const PF_EffectWorld& src, PF_EffectWorld& dst, const PF_Rect& S,
                           const PF_Rect& R, const BlurKernel& smoothing, FilterStatus& status) {
  for (int y = R.top; y < R.bottom; ++y) {
    if (CheckAbort(status)) return;
    for (int j = R.left; j < R.right; ++j) {
      const uint8_t* sp = BytesAt(src, j, y);
      uint8_t* dp = BytesAt(dst, j, y);
      for (int b = 0; b < 4; ++b) {
        if (!(Mask & (1u << b))) {
          dp[b] = sp[b];
          continue;
        }
        double t = 0.0;
        for (int k = 0; k < 3; ++k) {
          const int col = j - 1 + k;
          // A column outside S adds nothing and the remaining weights are not rescaled: with 0.25,
          // 0.5, 0.25, a flat value of 200 gives 150 in the first column.
          if (col >= S.left && col < S.right)
            t += double(smoothing.weights[k]) * BytesAt(src, col, y)[b];
        }
        dp[b] = t < 0.0 ? 0 : t > 255.0 ? 255 : uint8_t(t + 0.5);
      }
    }
  }
}

template <unsigned Mask>
void SharpenVerticalPass(const PF_EffectWorld& src, PF_EffectWorld& dst, const PF_Rect& S,
                         const PF_Rect& R, const SharpenKernels& k, FilterStatus& status) {
  for (int x = R.left; x < R.right; ++x) {
    if (CheckAbort(status)) return;
    for (int i = R.top; i < R.bottom; ++i) {
      const uint8_t* sp = BytesAt(src, x, i);
      uint8_t* dp = BytesAt(dst, x, i);
      for (int b = 0; b < 4; ++b) {
        if (!(Mask & (1u << b))) {
          dp[b] = sp[b];
          continue;
        }
        double u = 0.0;
        for (int m = 0; m < 3; ++m) {
          const int row = i - 1 + m;
          // Here S is the band that the horizontal pass filled, so this test also keeps the sum
          // from reading rows of temp that were not written.
          if (row >= S.top && row < S.bottom)
            u += double(k.sharpening.weights[m]) * BytesAt(src, x, row)[b];
        }
        // The output still holds the copy of the input made before the passes.
        u += double(k.centre) * dp[b];
        // Each pixel is visited once, so the byte read as the original is replaced only after its
        // last use.
        dp[b] = ClampRound255(float(u));
      }
    }
  }
}

template <unsigned Mask>
PF_Err SharpenChannels(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                       PF_EffectWorld* temp, const SharpenKernels& k) {
  const PF_Rect hint = in_data->extent_hint;
  // The vertical pass needs one smoothed row above and below its output, so the band grows by the
  // radius and is cut to the input: rows 10 to 20 become 9 to 21, but a top of 0 stays 0.
  const PF_Rect band = MakeRect(
      std::max(hint.top - k.sharpening.radius, int(input->extent_hint.top)), hint.left,
      std::min(hint.bottom + k.sharpening.radius, int(input->extent_hint.bottom)), hint.right);
  FilterStatus status{PF_Err_NONE, in_data};
  SharpenHorizontalPass<Mask>(*input, *temp, input->extent_hint, band, k.smoothing, status);
  if (status.error == PF_Err_NONE) SharpenVerticalPass<Mask>(*temp, *output, band, hint, k, status);
  return status.error;
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  // InitKernel and ReleaseKernel reach the host through this global, so it must be set before
  // either runs.
  gInData = in_data;
  PF_EffectWorld* input = &params[kInput]->u.ld;
  // The factor is 1 / (65536 x 100), turning a 16.16 percentage into a ratio: 100 per cent, stored
  // as 6553600, gives a = 1.
  const float a = float(params[kAmount]->u.fd.value * double(1.5258789e-7f));
  PF_Err err =
      in_data->utils->iterate(in_data, 0, output->extent_hint.bottom - output->extent_hint.top,
                              input, nullptr, nullptr, CopyPixel, output);
  if (err) return err;

  SharpenKernels k;
  // Both kernels are tried before the test; ReleaseKernel skips a null handle, so one clean-up
  // serves whichever of them failed.
  const bool smoothingOk = InitKernel(k.smoothing, 3);
  const bool sharpeningOk = InitKernel(k.sharpening, 3);
  if (!smoothingOk || !sharpeningOk) {
    ReleaseKernelPair(k);
    return PF_Err_OUT_OF_MEMORY;
  }
  k.smoothing.weights[0] = 0.25f;
  k.smoothing.weights[1] = 0.5f;
  k.smoothing.weights[2] = 0.25f;
  const float d = -2.0f * a;
  k.sharpening.weights[0] = d / 2.0f;
  k.sharpening.weights[1] = d;
  k.sharpening.weights[2] = d / 2.0f;
  // The weights must total 1 so that flat areas keep their value. For a = 1, d is -2, the kernel
  // is -1, -2, -1 and the centre is 5, so a flat v gives 5v - 4v = v.
  k.centre = 1.0f - 2.0f * d;

  PF_EffectWorld temp;
  // Sized like the input because the passes use the same coordinates in both worlds.
  err = in_data->utils->new_world(in_data->effect_ref, input->width, input->height, 0, &temp);
  if (err) {
    ReleaseKernelPair(k);
    return err;
  }
  switch (ChannelSetFromPopup(params[kChannels]->u.pd.value)) {
    case kSetRGB:
      err = SharpenChannels<kSetRGB>(in_data, input, output, &temp, k);
      break;
    case kSetRed:
      err = SharpenChannels<kSetRed>(in_data, input, output, &temp, k);
      break;
    case kSetGreen:
      err = SharpenChannels<kSetGreen>(in_data, input, output, &temp, k);
      break;
    case kSetBlue:
      err = SharpenChannels<kSetBlue>(in_data, input, output, &temp, k);
      break;
    case kSetAlpha:
      err = SharpenChannels<kSetAlpha>(in_data, input, output, &temp, k);
      break;
    default:
      err = SharpenChannels<kSetRGBA>(in_data, input, output, &temp, k);
      break;
  }
  in_data->utils->dispose_world(in_data->effect_ref, &temp);
  // The blend runs only after complete passes, whereas temp and the kernels are given back on
  // failure too.
  if (!err) err = BlendWithOriginal(in_data, input, output, params[kBlend]->u.fd.value);
  ReleaseKernelPair(k);
  return err;
}

constexpr SimpleEffect kEffect{Deliverable("sharpen"), kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
