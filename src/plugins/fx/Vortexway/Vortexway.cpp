// "Vortex Way": an endless tube of fractal noise around a centre. The distance from the centre
// becomes depth along the tube (1 / distance), the direction the angle around it; the walls move
// along with the integrated "Velocity", turn with the integrated "Rotation" and twist with depth.
// At high quality, pixels on sharp colour edges are supersampled 4 x 4.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/NoiseShapeRows.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Shaping.h"
#include "plugins/HuegradeControl/GradientEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace aelib;

constexpr const char* kUnit = "Vortexway";
constexpr double kPi = 3.14159265358979323846;

// Noise's own rows take the numbers from kNoiseFirst up to Noise::kEnd, where the second enum
// carries on, so a row added before the noise block shifts everything after it. ParamsSetup lists
// its rows in this same grouping.
enum { kGrade = 1, kMode, kAppearance, kNoiseFirst };
using Noise = NoiseShapeRows<kNoiseFirst>;
enum {
  kFadeInner = Noise::kEnd,
  kFadeWidth,
  kZoom,
  kTwist,
  kRotation,
  kVelocity,
  kZPosition,
  kPosition,
  kBlend,
  kParamCount
};

HuegradeControl gGrade;

void SetFire(HuegradeControl& g) { g.SetFireGradient(); }

double Fixed(PF_Fixed v) { return v / 65536.0; }
// Zero counts as positive, which is harmless in Integrate because the speed there is 0 anyway.
double Sgn(double v) { return v >= 0 ? 1.0 : -1.0; }

// What every pixel of one render reads.
struct Vortex {
  // Amplitude of each noise octave. Render fills entries 0 to last and stops at 63 octaves; Colour
  // reads no further than last.
  double A[63];
  int32_t last = 0;
  double s = 0, q = 1, norm = 1, offset = 0;
  int32_t appearance = 1;
  double zoom = 0, twist = 0, travel = 0, spin = 0;
  // Fade radii as fractions of the picture height, and the slope 1 / (r1 - r0) of the ramp between
  // them.
  double r0 = 0, r1 = 0, kf = 0;
  bool clip = false;
  double black = 0, kc = 1;
  double S[512];
  const PF_Pixel* lut = nullptr;

  // Takes an offset from the centre in picture heights, with y pointing up. Reads only what Render
  // has stored beforehand, so both the plain pass and the edge pass can call it for any position,
  // whole pixel or not.
  PF_Pixel Colour(double vx, double vy) const {
    double d = std::hypot(vx, vy);
    // The depth and the unit direction both divide by d, so the exact centre needs a floor.
    if (d <= 0.00001) d = 0.00001;
    double e = 0;
    if (d > r0) {
      // Depth goes as 1 / d: with zoom 0.2 and no travel it is 1.725 / d, giving 3.45 at d = 0.5
      // and 6.9 at d = 0.25.
      const double f = (8 * zoom + 0.125) / d - travel;
      const double a = f * twist * 2 * kPi + spin * 0.5;
      const double ux = vx / d, uy = vy / d;
      const double ca = std::cos(a), sa = std::sin(a);
      // The unit direction is rotated and fed to the noise as two coordinates, not as an angle.
      // The samples thus lie on a circle around the tube and no seam appears where an angle would
      // wrap.
      const double o = ux * ca - uy * sa, m = uy * ca + ux * sa;
      double t = 0, off = 1, k = 1;
      // Each octave doubles the frequency through k, while off moves it to another region of the
      // noise so that the octaves' lattices do not line up.
      for (int32_t j = 0; j <= last; ++j) {
        const double fr = k * s * 100;
        double n =
            PerlinNoise3(27.354 * off + fr * o / q, 16.726 * off + fr * m * q, fr * f * 0.5) * A[j];
        // Folding the signed noise leaves creases where it crosses zero. Appearance 2 shows them
        // dark; appearance 3 has a negative norm, so they become the brightest places.
        if (appearance != 1) n = std::fabs(n);
        t += n;
        off += 1.8762;
        k *= 2;
      }
      e = t * norm + offset;
      // Ramps from 0 at r0 to full strength at r1: with r0 = 0.1 and r1 = 0.2, d = 0.15 halves the
      // value. Inside r0, e has stayed 0.
      if (d < r1) e *= (d - r0) * kf;
    }
    // Values below 0 or from 1 upwards are held to the table's end entries; 0.5 reads entry 256.
    double v = S[ClampedTrunc(e * 512, 0, 511)];
    // Stretches black..white to 0..1. With black 0.5 and white 1, kc is 2, so 0.75 becomes 0.5 and
    // picks colour 127.
    if (clip) v = (v - black) * kc;
    return lut[ClampedTrunc(v * 255, 0, 255)];
  }
};

