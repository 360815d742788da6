// "Ember Storm": an animated flame. A flame-shaped density (a soft column with noisy edges, bent
// by wind, wiggling and accelerating upwards) meets a fractal noise texture that rises with the
// integrated "Velocity" and changes shape with the integrated "Mutation Rate"; the result indexes
// a gradient, may leave black smoke, and is painted onto the layer. With the fuel cut off the
// flame detaches from its base and rises away.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/Matrix3x3.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Point2D.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/HuegradeControl/GradientEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace aelib;

constexpr const char* kUnit = "Emberstorm";
constexpr double kPi = 3.14159265358979323846;

enum {
  kGrade = 1,
  kTexture,
  kPaintMode,
  kSmokiness,
  kDetail,
  kScale,
  kVelocity,
  kMutationRate,
  kMutationOffset,
  kDirection,
  kBias,
  kGain,
  kFlameHeight,
  kHeightCutoffSlope,
  kFlameWidth,
  kEdgeScale,
  kEdgeAmplitude,
  kEdgeSlope,
  kFlameBase,
  kAcceleration,
  kWind,
  kWiggle,
  kFuel,
  kBlend,
  kParamCount
};
enum { kGasoline = 1, kPlasma, kKerosene };

HuegradeControl gGrade;

void SetFire(HuegradeControl& g) { g.SetFireGradient(); }

double Fixed(PF_Fixed v) { return v / 65536.0; }

class Emberstorm : public OneGradientEffect {
 public:
  using OneGradientEffect::OneGradientEffect;
  int32_t BlendParam() const override { return kBlend; }
  const OneGradient& Gradient() const override {
    // Holds a pointer to the file-wide gGrade, so every instance of the effect works on the same
    // gradient; Render therefore loads it before taking the lookup table.
    static const OneGradient g{kUnit, &gGrade, kGrade, kBlend, true, true, SetFire};
    return g;
  }

