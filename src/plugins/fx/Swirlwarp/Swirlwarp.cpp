// "Swirl Warp": every pixel moved by octaves of animated gradient noise, one group of settings for
// the vertical displacement and one for the horizontal; the displacement itself can be shown as
// colours. Displacements and coordinates are in units of the layer's height.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/NoiseRows.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/RowWorkers.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"
#include "plugins/fx/Swirlwarp/SwirlRows.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
  // Per octave: the frame's lattice term, and the columns' ones (octave i at [i n, (i + 1) n)).
  aelib::NoiseAxis z[64];
  std::vector<int32_t> cell;
  std::vector<double> r0, r1, s;
  std::vector<int32_t> runs[64];  // each octave's runs of columns of one cell: their ends

  // The displacement at (X, Y), in layer heights, is the octave sum of weight x noise at (f X / k
  // + dx, f Y k + dy, f 0.05 m + dz), f doubling from the octaves' frequency: PerlinNoise3's set-up
  // of the first and the last coordinates is worked here for columns left + [0, n).
  void Prepare(int32_t left, int32_t n, double H) {
    if (!on) return;
    const size_t size = size_t(octaves.count) * size_t(n);
    cell.resize(size), r0.resize(size), r1.resize(size), s.resize(size);
    double f = octaves.frequency;
    for (int32_t i = 0; i < octaves.count; ++i, f *= 2.0) {
      z[i] = aelib::MakeNoiseAxis(f * 0.05 * m + dz);
      for (int32_t j = 0; j < n; ++j) {
        const double X = (left + j) / H - px;
        const aelib::NoiseAxis a = aelib::MakeNoiseAxis(f * X / k + dx);
        const size_t at = size_t(i) * size_t(n) + size_t(j);
        cell[at] = a.i0, r0[at] = a.r0, r1[at] = a.r1, s[at] = a.s;
        if (j > 0 && cell[at] != cell[at - 1]) runs[i].push_back(j);
      }
      runs[i].push_back(n);
    }
  }

  // The octave sums of row Y (as above) into sum[0, n).
  void Sum(const aelib::NoiseTables& t, double Y, int32_t n, double* sum) const {
    double f = octaves.frequency;
    for (int32_t i = 0; i < octaves.count; ++i, f *= 2.0) {
      const aelib::NoiseAxis y = aelib::MakeNoiseAxis(f * Y * k + dy);
      const size_t base = size_t(i) * size_t(n);
      const int32_t* c = cell.data() + base;
      int32_t j = 0;
      for (const int32_t e : runs[i]) {
        aelib::NoiseRun(t, c[j], (c[j] + 1) & 255, y, z[i], r0.data() + base + j,
                        r1.data() + base + j, s.data() + base + j, octaves.weights[i], turbulent,
                        i == 0, e - j, sum + j);
        j = e;
      }
    }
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
    // Outside the area the output keeps the input; the rows write every pixel inside it.
    if (top > 0 || left > 0 || bottom < mHeight || right < mWidth) mOutputBuffer.CopyFrom(input);
    if (rows <= 0 || n <= 0) return;
    a.Prepare(left, n, H), b.Prepare(left, n, H);
    const aelib::NoiseTables& tables = Noise();  // built before the workers read them
    // Every row on its own on the plug-in workers. Best quality samples the layer bilinearly: here,
    // where the host's sampler answers as the program's does (a call a pixel costs more than the
    // noise), else through the host's sampler on this thread after the rows.
    const bool sample = high && !field;
    const bool own = sample && SamplerIsBilinear(in);
    const bool host = sample && !own;
    mProgress.Init(host ? 2 * rows : rows);
    std::vector<PF_Fixed> at(host ? 2 * size_t(rows) * size_t(n) : 0);
    RunRowBands(rows, 4, 1, mProgress, [&](int32_t first, int32_t last, RowTally& tally) {
      // Every element is written before it is read.
      const std::unique_ptr<double[]> sumA(new double[size_t(n)]), sumB(new double[size_t(n)]);
      const std::unique_ptr<int32_t[]> sx(new int32_t[size_t(n)]), sy(new int32_t[size_t(n)]);
      for (int32_t y = top + first; y < top + last; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        if (a.on) a.Sum(tables, 1.0 - y / H + a.py, n, sumA.get());
        if (b.on) b.Sum(tables, 1.0 - y / H + b.py, n, sumB.get());
        const SwirlOctaves &oa = a.octaves, &ob = b.octaves;
        fx::SwirlPositions(a.on ? sumA.get() : nullptr, oa.norm, oa.offset, a.gain, y, 0.0, H,
                           input->height, n, sy.get());
        fx::SwirlPositions(b.on ? sumB.get() : nullptr, ob.norm, ob.offset, b.gain, left, 1.0, H,
                           input->width, n, sx.get());
        if (own) {
          fx::SwirlSampleRow(reinterpret_cast<const uint8_t*>(input->data), input->rowbytes,
                             input->width, input->height, sx.get(), sy.get(), n,
                             reinterpret_cast<uint8_t*>(out + left));
        } else if (host) {
          PF_Fixed* row = at.data() + 2 * size_t(y - top) * size_t(n);
          for (int32_t i = 0; i < n; ++i) row[2 * i] = sx[i], row[2 * i + 1] = sy[i];
        } else {
          for (int32_t x = left; x < right; ++x) {
            const int32_t ix = sx[x - left] >> 16, iy = sy[x - left] >> 16;
            if (field) {
              out[x] = PF_Pixel{255, uint8_t(std::clamp(ix - x + 128, 0, 255)),
                                uint8_t(std::clamp(iy - y + 128, 0, 255)), 0};
            } else {
              out[x] = *PixelIn(input, ix, iy);
            }
          }
        }
        tally.RowDone();
      }
    });
    if (!host) return;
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

  // Whether the host's sampler gives the bilinear rule's bytes: asked at positions of every kind
  // (whole, fractional, the last column and row) over a small world of scattered bytes. A host
  // whose sampler reads elsewhere, rounds otherwise or ignores the world given fails it.
  static bool SamplerIsBilinear(PF_InData* in) {
    constexpr int32_t kW = 5, kH = 4, kCount = 24;
    uint32_t bytes[kW * kH];
    uint32_t v = 0x9E3779B9u;
    for (uint32_t& b : bytes) b = v = v * 1664525u + 1013904223u;
    PF_EffectWorld probe{};
    probe.data = reinterpret_cast<PF_Pixel*>(bytes);
    probe.width = kW, probe.height = kH, probe.rowbytes = kW * 4;
    probe.extent_hint = PF_Rect{0, 0, kH, kW};
    int32_t sx[kCount], sy[kCount];
    for (int32_t i = 0; i < kCount; ++i) {
      v = v * 1664525u + 1013904223u;
      sx[i] = int32_t((v >> 8) % uint32_t((kW - 1) * 65536 + 1));
      sy[i] = int32_t((v * 2654435761u >> 8) % uint32_t((kH - 1) * 65536 + 1));
    }
    sx[0] = sy[0] = 0;                               // a whole pixel
    sx[1] = (kW - 1) << 16, sy[1] = 0x18000;         // the last column
    sx[2] = 0x2C000, sy[2] = (kH - 1) << 16;         // the last row
    sx[3] = (kW - 1) << 16, sy[3] = (kH - 1) << 16;  // the last pixel
    uint8_t mine[4 * kCount];
    fx::SwirlSampleRow(reinterpret_cast<const uint8_t*>(bytes), probe.rowbytes, kW, kH, sx, sy,
                       kCount, mine);
    PF_SampPB samp{};
    samp.src = &probe;
    for (int32_t i = 0; i < kCount; ++i) {
      PF_Pixel got{};
      if (in->utils->subpixel_sample(in->effect_ref, sx[i], sy[i], &samp, &got) != PF_Err_NONE)
        return false;
      const uint8_t* m = mine + 4 * i;
      if (got.alpha != m[0] || got.red != m[1] || got.green != m[2] || got.blue != m[3])
        return false;
    }
    return true;
  }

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
