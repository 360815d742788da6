// "Pixel Shove": each output pixel fetched from the input at a position pushed by a map layer,
// either by the map's red and green directly or by the slope of its brightness; the push is
// scaled, turned and offset, and the map's alpha (or blue) fades the result.
//
// The map is read through the host's samplers, so at draft quality the host's rule holds: its
// draft sampler reads the effect's input layer, whatever world the sampling block names.
#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace aelib;

enum {
  kMap = 1,
  kUseSlope,
  kBehavior,
  kScale,
  kRotation,
  kOffset,
  kAlphaMode,
  kBlend,
  kParamCount
};
enum { kStretch = 1, kTile, kCenter, kOneToOne };
enum { kUseAlpha = 1, kUseBlue, kIgnoreAlpha };

// Slope kernels over map brightness, rows top to bottom; the vertical kernel is the transpose.
constexpr int32_t kKernel5[5][5] = {{0, 0, 0, 0, 0},
                                    {-9, -30, 0, 30, 9},
                                    {-30, -97, 0, 97, 30},
                                    {-9, -30, 0, 30, 9},
                                    {0, 0, 0, 0, 0}};
constexpr int32_t kKernel7[7][7] = {{0, 0, 0, 0, 0, 0, 0},        {-1, -4, -5, 0, 5, 4, 1},
                                    {-4, -15, -20, 0, 20, 15, 4}, {-6, -24, -35, 0, 35, 24, 6},
                                    {-4, -15, -20, 0, 20, 15, 4}, {-1, -4, -5, 0, 5, 4, 1},
                                    {0, 0, 0, 0, 0, 0, 0}};

inline uint32_t Mul(uint32_t a, uint32_t b) { return pixel::Mul255(a, b); }

// What the per-pixel function reads, filled once per render.
struct Settings {
  double scale = 1;
  PF_Fixed ox = 0, oy = 0;  // "Offset" from the output's centre
  int32_t alphaMode = kUseAlpha;
  double sine = 0, cosine = 1;
  int32_t fitting = kStretch;
  bool slope = true;
  int32_t W = 0, H = 0;
  PF_SampPB inputSamp{}, mapSamp{};
  bool areaSample = false;
  const FrameBuffer* map = nullptr;
  PF_InData* in = nullptr;
  const PF_EffectWorld* input = nullptr;
};

// The brightness of a map pixel, read at a position held to the map.
int32_t Brightness(const FrameBuffer& map, int32_t x, int32_t y) {
  x = std::clamp(x, 0, map.Width() - 1);
  y = std::clamp(y, 0, map.Height() - 1);
  const PF_Pixel& p = map.Row(y)[x];
  return int32_t(pixel::Div255(uint32_t(p.red + p.green + p.blue) * p.alpha));
}

template <int N>
void Slope(const FrameBuffer& map, const int32_t (&k)[N][N], int32_t ix, int32_t iy, double& dx,
           double& dy) {
  constexpr int c = N / 2;
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      const int32_t b = Brightness(map, ix + j - c, iy + i - c);
      sx += int64_t(b) * k[i][j];
      sy += int64_t(b) * k[j][i];
    }
  dx = double(sx), dy = double(sy);
}

