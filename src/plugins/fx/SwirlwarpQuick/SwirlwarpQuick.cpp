// "Swirl Warp Quick": Swirl Warp with one group of noise settings driving both axes, always
// uniform, and no view of the displacement.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"

#include <algorithm>

namespace {

using namespace aelib;

// Moves each pixel of the output area by two sums of gradient noise, one per axis, taken over the
// same octaves at different places in the noise. Render copies the input, settles what holds for
// the whole frame (evolution, octaves, gain, aspect), then finds each pixel's source position and
// reads the input there. The enumerators index mParams, so they must keep the order in which
// ParamsSetup lists the controls.
enum { kDetail = 1, kScale, kGain, kAspect, kPosition, kRate, kRateOffset, kBlend, kParamCount };

class SwirlwarpQuick : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Percent(kDetail, "Detail").Precision(1),
        FixedSlider(kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2),
        Percent(kGain, "Gain").Default(0.5).Precision(1),
        Percent(kAspect, "Aspect Ratio").Default(0.5).Precision(1),
        Point(kPosition, "Position").At(50, 50),
        Percent(kRate, "Mutation Rate").Default(0.1).Precision(1),
        MutationOffset(kRateOffset).Collapsed(),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    // Pixels outside the output area keep this copy. The loop reads from input and writes to the
    // output buffer, so moved pixels don't feed later ones.
    mOutputBuffer.CopyFrom(input);
    PF_InData* in = InData();

    const PF_ParamIndex rate = kRate;
    const PF_Fixed current = Fixed(kRate), offset = Fixed(kRateOffset);
    double m;
    fx::SwirlEvolutions(&rate, &current, &offset, 1, &m);
    mProgress.Init(mHeight);

    const double H = mHeight;
    const double par = double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den);
    const fx::SwirlOctaves oct =
        fx::MakeSwirlOctaves(Fixed(kScale) / 65536.0, Fixed(kDetail) / 65536.0, false);
    const double gain = Fixed(kGain) / 65536.0;
    // Below this the noise is skipped and both displacements stay 0, so each pixel's position is
    // its own.
    const bool on = gain >= 0.001;
    // 10 at 0 %, 1 at 50 %, 0.1 at 100 %.
    const double a = 1.8 * (Fixed(kAspect) / 65536.0) + 0.1;
    const double o = a < 1.0 ? 1.0 / a : 2.0 - a;
    const double px = mParams[kPosition]->u.td.x_value / 65536.0 / H;
    const double py = mParams[kPosition]->u.td.y_value / 65536.0 / H;
    const bool high = in->quality == PF_Quality_HI;
    PF_SampPB samp{};
    samp.src = input;

    const auto [top, left, bottom, right] = OutputArea();
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* out = mOutputBuffer.Row(y);
      // Both axes are divided by the height, which keeps the noise's proportions on a wide layer.
      // At the Position point X is 0 and Y is 1, so the pattern follows the point when it moves.
      const double Y = 1.0 - y / H + py;
      for (int32_t x = left; x < right; ++x) {
        double dX = 0.0, dY = 0.0;
        if (on) {
          const double X = x / H - px;
          double sumX = 0.0, sumY = 0.0, f = oct.frequency;
          for (int32_t i = 0; i < oct.count; ++i, f *= 2.0) {
            // The evolution scales with f too, so each octave changes twice as fast as the one
            // before.
            const double xa = f * X * o * par, ya = f * Y / o, z = f * 0.05 * m;
            sumX += oct.weights[i] * PerlinNoise3(xa, ya, z);
            // The fixed shift reads another part of the noise; without it both sums would be equal
            // and pixels would move only along a diagonal.
            sumY += oct.weights[i] * PerlinNoise3(xa + 53.287, ya + 163.104, z);
          }
          dX = sumX * oct.norm * gain * 2.0;
          dY = sumY * oct.norm * gain * 2.0;
        }
        // Displacements are in layer heights: dY = 0.01 on 1080 rows is 10.8 pixels.
        const PF_Fixed sy = fx::SourcePosition(y + H * dY, input->height);
        const PF_Fixed sx = fx::SourcePosition(x + H * dX, input->width);
        if (high)
          ThrowIf(in->utils->subpixel_sample(in->effect_ref, sx, sy, &samp, &out[x]));
        else
          out[x] = *PixelIn(input, sx >> 16, sy >> 16);
      }
      mProgress.Advance(1);
    }
  }

 private:
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<SwirlwarpQuick>, cmd, in_data, out_data, params, output,
              extra);
}
