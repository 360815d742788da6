// "Hem Fade Crisp": the matte's edge faded inward along a ramp that rises from its transparent
// pixels, shaped by an S-curve of the feather's slope.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Hemfade/FeatherShape.h"

namespace {

using namespace aelib;

enum { kWidth = 1, kSlope, kBlur, kPreview, kBlend, kParamCount };

class HemfadeCrisp : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kWidth, "Feather Width").Range(0, 100).Valid(0, 1000).Default(8).Precision(1),
        FixedSlider(kSlope, "Feather Slope").Range(1, 10).Default(2).Precision(1),
        FixedSlider(kBlur, "Alpha Blur").Range(0, 10).Valid(0, 100).Precision(1),
        Checkbox(kPreview, "Preview", "Alpha Only"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    if (mParams[kWidth]->u.fd.value == 0) return SkipBlend();  // unchanged, the blend ignored
    const PF_RationalScale ds = InData()->downsample_x;
    const PF_Fixed width = hemfade::Scaled(mParams[kWidth]->u.fd.value, ds);
    const PF_Fixed blur = hemfade::Scaled(mParams[kBlur]->u.fd.value, ds);
    const double slope = mParams[kSlope]->u.fd.value / 65536.0;
    uint8_t T[256];
    for (int i = 0; i < 128; ++i) {
      const int32_t v = hemfade::CurveHeight(i * 2 / 255.0, slope);
      T[i] = uint8_t(v);
      T[255 - i] = uint8_t(255 - v);
    }
    mProgress.Init(mWidth + 6 * mHeight);
    const bool white = mParams[kPreview]->u.bd.value != 0;
    {
      ChannelBuffer A(mWidth, mHeight);
      A.CopyFromAlpha(input);
      A.EdgeRamp(width);
      for (int32_t y = 0; y < mHeight; ++y) {
        const PF_Pixel* in = PixelIn(input, 0, y);
        for (int32_t x = 0; x < mWidth; ++x) {
          uint8_t& c = A.At(x, y);
          if (c != 0) c = uint8_t((in[x].alpha * (T[c] + 1)) >> 8);
        }
      }
      if (blur > 0) A.Blur(blur);
      for (int32_t y = 0; y < mHeight; ++y) {
        const PF_Pixel* in = PixelIn(input, 0, y);
        PF_Pixel* out = mOutputBuffer.Row(y);
        for (int32_t x = 0; x < mWidth; ++x) {
          if (in[x].alpha == 0) continue;
          out[x] = white ? PF_Pixel{A.At(x, y), 255, 255, 255} : in[x];
          out[x].alpha = A.At(x, y);
        }
        mProgress.Advance(1);
      }
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<HemfadeCrisp>, cmd, in_data, out_data, params, output, extra);
}
