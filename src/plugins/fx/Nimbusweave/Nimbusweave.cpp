// "Nimbus Weave": a plane of fractal gradient noise (clouds, billows or filaments), stretched by an
// aspect ratio and turned about a position, changing shape with the integrated "Mutation Rate",
// shaped by bias and gain, looked up in a gradient and painted onto the layer.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/NoiseShapeRows.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/HuegradeControl/GradientEffect.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace aelib;

constexpr const char* kUnit = "Nimbusweave";
constexpr double kPi = 3.14159265358979323846;

// The shared noise rows start at kNoiseFirst and the next enum resumes at Noise::kEnd, so a row
// added before or among them shifts every later index.
enum { kGrade = 1, kMode, kAppearance, kNoiseFirst };
using Noise = NoiseShapeRows<kNoiseFirst>;
enum {
  kAspect = Noise::kEnd,
  kRotation,
  kPosition,
  kMutationRate,
  kMutationOffset,
  kBlend,
  kParamCount
};

// One gradient object for the whole library, reached through Gradient() and read by Render.
// LoadGradient has to run before GetLut, or the table may belong to another instance's gradient.
HuegradeControl gGrade;

// Handed to the base class through Gradient(). PF_Pixel lists alpha first, so both keys are
// opaque.
void BlackToWhite(HuegradeControl& g) {
  g.Reset();
  g.AddKey(0, PF_Pixel{255, 0, 0, 0});
  g.AddKey(1, PF_Pixel{255, 255, 255, 255});
  g.SetPresetName("Black to White");
}

double Fixed(PF_Fixed v) { return v / 65536.0; }

class Nimbusweave : public OneGradientEffect {
 public:
  using OneGradientEffect::OneGradientEffect;
  int32_t BlendParam() const override { return kBlend; }
  const OneGradient& Gradient() const override {
    static const OneGradient g{kUnit, &gGrade, kGrade, kBlend, false, false, BlackToWhite};
    return g;
  }