PF_Err PF_CALL Shove(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out) {
  const Settings& s = *static_cast<const Settings*>(refcon);
  const FrameBuffer& map = *s.map;
  const int32_t mw = map.Width(), mh = map.Height();
  int64_t mx = 0, my = 0;
  switch (s.fitting) {
    case kStretch:
      mx = int64_t(int32_t(int64_t(x) * 65536 / s.W)) * mw;
      my = int64_t(int32_t(int64_t(y) * 65536 / s.H)) * mh;
      break;
    case kTile:
      mx = int64_t(x % mw) * 65536;
      my = int64_t(y % mh) * 65536;
      break;
    case kCenter:
      mx = int64_t(mw) * 32768 - int64_t(s.W) * 32768 + int64_t(x) * 65536;
      my = int64_t(mh) * 32768 - int64_t(s.H) * 32768 + int64_t(y) * 65536;
      if (mx < 0 || my < 0 || mx > int64_t(mw) * 65536 || my > int64_t(mh) * 65536) {
        *out = s.alphaMode == kIgnoreAlpha ? *in : PF_Pixel{0, 0, 0, 0};
        return PF_Err_NONE;
      }
      break;
    default:
      mx = int64_t(x) * 65536;
      my = int64_t(y) * 65536;
      break;
  }
  const double dsx = double(s.in->downsample_x.num) / double(s.in->downsample_x.den);
  const double dsy = double(s.in->downsample_y.num) / double(s.in->downsample_y.den);
  double dx, dy, A;
  uint32_t w;
  if (!s.slope) {
    PF_Pixel m{};
    auto sample = s.areaSample ? s.in->utils->area_sample : s.in->utils->subpixel_sample;
    if (const PF_Err err = sample(s.in->effect_ref, PF_Fixed(mx), PF_Fixed(my), &s.mapSamp, &m))
      return err;
    dx = double(int32_t(Mul(m.red, m.alpha)) - 128);
    dy = double(int32_t(Mul(m.green, m.alpha)) - 128);
    w = s.alphaMode == kUseAlpha ? m.alpha : s.alphaMode == kUseBlue ? Mul(m.blue, m.alpha) : 255;
    A = 1.0;
  } else {
    const int32_t ix = int32_t(mx >> 16), iy = int32_t(my >> 16);
    if (s.in->quality == PF_Quality_HI)
      Slope(map, kKernel7, ix, iy, dx, dy);
    else
      Slope(map, kKernel5, ix, iy, dx, dy);
    const bool inside = ix >= 0 && iy >= 0 && ix < mw && iy < mh;
    const PF_Pixel m = inside ? map.Row(iy)[ix] : PF_Pixel{0, 0, 0, 0};
    w = s.alphaMode == kUseAlpha ? m.alpha : s.alphaMode == kUseBlue ? Mul(m.blue, m.alpha) : 255;
    A = 350.0;
  }
  if (w == 0) {
    *out = PF_Pixel{0, 0, 0, 0};
    return PF_Err_NONE;
  }
  double C = s.scale * dx / A * dsx, E = s.scale * dy / A * dsy;
  if (s.slope) C *= dsx, E *= dsy;
  const double ox = s.ox / 65536.0, oy = s.oy / 65536.0;
  const double px = 65536.0 * (C * s.cosine - E * s.sine - s.scale * ox);
  const double py = 65536.0 * (E * s.cosine + C * s.sine - s.scale * oy);
  auto position = [](int32_t v, double push, int32_t size) {
    const double p = double(v) * 65536.0 + std::trunc(push);
    const double hi = double(size - 1) * 65536.0;
    return PF_Fixed(!(p > 0.0) ? 0.0 : p > hi ? hi : p);
  };
  const PF_Fixed sx = position(x, px, s.input->width), sy = position(y, py, s.input->height);
  if (const PF_Err err = s.in->utils->subpixel_sample(s.in->effect_ref, sx, sy, &s.inputSamp, out))
    return err;
  out->alpha = uint8_t(Mul(out->alpha, w));
  return PF_Err_NONE;
}

class Pixelshove : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Layer(kMap, "Map Layer", 0),
        Checkbox(kUseSlope, "Map Interpretation", "Use Slope").On(),
        Popup(kBehavior, "Map Behavior", 3, "Stretch|Tile|Center").Default(kStretch),
        FixedSlider(kScale, "Scale").Range(0, 2).Valid(-100, 100).Default(1).Precision(1),
        Angle(kRotation, "Rotation"),
        Point(kOffset, "Offset").At(50, 50),
        Popup(kAlphaMode, "Map Alpha Mode", 3, "Use Alpha|Use Blue Channel|Ignore Alpha")
            .Default(kUseAlpha),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    LayerCheckout layer(kMap);
    const PF_EffectWorld* mp = layer.World();
    if (!mp || mp->width <= 0 || mp->height <= 0 || mWidth <= 0 || mHeight <= 0)
      return LeaveInput();
    const PF_EffectWorld& m = *mp;
    FrameBuffer map;
    map.Bind(m);
    Settings s;
    s.fitting =
        m.width == mWidth && m.height == mHeight ? kOneToOne : mParams[kBehavior]->u.pd.value;
    s.scale = mParams[kScale]->u.fd.value / 65536.0;
    s.ox = mParams[kOffset]->u.td.x_value - mWidth * 32768;
    s.oy = mParams[kOffset]->u.td.y_value - mHeight * 32768;
    s.alphaMode = mParams[kAlphaMode]->u.pd.value;
    const double theta = mParams[kRotation]->u.ad.value / 65536.0 * 3.14159265358979323846 / 180.0;
    s.sine = in->utils->ansi.sin(theta);
    s.cosine = in->utils->ansi.cos(theta);
    s.slope = mParams[kUseSlope]->u.bd.value != 0;
    s.W = mWidth, s.H = mHeight;
    s.inputSamp.src = input;
    s.mapSamp.src = map.World();
    if (s.fitting == kStretch && mWidth < m.width) {
      // A map larger than the output is averaged over the part each output pixel covers; half
      // the width is held to 1, so a one-pixel output cannot divide by zero.
      const int64_t r = int64_t(m.width) * 65536 / std::max<int32_t>(mWidth / 2, 1);
      s.mapSamp.x_radius = s.mapSamp.y_radius = PF_Fixed(r);
      s.mapSamp.area = PF_Fixed((r * (r >> 12)) >> 4);
      s.areaSample = true;
    }
    s.map = &map;
    s.in = in;
    s.input = input;
    if (in->utils->iterate(in, 0, mHeight, input, nullptr, &s, Shove, mOutput) != PF_Err_NONE) {
      // A cancel leaves the input, as a render never begun would.
      mOutputBuffer.CopyFrom(input);
      return SkipBlend();
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Pixelshove>, cmd, in_data, out_data, params, output, extra);
}