// Render gathers the parameters into a Vortex, paints it into a scratch buffer, refines that at
// high quality and composites it over the copied input. No fields are kept here between frames;
// movement is summed afresh by Integrate.
class Vortexway : public OneGradientEffect {
 public:
  using OneGradientEffect::OneGradientEffect;
  int32_t BlendParam() const override { return kBlend; }
  const OneGradient& Gradient() const override {
    static const OneGradient g{kUnit, &gGrade, kGrade, kBlend, false, true, SetFire};
    return g;
  }

  void ParamsSetup() override {
    // The order of the popup entries is part of the logic: Render turns the transfer mode's
    // position into a PF_XferMode, and the appearance is compared by number.
    DeclareParams({
        GradientRow(kGrade, "Hue Grade"),
        Popup(kMode, "Transfer Mode", 21,
              "Replace|Behind|In Front|Dissolve|Add|Multiply|Screen|Overlay|Soft Light|Hard "
              "Light|Darken|Lighten|Difference|Hue|Saturation|Color|Luminosity|Stencil "
              "Alpha|Stencil Luma|Silhouette Alpha|Silhouette Luma"),
        Popup(kAppearance, "Appearance", 3, "Clouds|Billows|Filaments").Default(3),
        Percent(Noise::kDetail, "Detail").Precision(1).Collapsed(),
        FixedSlider(Noise::kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(Noise::kBias, "Bias").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(Noise::kGain, "Gain").Range(0, 1).Default(0.5).Precision(2).Collapsed(),
        FixedSlider(Noise::kBlackClip, "Black Clip")
            .Range(0, 1)
            .Default(0.5)
            .Precision(2)
            .Collapsed(),
        FixedSlider(Noise::kWhiteClip, "White Clip")
            .Range(0, 1)
            .Default(1)
            .Precision(2)
            .Collapsed(),
        Percent(kFadeInner, "Fade Inner Radius").Precision(1).Collapsed(),
        Percent(kFadeWidth, "Fade Width").Default(0.1).Precision(1).Collapsed(),
        Percent(kZoom, "Zoom").Default(0.2).Collapsed(),
        FixedSlider(kTwist, "Twist").Range(-1, 1).Precision(2).Collapsed(),
        FixedSlider(kRotation, "Rotation").Range(-1, 1).Precision(2).Collapsed(),
        FixedSlider(kVelocity, "Velocity")
            .Range(-1, 1)
            .Valid(-10, 10)
            .Default(0.1)
            .Precision(2)
            .Collapsed(),
        FixedSlider(kZPosition, "Z Position").Range(0, 20).Valid(0, 10000).Precision(1).Collapsed(),
        Point(kPosition, "Position").At(50, 50),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    LoadGradient();
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input, true);
    PF_InData* in = InData();
    const int32_t W = mWidth, H = mHeight;
    const bool high = in->quality == PF_Quality_HI;
    mProgress.Init(high ? 2 * H : H);

    Vortex v;
    double black = Fixed(mParams[Noise::kBlackClip]->u.fd.value);
    double white = Fixed(mParams[Noise::kWhiteClip]->u.fd.value);
    // With both levels practically at their ends, Colour skips the remapping.
    v.clip = black >= 0.001 || white <= 0.999;
    if (white < black) {
      white = black + 0.01;
      if (white > 1) white = 1, black = 0.99;
    }
    v.black = black;
    v.kc = 1.0 / (white - black);
    // Colour divides one noise coordinate by this root and multiplies the other, which together
    // correct for the full pixel aspect ratio.
    v.q = std::sqrt(double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den));
    double width = Fixed(mParams[kFadeWidth]->u.fd.value);
    // Keeps the ramp's slope finite, at about 1000 at most.
    if (width <= 0.001) width = 0.001;
    v.r0 = Fixed(mParams[kFadeInner]->u.fd.value);
    v.r1 = v.r0 + width;
    v.kf = 1.0 / (v.r1 - v.r0);
    // Equals (2^(10 x scale) - 1) / 1024, an even feel across the slider: 0.5 gives 31 / 1024,
    // about 0.03, and 1 gives 1023 / 1024.
    v.s = (std::exp(6.93147181 * Fixed(mParams[Noise::kScale]->u.fd.value)) - 1.0) * 0.0009765625;
    // Integrate returns a negative sum for a positive rate, and Colour subtracts travel. Positive
    // velocity and a larger Z position therefore both increase the depth at a pixel, and the
    // pattern moves outwards from the centre.
    v.travel = Integrate(kVelocity, 0.5, 5) - Fixed(mParams[kZPosition]->u.fd.value);
    v.spin = Integrate(kRotation, 1, 3);
    const double gain = Fixed(mParams[Noise::kGain]->u.fd.value);
    const double bias = Fixed(mParams[Noise::kBias]->u.fd.value);
    // Gain and bias are tabulated once, sparing their evaluation for every pixel.
    for (int32_t i = 0; i < 512; ++i) v.S[i] = BiasSchlick(SchlickGain(i / 512.0, gain), bias);
    double amp = 1, sum2 = 0, f = v.s;
    const double detail = Fixed(mParams[Noise::kDetail]->u.fd.value);
    // Adds octaves until the frequency passes 1 or the amplitude drops below 0.01. With s about
    // 0.03 and detail 0.5 that makes six octaves; detail 0 leaves just the first. Needs v.s to be
    // set already.
    for (int32_t j = 0; f <= 1;) {
      v.last = j;
      v.A[j] = amp;
      sum2 += amp * amp;
      amp *= detail;
      if (amp < 0.01) break;
      f *= 2;
      if (++j > 62) break;
    }
    // Dividing by the root of the summed squares keeps the contrast similar however many octaves
    // were added.
    v.norm = 1.0 / std::sqrt(sum2);
    v.appearance = mParams[kAppearance]->u.pd.value;
    if (v.appearance == 1) {
      v.offset = 0.6, v.norm *= 0.7;
    } else if (v.appearance == 2) {
      v.offset = 0.2;
    } else {
      v.offset = 0.9, v.norm *= -1.2;
    }
    v.zoom = Fixed(mParams[kZoom]->u.fd.value);
    v.twist = Fixed(mParams[kTwist]->u.fd.value);
    v.lut = gGrade.GetLut();
    Noise();

    FrameBuffer scratch;
    scratch.Allocate(W, H);
    // Only the extent is painted below, yet the edge pass looks up to two pixels beyond it and the
    // whole buffer is composited.
    scratch.Clear();
    const double px = Fixed(mParams[kPosition]->u.td.x_value);
    const double py = Fixed(mParams[kPosition]->u.td.y_value);
    const PF_Rect e = mOutput->extent_hint;
    const int32_t top = std::max<int32_t>(e.top, 0), bottom = std::min<int32_t>(e.bottom, H);
    const int32_t left = std::max<int32_t>(e.left, 0), right = std::min<int32_t>(e.right, W);
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* row = scratch.Row(y);
      // Simplifies to (py - y) / H. Horizontal offsets are divided by H too, so the tube stays
      // round in pixels whatever the picture's width.
      const double vy = 1.0 - double(y) / H + (py - H) / H;
      for (int32_t x = left; x < right; ++x) row[x] = v.Colour(double(x) / H - px / H, vy);
      mProgress.Advance(1);
    }
    // Has to wait until all rows are painted, as it compares pixels with rows below them.
    if (high) EdgePass(scratch, v, px, py, top, bottom, left, right);
    // Popup values count from 1, the transfer modes from 0.
    mOutputBuffer.Composite(scratch.World(), PF_XferMode(mParams[kMode]->u.pd.value - 1), 255);
    scratch.Release();
  }

