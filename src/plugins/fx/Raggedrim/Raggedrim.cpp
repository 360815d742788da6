// "Ragged Rim": the layer's alpha softened outwards by a blur, the inside of the shape pulled back
// to the original, and every partly transparent pixel then stretched in contrast and broken up by
// animated noise, so the soft rim turns ragged and flickers. Only alpha meets the noise.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/RateHistory.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace aelib;

enum { kRate = 1, kScale, kSharpness, kGain, kBlend, kParamCount };

double Grow(PF_Fixed rate) { return std::exp(5.0 * (rate / 65536.0)) - 1.0; }

class Raggedrim : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Percent(kRate, "Mutation Rate").Default(0.5).Precision(1),
        FixedSlider(kScale, "Scale").Range(1, 100).Default(25).Precision(1),
        Percent(kSharpness, "Sharpness").Default(0.5).Precision(1),
        FixedSlider(kGain, "Gain").Range(0, 50).Valid(0, 500).Default(8).Precision(1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    PF_InData* in = InData();
    mProgress.Init(mWidth + 2 * mHeight);
    const double dsx = double(in->downsample_x.num) / double(in->downsample_x.den);
    const double dsy = double(in->downsample_y.num) / double(in->downsample_y.den);
    const double par = double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den);
    const double scale = mParams[kScale]->u.fd.value / 65536.0;
    const double kx = scale / mWidth, ky = scale * (dsx / dsy) / (mWidth * par);
    const double r = dsx * (mParams[kGain]->u.fd.value / 65536.0);
    if (r > 0.01) {
      mOutputBuffer.TentBlur(PF_Fixed(r * 65536.0), input);
      Recombine(input);
    } else {
      mOutputBuffer.CopyFrom(input);
    }

    const double m = Evolution();
    const double sharp = mParams[kSharpness]->u.fd.value / 65536.0;
    const double K = 4.0 * sharp * sharp;
    const auto [top, left, bottom, right] = OutputArea();
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* out = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        const uint8_t a = out[x].alpha;
        if (a == 0 || a == 255) continue;
        const double n = PerlinNoise3(x * kx, y * ky, m);
        const double v = 255.0 * (2.0 * K * n + (a / 255.0) * (2.0 * K + 1.0) - K);
        out[x].alpha = uint8_t(!(v > 0.0) ? 0.0 : v > 255.0 ? 255.0 : v);
      }
      mProgress.Advance(1);
    }
  }

 private:
  // Inside the shape (blurred alpha above half, original close to it or above) the original
  // returns, weighted up as the blurred alpha nears opaque; the outward blur of the rim stays.
  void Recombine(const PF_EffectWorld* input) {
    for (int32_t y = 0; y < mHeight; ++y) {
      PF_Pixel* f = mOutputBuffer.Row(y);
      const PF_Pixel* g = PixelIn(input, 0, y);
      for (int32_t x = 0; x < mWidth; ++x) {
        const int32_t fa = f[x].alpha, ga = g[x].alpha;
        if (fa <= 128 || ga < fa - 2) continue;
        const int64_t wF = 2 * fa * (255 - fa), wG = int64_t(2 * fa - 255) * ga, s = wF + wG;
        auto mix = [&](uint8_t F, uint8_t G) { return uint8_t((F * wF + G * wG) / s); };
        f[x] = PF_Pixel{uint8_t(((s + 128) / 256 + s + 128) / 256), mix(f[x].red, g[x].red),
                        mix(f[x].green, g[x].green), mix(f[x].blue, g[x].blue)};
      }
    }
  }

  // The current rate's growth, plus the rate's history up to now; the remainder after the last
  // step takes the last sampled rate.
  double Evolution() const {
    const PF_InData* in = InData();
    const double scale = double(in->time_scale);
    PF_Fixed latest = mParams[kRate]->u.fd.value;
    double m = Grow(latest);
    int32_t last = 0;
    if (in->current_time > 0) {
      last = WalkRateHistory([&](int32_t t, int32_t s) {
        latest = FixedParamAt(kRate, t, s);
        m += Grow(latest) * s / scale;
      });
    }
    return m + Grow(latest) * (double(in->current_time) - last) / scale;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Raggedrim>, cmd, in_data, out_data, params, output, extra);
}
