// "Rim Soften Quick": as "Rim Soften", with the rim taken from the blurred alpha itself.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Rimsoften/RimSoften.h"

namespace {

using namespace aelib;

enum { kBlurAmount = 1, kAlphaOnly, kBlend, kParamCount };

class RimsoftenQuick : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kBlurAmount, "Blur Amount").Range(0, 20).Valid(0, 200).Default(4).Precision(1),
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
    mProgress.Init(mWidth + mHeight);
    mOutputBuffer.TentBlur(b, input);
    rimsoften::MixRim(mOutputBuffer, input, nullptr, mProgress);
    if (alphaOnly) mOutputBuffer.FillRGB(PF_Pixel{255, 255, 255, 255});
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<RimsoftenQuick>, cmd, in_data, out_data, params, output,
              extra);
}
