// "Rim Soften": the layer blurred, then mixed back towards the sharp input wherever a blur of the
// matte by twice "Edge Width" says the pixel lies well inside it, so only the rim goes soft.
#include "plugins/fx/Rimsoften/RimSoften.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"

namespace {

using namespace aelib;

enum { kBlurAmount = 1, kEdgeWidth, kAlphaOnly, kBlend, kParamCount };

class Rimsoften : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kBlurAmount, "Blur Amount").Range(0, 20).Valid(0, 1000).Default(4).Precision(1),
        FixedSlider(kEdgeWidth, "Edge Width").Range(0, 20).Valid(0, 1000).Default(4).Precision(1),
        Checkbox(kAlphaOnly, "Preview", "Alpha Only"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed amount = mParams[kBlurAmount]->u.fd.value;
    const bool alphaOnly = mParams[kAlphaOnly]->u.bd.value != 0;
    if (amount == 0 && !alphaOnly) return LeaveInput();
    const PF_RationalScale k = InData()->downsample_x;
    const PF_Fixed b = PF_Fixed(int64_t(amount) * uint32_t(k.num) / k.den);
    const PF_Fixed e = PF_Fixed(int64_t(mParams[kEdgeWidth]->u.fd.value) * uint32_t(k.num) / k.den);
    mProgress.Init(3 * mHeight + 2 * mWidth);
    ChannelBuffer rim(input);
    rim.Blur(PF_Fixed(2 * int64_t(e)));
    mOutputBuffer.TentBlur(b, input);
    rimsoften::MixRim(mOutputBuffer, input, &rim, mProgress);
    if (alphaOnly) mOutputBuffer.FillRGB(PF_Pixel{255, 255, 255, 255});
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Rimsoften>, cmd, in_data, out_data, params, output, extra);
}