  void ParamsSetup() override {
    DeclareParams({
        GradientRow(kGrade, "Hue Grade"),
        Popup(kTexture, "Texture", 3, "Gasoline|Plasma|Kerosene"),
        Popup(kPaintMode, "Paint Mode", 6, "Replace|Over|Under|On|Mask|Stencil"),
        Percent(kSmokiness, "Smokiness").Precision(1),
        Percent(kDetail, "Detail").Default(0.5).Precision(1),
        FixedSlider(kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2),
        Percent(kVelocity, "Velocity").Default(0.1).Precision(1),
        Percent(kMutationRate, "Mutation Rate").Default(0.1).Precision(1),
        MutationOffset(kMutationOffset).Collapsed(),
        Angle(kDirection, "Direction").Collapsed(),
        FixedSlider(kBias, "Bias").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(kGain, "Gain").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        Percent(kFlameHeight, "Flame Height").Default(0.6).Precision(1).Collapsed(),
        Percent(kHeightCutoffSlope, "Height Cutoff Slope").Default(0.3).Precision(1).Collapsed(),
        Percent(kFlameWidth, "Flame Width").Default(0.5).Precision(1).Collapsed(),
        FixedSlider(kEdgeScale, "Flame Edge Scale")
            .Range(1, 50)
            .Valid(1, 1000)
            .Default(10)
            .Precision(1)
            .Collapsed(),
        Percent(kEdgeAmplitude, "Flame Edge Amplitude").Default(0.25).Precision(1).Collapsed(),
        Percent(kEdgeSlope, "Flame Edge Slope").Default(0.5).Precision(1).Collapsed(),
        Percent(kFlameBase, "Flame Base").Precision(1).Collapsed(),
        Percent(kAcceleration, "Acceleration").Default(0.5).Precision(1).Collapsed(),
        FixedSlider(kWind, "Wind").Range(-1, 1).Valid(-10, 10).Precision(1).Collapsed(),
        Percent(kWiggle, "Wiggle").Precision(1).Collapsed(),
        Checkbox(kFuel, "Fuel Supply", "Cut Off"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    LoadGradient();
    const PF_Pixel* lut = gGrade.GetLut();
    PF_EffectWorld* input = mInputBuffer.World();
    // The flame is plotted pixel by pixel onto this copy with the paint mode, so the layer has to
    // be there first.
    mOutputBuffer.CopyFrom(input, true);
    PF_InData* in = InData();
    const int32_t W = mWidth, H = mHeight;
    const bool fuelCut = mParams[kFuel]->u.bd.value != 0;
    // The starting value of c is a request: 0 asks IntegrateFlameRates to look for the moment of
    // the cut, -1 tells it to skip the extra parameter reads.
    double T = 0, M = 0, c = fuelCut ? 0 : -1;
    IntegrateFlameRates(T, M, c);
    M += Fixed(mParams[kMutationOffset]->u.fd.value);
    mProgress.Init(H);

    auto P = [this](int32_t index) { return Fixed(mParams[index]->u.fd.value); };
    // Exponential response: exp(6.93147181) is 1024, so this is (2^(10p) - 1) / 1024. A scale of
    // 0.5 gives 31 / 1024, about 0.03, and 1 gives just under 1.
    double s = (std::exp(6.93147181 * P(kScale)) - 1) * 0.0009765625;
    const double dsy = double(in->downsample_y.num) / in->downsample_y.den;
    const double par = double(in->pixel_aspect_ratio.num) / in->pixel_aspect_ratio.den;
    // Dividing the downsample factor by H cancels the resolution: 1 / 1080 at full size equals 0.5
    // / 540 at half, so a preview mutates like the final frame.
    const double zF = M * 250 * dsy / H;
    const double fe = P(kEdgeScale) * 0.1 * dsy / H * 500;
    const double zE = fe * zF;
    // Both use the same factor, so the cut can be compared directly with the noise coordinate N.
    // As T grows, a fixed N lies higher up, which makes the pattern rise.
    const double travel = -5 * T, cut = -5 * c;
    const double base = (1 - P(kFlameBase)) * 34;
    const double slopeE = std::pow(2.0, 6 * P(kEdgeSlope)) * 0.015625;
    const double hcs = std::pow(2.0, 4 * P(kHeightCutoffSlope)) - 1;
    const double fh = P(kFlameHeight) * 1.2, fw = P(kFlameWidth) * 1.1;
    const double theta = Fixed(mParams[kDirection]->u.ad.value) * kPi / 180;
    const double edgeAmp = P(kEdgeAmplitude), accel = P(kAcceleration);
    const double wind = P(kWind), wiggle = P(kWiggle), smoke = P(kSmokiness);

    const double g = std::clamp(P(kGain), 0.005, 0.995), bias = std::clamp(P(kBias), 0.005, 0.995);
    double S[512];
    // The contrast curve is tabulated once, leaving each pixel a single lookup.
    for (int32_t i = 0; i < 512; ++i) S[i] = Bias(Gain(i / 512.0, g), bias);

    // Octaves until the amplitude is negligible or the frequency passes the layer's finest
    // detail; the first is always used.
    s = std::min(s, H / 128.0);
    double A[64];
    double amp = 1, sum2 = 0;
    int32_t J = 0;
    const double detail = P(kDetail);
    // With H = 1024, scale 0.5 and detail 0.5 the limit is 8: 0.0303 x 256 = 7.75 passes and x 512
    // does not, so J ends at 9. At detail 1 the amplitude never falls, and the frequency test or
    // the size of A ends the loop.
    while (amp > 0.001 && J <= 63) {
      A[J] = amp;
      sum2 += amp * amp;
      amp *= detail;
      ++J;
      if (s * std::pow(2.0, J) > H / 128.0) break;
    }
    // Divides by the root of the summed squares, so more octaves do not raise the contrast. The
    // first octave makes sum2 at least 1.
    double norm = 1 / std::sqrt(sum2), offset = 0.6;
    const int32_t texture = mParams[kTexture]->u.pd.value;
    if (texture == kGasoline) {
      norm *= 0.7;
    } else if (texture == kPlasma) {
      // Plasma and kerosene add up absolute noise. Plasma subtracts it from 1, so it is brightest
      // where the noise crosses zero; kerosene adds it to a dark 0.35.
      offset = 1.0, norm *= -1;
    } else {
      offset = 0.35, norm *= 0.8;
    }
    const Matrix3x3 rotation =
        Matrix3x3::Identity().Translate(-(W / 2), -(H / 2)).Rotate(theta).Translate(W / 2, H / 2);
    const bool rotate = theta > 0.01 || theta < -0.01;
    const int32_t mode = mParams[kPaintMode]->u.pd.value;
    Noise();

    const PF_Rect e = mOutput->extent_hint;
    for (int32_t y = std::max<int32_t>(e.top, 0); y < std::min<int32_t>(e.bottom, H); ++y) {
      for (int32_t x = std::max<int32_t>(e.left, 0); x < std::min<int32_t>(e.right, W); ++x) {
        Point2D p{double(x), double(y)};
        if (rotate) p = p.Transformed(rotation);
        // K is the height, 0 at the bottom and 1 at the top. The wind shift goes with its square,
        // so the base stays put and a wind of 1 moves the tip by a whole width.
        double K = 1 - p.y / H;
        double xw = p.x - W * K * K * wind;
        // Bends the height after the wind has used it. The curve flattens upwards, which stretches
        // the noise there and makes it climb faster; at full acceleration the top lies at 0.632
        // instead of 1.
        if (accel > 0.01) K = accel * (1 - std::exp(-K)) + K * (1 - accel);
        const double N = K + travel;
        // Sampled at N rather than K, so the sway travels up with the flame.
        const double w = Noise1D(5 * N) + 0.5 * Noise1D(10 * N) + 0.25 * Noise1D(20 * N);
        xw += W * w * K * K * wiggle;
        const double u = xw * par / H;
        const double en = PerlinNoise3(fe * u, fe * N, zE);
        // Distance from the centre line, 0 at the middle and 1 at the layer's side, less the flame
        // width and disturbed by the edge noise. It is 1 at the nominal edge and 0 well inside.
        double side =
            (std::fabs(std::floor(W / 2.0) - xw) * 2 / W - fw + en * edgeAmp) * slopeE * 32 + 1;
        side = std::max(side, 0.0);
        // Removes the flame below its base line. At Flame Base 0 it is 24 - 34 + 2 = -8 at the
        // bottom, so nothing goes; at 0.5 it turns positive below 0.625 of the height.
        double Jh = 24 * p.y / H - base + 2;
        // Whatever lies below the cut level left the base after the fuel stopped. Once T is 0.1
        // past the cut, the lower half (K < 0.5 without acceleration) is emptied.
        if (fuelCut && N < cut) Jh = std::max(Jh, (cut - N) * 10);
        const double Q = std::max(Jh + en, 0.0);
        // Joins the two falloffs with a rounded corner: if one is 0 the other stands, and two
        // values of 1 give 1.5.
        const double R = side + Q - std::min(1.0, side * Q * 0.5);
        // Far outside the flame the costly texture noise is skipped, but the empty pixel is still
        // plotted, since the paint mode decides what it does to the layer.
        if (R > 3) {
          mOutputBuffer.PlotPixel(x, y, PF_Pixel{0, 0, 0, 0}, mode);
          continue;
        }
        // A parabola that meets the straight line at R = 2, where both have value 1 and slope 1,
        // so no crease shows.
        const double D = R >= 2 ? R - 1 : R * R * 0.25;
        double t = 0, f = s * 100;
        for (int32_t j = 0; j < J && f <= 100; ++j) {
          double n = PerlinNoise3(f * u, f * N, f * zF) * A[j];
          if (texture != kGasoline) n = std::fabs(n);
          t += n;
          f *= 2;
        }
        const double v = S[ClampedTrunc((t * norm + offset - D) * 512, 0, 511)];
        // Cools the colour above the flame height with the same parabola-and-line shape. At that
        // height h is 1 and k 0.25; with a slope of 0 this holds everywhere.
        const double h = ((H - p.y) / H - fh) * hcs + 1;
        const double k = h <= 0 ? 0 : h > 2 ? h - 1 : h * h * 0.25;
        PF_Pixel colour = lut[ClampedTrunc((v - k) * 255, 0, 255)];
        if (smoke > 0.01) {
          // The flame over black smoke of alpha Y.
          const int32_t Y = ClampedTrunc(v * smoke * 510, 0, 255);
          const int32_t a = colour.alpha;
          // Z is the combined alpha times 255. With a = 128 and Y = 128 it is 48896, giving alpha
          // 191 and turning a red of 255 into 170. The test for zero guards the divisions.
          const int32_t Z = (255 - a) * Y + 255 * a;
          if (Z < 1) {
            colour = PF_Pixel{0, 0, 0, 0};
          } else {
            colour.red = uint8_t(colour.red * 255 * a / Z);
            colour.green = uint8_t(colour.green * 255 * a / Z);
            colour.blue = uint8_t(colour.blue * 255 * a / Z);
            colour.alpha = uint8_t(Z * 255 / 65025);
          }
        }
        mOutputBuffer.PlotPixel(x, y, colour, mode);
      }
      mProgress.Advance(1);
    }
  }

 private:
  // Travel T and mutation M summed over every frame step from 0, and the travel c at which the
  // fuel was last cut (-1 while it burns).
  void IntegrateFlameRates(double& T, double& M, double& c) {
    PF_InData* in = InData();
    const int32_t step = std::abs(in->local_time_step);
    const double dt = double(step) / in->time_scale;
    const bool tracking = c >= -0.5;
    // The value is copied out before the check-in, so the definition is not read after it has gone
    // back to the host.
    auto sample = [&](int32_t index, int32_t t) {
      PF_ParamDef def{};
      ThrowIf(in->inter.checkout_param(in->effect_ref, index, t, step, in->time_scale, &def));
      const PF_ParamDef got = def;
      ThrowIf(in->inter.checkin_param(in->effect_ref, &def));
      return got;
    };
    int32_t last = 0;
    if (step > 0) {
      for (int32_t t = 0; t < in->current_time; t += step) {
        last = t;
        M += Fixed(sample(kMutationRate, t).u.fd.value) * dt;
        T += Fixed(sample(kVelocity, t).u.fd.value) * dt;
        if (tracking) {
          // A step with fuel resets c, and the first cut step after it records the travel, so c
          // belongs to the latest unbroken cut. If the fuel was off from time 0, c stays 0.
          const bool cutThen = sample(kFuel, t).u.bd.value != 0;
          if (!cutThen)
            c = -1;
          else if (c < -0.5)
            c = T;
        }
      }
    }
    const double r = double(in->current_time - last) / in->time_scale;
    M += r * Fixed(mParams[kMutationRate]->u.fd.value);
    T += r * Fixed(mParams[kVelocity]->u.fd.value);
    // The cut begins on this very frame: c equals T, the cut level sits at the flame's foot and
    // nothing is removed yet.
    if (tracking && c < -0.5) c = T;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Emberstorm>, cmd, in_data, out_data, params, output, extra);
}
