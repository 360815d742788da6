// "Lens Soften": the whole layer blurred by one lens-aperture kernel (an iris of blades or round,
// with aspect, angle, softness and a brighter rim), colours averaged through the lens gamma so
// bright spots bloom; the alpha blurred too or kept. Two views show the iris itself.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Lenssoften/IrisShape.h"
#include "plugins/fx/Lenssoften/LensBlur.h"

#include <algorithm>
#include <vector>

namespace {

using namespace aelib;

enum {
  kShow = 1,
  kBlurAmount,
  kBlurAlpha,
  kAspect,
  kBlades,
  kAngle,
  kSoftness,
  kEdge,
  kGamma,
  kBlend,
  kParamCount
};
enum { kShowBlur = 1, kShowIris1x, kShowIris10x };
constexpr int32_t kRoundItem = 11;

int32_t CeilPixels(PF_Fixed v) { return int32_t((int64_t(v) + 0xFFFF) >> 16); }

struct IrisSettings {
  PF_Fixed radius, aspect, angle, softness, edge;
  int32_t blades;  // 0: round
};

// Every kernel pixel from 4 x 4 subsamples: 16 for each inside the outline, less the rim's share
// for each also inside the inner outline; then softened and stretched to a peak of 255. A large
// iris takes long: the host's abort is asked at every row.
void BuildKernel(ChannelBuffer& kernel, const IrisSettings& s, const PF_InData* in) {
  const PF_Fixed r = s.radius + 0x8000;
  const PF_Fixed rx = s.aspect > 0 ? MulDiv(r, 0x10000 + s.aspect, 0x10000) : r;
  const PF_Fixed ry = s.aspect < 0 ? MulDiv(r, 0x10000 - s.aspect, 0x10000) : r;
  const int32_t soft = CeilPixels(s.softness);
  const int32_t w = 2 * (soft + CeilPixels(rx)) + 1, h = 2 * (soft + CeilPixels(ry)) + 1;
  kernel.Allocate(w, h);
  const fx::IrisShape shape(s.blades, s.angle / 65536.0, w / 2.0, h / 2.0, rx / 65536.0,
                            ry / 65536.0, s.edge > 0);
  const int32_t rim = int32_t(int64_t(s.edge) * 16 / 65536);
  for (int32_t y = 0; y < h; ++y) {
    ThrowIf(in->inter.abort(in->effect_ref));
    for (int32_t x = 0; x < w; ++x) {
      int32_t sum = 0;
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) {
          const double px = x + i / 4.0, py = y + j / 4.0;
          if (!shape.Inside(px, py, true)) continue;
          sum += 16;
          if (shape.InsideInner(px, py)) sum -= rim;
        }
      kernel.At(x, y) = uint8_t(std::clamp(sum, 0, 255));
    }
  }
  if (s.softness > 0) kernel.Blur(s.softness);
  const uint8_t* begin = kernel.Data();
  const uint8_t peak = *std::max_element(begin, begin + size_t(w) * size_t(h));
  if (peak > 0 && peak <= 254)
    for (size_t k = 0, e = size_t(w) * size_t(h); k < e; ++k)
      kernel.Data()[k] = uint8_t(kernel.Data()[k] * 255 / peak);
}

class Lenssoften : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }
  // Below a pixel the one-pixel blur fades into the original.
  void BlendOriginal(PF_Fixed ratio) override {
    if (mBlurRadius < 0x10000) ratio += MulDiv(0x10000 - ratio, 0x10000 - mBlurRadius, 0x10000);
    AEPlugin::BlendOriginal(ratio);
  }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add({
        Popup(kShow, "Show", 3, "Blur|Iris 1x|Iris 10x").Default(kShowBlur),
        FixedSlider(kBlurAmount, "Blur Amount").Range(0, 100).Valid(0, 1000).Precision(2),
        Checkbox(kBlurAlpha, "Alpha Channel", "Blur Alpha").On(),
    });
    static_assert(kGamma == kAspect + 5, "the iris rows follow each other");
    fx::AddIrisRows(b, kAspect);
    b.Add(BlendWithOriginal(kBlend));
    b.Finish();
  }

  void Render() override {
    const PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed amount = mParams[kBlurAmount]->u.fd.value;
    const fx::LensGammaTables tables(fx::LensGamma(amount, mParams[kGamma]->u.fd.value));
    PF_Fixed a = PF_Fixed(int64_t(amount) * in->downsample_x.num / int64_t(in->downsample_x.den));
    mProgress.Init(mWidth * mHeight);
    mOutputBuffer.Clear();

    const int32_t show = mParams[kShow]->u.pd.value;
    PF_Fixed softness = mParams[kSoftness]->u.fd.value;
    if (show == kShowIris10x) a *= 10, softness *= 10;
    const int32_t item = mParams[kBlades]->u.pd.value;
    const IrisSettings iris{std::max<PF_Fixed>(a, 0x10000), mParams[kAspect]->u.fd.value,
                            mParams[kAngle]->u.ad.value,    softness,
                            mParams[kEdge]->u.fd.value,     item == kRoundItem ? 0 : item + 2};
    ChannelBuffer kernel;
    BuildKernel(kernel, iris, InData());

    if (show == kShowBlur) {
      Convolve(kernel, tables, input);
      mBlurRadius = a;
    } else {
      mOutputBuffer.CompositeChannel(kernel, PF_Pixel{255, 255, 255, 255},
                                     (mWidth - kernel.Width()) / 2, (mHeight - kernel.Height()) / 2,
                                     1);
    }
  }

 private:
  void Convolve(const ChannelBuffer& kernel, const fx::LensGammaTables& t,
                const PF_EffectWorld* input) {
    const bool blurAlpha = mParams[kBlurAlpha]->u.bd.value != 0;
    const int32_t cx = (kernel.Width() - 1) / 2, cy = (kernel.Height() - 1) / 2;
    const PF_Rect& e = input->extent_hint;
    const PF_Rect& hint = InData()->extent_hint;
    int32_t left = std::max(e.left, hint.left), top = std::max(e.top, hint.top);
    int32_t right = std::min(e.right, hint.right), bottom = std::min(e.bottom, hint.bottom);
    if (blurAlpha) left -= cx, right += cx, top -= cy, bottom += cy;
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, mWidth), bottom = std::min(bottom, mHeight);
    if (!blurAlpha) right = std::min(right, input->width), bottom = std::min(bottom, input->height);
    if (right <= left || bottom <= top) return;
    const PF_Rect area{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    fx::LensBlur(fx::LensBlurJob{kernel, t, input, mOutputBuffer, area, blurAlpha}, mProgress);
  }

  PF_Fixed mBlurRadius = 0x10000;  // of the blur shown; below a pixel it fades
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Lenssoften>, cmd, in_data, out_data, params, output, extra);
}