 private:
  // Marks pixels whose 5 x 5 neighbourhood holds a clearly different premultiplied colour (all
  // judged on the unsupersampled picture), then replaces each mark by the mean of 16 samples.
  void EdgePass(FrameBuffer& scratch, const Vortex& v, double px, double py, int32_t top,
                int32_t bottom, int32_t left, int32_t right) {
    const int32_t W = mWidth, H = mHeight;
    ChannelBuffer marks(W, H);
    marks.Clear();
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) {
        const PF_Pixel& p = scratch.Row(y)[x];
        // Products run up to 65025, and a fully transparent pixel counts as black whatever its
        // colour.
        const int32_t r0 = p.red * p.alpha, g0 = p.green * p.alpha, b0 = p.blue * p.alpha;
        bool differs = false;
        for (int32_t yy = std::max(y - 2, 0); yy <= std::min(y + 2, H - 1) && !differs; ++yy)
          for (int32_t xx = std::max(x - 2, 0); xx <= std::min(x + 2, W - 1) && !differs; ++xx) {
            const PF_Pixel& n = scratch.Row(yy)[xx];
            const int32_t r1 = n.red * n.alpha, g1 = n.green * n.alpha, b1 = n.blue * n.alpha;
            const bool near = std::abs(r1 - r0) <= 20000 && std::abs(g1 - g0) <= 20000 &&
                              std::abs(b1 - b0) <= 20000;
            // Dark pairs are let off even when they differ: opaque reds of 0 and 100 give 25500,
            // too far apart to be near but within 30000. Reds of 0 and 120 give 30600 and are
            // marked.
            const bool dark = r0 + r1 <= 30000 && g0 + g1 <= 30000 && b0 + b1 <= 30000;
            differs = !near && !dark;
          }
        if (differs) marks.At(x, y) = 255;
      }
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) {
        if (!marks.At(x, y)) continue;
        int32_t sum[4] = {0, 0, 0, 0};
        for (int32_t sy = 0; sy < 4; ++sy)
          for (int32_t sx = 0; sx < 4; ++sx) {
            // The offsets are -0.375, -0.125, 0.125 and 0.375, centred on the point the plain pass
            // sampled, so refined pixels do not shift against their neighbours.
            const PF_Pixel c = v.Colour((x + 0.25 * sx - 0.375) / H - px / H,
                                        1.0 - (y + 0.25 * sy - 0.375) / H + (py - H) / H);
            sum[0] += c.alpha, sum[1] += c.red, sum[2] += c.green, sum[3] += c.blue;
          }
        scratch.Row(y)[x] = PF_Pixel{uint8_t(sum[0] / 16), uint8_t(sum[1] / 16),
                                     uint8_t(sum[2] / 16), uint8_t(sum[3] / 16)};
      }
      // Counts unmarked rows as well, towards the second H announced in Render.
      mProgress.Advance(1);
    }
  }

  // The exponential speed of a rate, summed over every frame step from 0 to the current time:
  // sgn(v) (e^(k |v|) - 1) x factor per second.
  double Integrate(int32_t index, double factor, double k) {
    PF_InData* in = InData();
    const int32_t step = std::abs(in->local_time_step);
    const double dt = double(step) / in->time_scale;
    auto speed = [&](double v) { return Sgn(v) * (std::exp(k * std::fabs(v)) - 1) * factor; };
    double acc = 0;
    int32_t last = 0;
    // A step of 0 would never move t forward; the current value then stands for the whole time.
    if (step > 0) {
      for (int32_t t = 0; t < in->current_time; t += step) {
        last = t;
        PF_ParamDef def{};
        ThrowIf(in->inter.checkout_param(in->effect_ref, index, t, step, in->time_scale, &def));
        const double v = Fixed(def.u.fd.value);
        // The value is read out before the parameter is handed back, and each checkout is paired
        // with a checkin within its own step.
        ThrowIf(in->inter.checkin_param(in->effect_ref, &def));
        acc -= speed(v) * dt;
      }
    }
    acc -=
        speed(Fixed(mParams[index]->u.fd.value)) * double(in->current_time - last) / in->time_scale;
    return acc;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Vortexway>, cmd, in_data, out_data, params, output, extra);
}
