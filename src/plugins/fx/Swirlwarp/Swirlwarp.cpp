// "Swirl Warp": every pixel moved by octaves of animated gradient noise, one group of settings for
// the vertical displacement and one for the horizontal; the displacement itself can be shown as
// colours. Displacements and coordinates are in units of the layer's height.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/RowWorkers.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace aelib;
using fx::SwirlOctaves;

// Each group's parameters, at an offset from its first one (kGroupA or kGroupB).
enum { kAppearance = 0, kDetail, kScale, kGain, kAspect, kPosition, kRate, kRateOffset };
enum { kGroupA = 2, kGroupB = 11, kView = 20, kBlend, kParamCount };
enum { kUniform = 1, kTurbulent = 2 };
enum { kDistortedLayer = 1, kDistortionField = 2 };

struct Group {
  SwirlOctaves octaves;
  bool on = false;
  bool turbulent = false;
  double gain = 0, k = 1, px = 0, py = 0, m = 0;
  double dx = 0, dy = 0, dz = 0;  // the noise's shift (group B's differs from group A's)

  // The displacement at (X, Y), in layer heights.
  double At(double X, double Y) const {
    if (!on) return 0.0;
    double sum = 0.0, f = octaves.frequency;
    for (int32_t i = 0; i < octaves.count; ++i, f *= 2.0) {
      const double n =
          octaves.weights[i] * PerlinNoise3(f * X / k + dx, f * Y * k + dy, f * 0.05 * m + dz);
      sum += turbulent ? std::fabs(n) : n;
    }
    return (sum * octaves.norm + octaves.offset) * gain * 2.0;
  }
};

class Swirlwarp : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    for (int32_t first : {kGroupA, kGroupB}) {
      b.Add({
          Topic(first - 1, ""),
          Popup(first + kAppearance, "Appearance", 2, "Uniform|Turbulent").Default(kUniform),
          Percent(first + kDetail, "Detail").Precision(1).Collapsed(),
          FixedSlider(first + kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2).Collapsed(),
          Percent(first + kGain, "Gain").Default(0.5).Precision(1).Collapsed(),
          Percent(first + kAspect, "Aspect Ratio").Default(0.5).Precision(1).Collapsed(),
          Point(first + kPosition, "Position").At(50, 50),
          Percent(first + kRate, "Mutation Rate").Default(0.1).Precision(1).Collapsed(),
          MutationOffset(first + kRateOffset).Collapsed(),
      });
    }
    b.Add({
        Topic(kView - 1, ""),
        Popup(kView, "View", 2, "Distorted Layer|Distortion Field").Default(kDistortedLayer),
        BlendWithOriginal(kBlend),
    });
    b.Finish();
  }

  void OnDraw() override {
    auto* extra = static_cast<PF_EventExtra*>(Module().extra);
    if ((*extra->contextH)->w_type != PF_Window_EFFECT) return;
    if (extra->effect_win.area != PF_EA_PARAM_TITLE) return;
    const int32_t index = extra->effect_win.index;
    if (index < 1 || index >= kParamCount) return;
    DrawTopicHeader(*mParams[index]);
    extra->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    PF_InData* in = InData();

    // Group B's rate is sampled before group A's at every step.
    const PF_ParamIndex rates[2] = {kGroupB + kRate, kGroupA + kRate};
    const PF_Fixed current[2] = {Fixed(kGroupB + kRate), Fixed(kGroupA + kRate)};
    const PF_Fixed offsets[2] = {Fixed(kGroupB + kRateOffset), Fixed(kGroupA + kRateOffset)};
    double m[2];
    fx::SwirlEvolutions(rates, current, offsets, 2, m);

    const double H = mHeight;
    const double par = double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den);
    Group a = MakeGroup(kGroupA, m[1], par), b = MakeGroup(kGroupB, m[0], par);
    b.dx = 37.2, b.dy = 65.232, b.dz = 47.1234;
    const bool field = mParams[kView]->u.pd.value == kDistortionField;
    const bool high = in->quality == PF_Quality_HI;

    const PF_Rect area = mOutput->extent_hint;
    const int32_t top = std::max<int32_t>(area.top, 0), left = std::max<int32_t>(area.left, 0);
    const int32_t bottom = std::min<int32_t>(area.bottom, mHeight);
    const int32_t right = std::min<int32_t>(area.right, mWidth);
    const int32_t rows = bottom - top, n = right - left;
    if (rows <= 0 || n <= 0) return;
    // The displacement of every pixel on the plug-in workers, each row on its own; the host's
    // sampler, a callback, then on this thread alone.
    mProgress.Init(high && !field ? 2 * rows : rows);
    std::vector<PF_Fixed> at(high && !field ? 2 * size_t(rows) * size_t(n) : 0);
    Noise();  // the tables built before the workers read them
    RunRowBands(rows, 4, 1, mProgress, [&](int32_t first, int32_t last, RowTally& tally) {
      for (int32_t y = top + first; y < top + last; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        PF_Fixed* row = at.empty() ? nullptr : at.data() + 2 * size_t(y - top) * size_t(n);
        const double Ya = 1.0 - y / H + a.py, Yb = 1.0 - y / H + b.py;
        for (int32_t x = left; x < right; ++x) {
          const double dA = a.At(x / H - a.px, Ya), dB = b.At(x / H - b.px, Yb);
          const PF_Fixed sy = fx::SourcePosition(y + H * dA, input->height);
          const PF_Fixed sx = fx::SourcePosition(x + H * dB, input->width);
          const int32_t ix = sx >> 16, iy = sy >> 16;
          if (row) {
            row[2 * (x - left)] = sx, row[2 * (x - left) + 1] = sy;
          } else if (field) {
            out[x] = PF_Pixel{255, uint8_t(std::clamp(ix - x + 128, 0, 255)),
                              uint8_t(std::clamp(iy - y + 128, 0, 255)), 0};
          } else {
            out[x] = *PixelIn(input, ix, iy);
          }
        }
        tally.RowDone();
      }
    });
    if (at.empty()) return;
    PF_SampPB samp{};
    samp.src = input;
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* out = mOutputBuffer.Row(y);
      const PF_Fixed* row = at.data() + 2 * size_t(y - top) * size_t(n);
      for (int32_t x = left; x < right; ++x)
        ThrowIf(in->utils->subpixel_sample(in->effect_ref, row[2 * (x - left)],
                                           row[2 * (x - left) + 1], &samp, &out[x]));
      mProgress.Advance(1);
    }
  }

 private:
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }

  Group MakeGroup(int32_t first, double m, double par) const {
    Group g;
    g.turbulent = mParams[first + kAppearance]->u.pd.value == kTurbulent;
    g.octaves = fx::MakeSwirlOctaves(Fixed(first + kScale) / 65536.0,
                                     Fixed(first + kDetail) / 65536.0, g.turbulent);
    g.gain = Fixed(first + kGain) / 65536.0;
    g.on = g.gain >= 0.001;
    g.k = std::pow(10.0, 2.0 * (Fixed(first + kAspect) / 65536.0) - 1.0) / std::sqrt(par);
    const double H = mHeight;
    g.px = mParams[first + kPosition]->u.td.x_value / 65536.0 / H;
    g.py = mParams[first + kPosition]->u.td.y_value / 65536.0 / H;
    g.m = m;
    return g;
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Swirlwarp>, cmd, in_data, out_data, params, output, extra);
}