  void ParamsSetup() override {
    DeclareParams({
        GradientRow(kGrade, "Hue Grade"),
        Popup(kMode, "Transfer Mode", 6, "Replace|Over|Under|On|Mask|Stencil"),
        Popup(kAppearance, "Appearance", 3, "Clouds|Billows|Filaments"),
        Percent(Noise::kDetail, "Detail").Default(0.5).Precision(1),
        FixedSlider(Noise::kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2),
        FixedSlider(Noise::kBias, "Bias").Range(0, 1).Default(0.5).Precision(2),
        FixedSlider(Noise::kGain, "Gain").Range(0, 1).Default(0.5).Precision(2),
        FixedSlider(Noise::kBlackClip, "Black Clip").Range(0, 1).Precision(2),
        FixedSlider(Noise::kWhiteClip, "White Clip").Range(0, 1).Default(1).Precision(2),
        Percent(kAspect, "Aspect Ratio").Default(0.5).Precision(1),
        Angle(kRotation, "Rotation").Collapsed(),
        Point(kPosition, "Position").At(50, 50),
        Percent(kMutationRate, "Mutation Rate").Default(0.1).Precision(1),
        MutationOffset(kMutationOffset),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    LoadGradient();
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input, true);
    const int32_t W = mWidth, H = mHeight;
    mProgress.Init(H);
    PF_InData* in = InData();

    double black = Fixed(mParams[Noise::kBlackClip]->u.fd.value);
    double white = Fixed(mParams[Noise::kWhiteClip]->u.fd.value);
    // Clips within 0.001 of the full range skip the rescaling. Crossed clips become a window 0.01
    // wide: black 0.6 with white 0.3 gives 0.6 to 0.61, and black 1 gives 0.99 to 1.
    const bool clip = black >= 0.001 || white <= 0.999;
    if (white < black) {
      white = black + 0.01;
      if (white > 1) white = 1, black = 0.99;
    }
    const double kc = 1.0 / (white - black);
    // The aspect runs from 0.1 at 0 through 1 at 0.5 to 10 at 1, before the pixel aspect is
    // divided in. The noise loop multiplies X by A and divides Y by it, so the stretch between the
    // axes is A squared.
    const double par = double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den);
    const double A =
        std::pow(10.0, 2.0 * Fixed(mParams[kAspect]->u.fd.value) - 1.0) / std::sqrt(par);
    // This is (1024^scale - 1) / 1024, so the slider works by ratio. Scale 0.5 gives 31 / 1024,
    // about 0.03, which the factor 100 below turns into about three noise cells per layer height
    // for the first octave.
    const double s =
        (std::exp(6.93147181 * Fixed(mParams[Noise::kScale]->u.fd.value)) - 1.0) * 0.0009765625;
    const double Mt = IntegrateNimbusMutation() + Fixed(mParams[kMutationOffset]->u.fd.value);

    // Bias and gain are worked out once per table entry instead of once per pixel. The factor 0.98
    // keeps the gain short of 1.
    double S[512];
    const double g = Fixed(mParams[Noise::kGain]->u.fd.value) * 0.98;
    const double bias = Fixed(mParams[Noise::kBias]->u.fd.value);
    for (int32_t i = 0; i < 512; ++i) S[i] = Bias(Gain(i / 512.0, g), bias);

    // The octaves up to the layer's finest useful frequency; none when the scale is already past
    // it (the plane then shows the noise's zero, shaped).
    double amps[63];
    int32_t last = -1;
    double norm = 1;
    if (s <= H / 128.0) {
      double amp = 1, sum2 = 0, f = s;
      const double detail = Fixed(mParams[Noise::kDetail]->u.fd.value);
      // Octaves end when the amplitude drops below 0.01, when the frequency passes H / 128 (a cell
      // of about 1.3 pixels) or when amps is full. Detail 0.5 keeps at most seven, 1 down to
      // 0.0156, as the next would be 0.0078. last stays the index of the final octave kept.
      for (int32_t n = 0;;) {
        last = n;
        amps[n] = amp;
        ++n;
        sum2 += amp * amp;
        amp *= detail;
        if (amp < 0.01 || n == 63) break;
        f *= 2;
        if (!(f <= H / 128.0)) break;
      }
      // Dividing by the root of the summed squares keeps the contrast about even however many
      // octaves are added.
      norm = 1.0 / std::sqrt(sum2);
    }
    const int32_t appearance = mParams[kAppearance]->u.pd.value;
    double offset = 0.6;
    // Clouds use the signed noise around 0.6. The other two sum absolute values: billows rise from
    // 0.2, while filaments fall from 0.9, so the noise's zero crossings become bright lines.
    if (appearance == 1) {
      norm *= 0.7;
    } else if (appearance == 2) {
      offset = 0.2;
    } else {
      offset = 0.9;
      norm *= -1.2;
    }
    const double theta = Fixed(mParams[kRotation]->u.ad.value) * kPi / 180.0;
    const double ct = std::cos(theta), st = std::sin(theta);
    const double px = Fixed(mParams[kPosition]->u.td.x_value);
    const double py = Fixed(mParams[kPosition]->u.td.y_value);
    const int32_t mode = mParams[kMode]->u.pd.value;
    const PF_Pixel* lut = gGrade.GetLut();
    Noise();

    const PF_Rect e = mOutput->extent_hint;
    for (int32_t y = std::max<int32_t>(e.top, 0); y < std::min<int32_t>(e.bottom, H); ++y) {
      // This comes to (py - y) / H, so y points up from the position. Both axes are divided by the
      // height, which keeps the noise cells square on a wide layer.
      const double yv = 1.0 - double(y) / H + (py - H) / H;
      for (int32_t x = std::max<int32_t>(e.left, 0); x < std::min<int32_t>(e.right, W); ++x) {
        const double xv = double(x) / H - px / H;
        const double X = xv * ct - yv * st, Y = xv * st + yv * ct;
        double t = 0, off = 1, k = 1;
        // Each octave doubles the frequency and also the speed of mutation, so fine detail changes
        // faster. off shifts each octave to another part of the noise; otherwise all would share
        // one origin at the position and the pattern would visibly centre there.
        for (int32_t j = 0; j <= last; ++j) {
          const double fr = k * s * 100;
          double nv =
              PerlinNoise3(fr * X * A + 27.354 * off, fr * Y / A + 16.726 * off, k * Mt) * amps[j];
          if (appearance != 1) nv = std::fabs(nv);
          t += nv;
          off += 1.8762;
          k *= 2;
        }
        // The index is clamped, so sums outside 0 to 1 take the end entries of S. With clips 0.2
        // and 0.6, kc is 2.5 and a shaped 0.4 becomes 0.5, gradient entry 127.
        double v = S[ClampedTrunc((t * norm + offset) * 512, 0, 511)];
        if (clip) v = (v - black) * kc;
        mOutputBuffer.PlotPixel(x, y, lut[ClampedTrunc(v * 255, 0, 255)], mode);
      }
      mProgress.Advance(1);
    }
  }

 private:
  // Reads the animated rate again from time 0 on every render. The result therefore does not
  // depend on which frames were rendered before, but the cost grows with the current time.
  double IntegrateNimbusMutation() {
    PF_InData* in = InData();
    // The step can be negative, hence the absolute value. A zero step would never advance the
    // loop, so the loop is then skipped.
    const int32_t step = std::abs(in->local_time_step);
    const double dt = double(step) / in->time_scale;
    double acc = 0;
    int32_t last = 0;
    if (step > 0) {
      for (int32_t t = 0; t < in->current_time; t += step) {
        last = t;
        PF_ParamDef def{};
        ThrowIf(
            in->inter.checkout_param(in->effect_ref, kMutationRate, t, step, in->time_scale, &def));
        // The value is copied out before the checkin, after which def must not be read.
        const double m = Fixed(def.u.fd.value);
        ThrowIf(in->inter.checkin_param(in->effect_ref, &def));
        // The curve is 0 at rate 0, so the noise then stands still. Rate 0.1 gives about 0.13 per
        // second and rate 1 about 29.
        acc += (std::exp(5 * m) - 1) * dt * 0.2;
      }
    }
    const double now = Fixed(mParams[kMutationRate]->u.fd.value);
    acc += (std::exp(5 * now) - 1) * double(in->current_time - last) / in->time_scale * 0.2;
    return acc;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Nimbusweave>, cmd, in_data, out_data, params, output, extra);
}
