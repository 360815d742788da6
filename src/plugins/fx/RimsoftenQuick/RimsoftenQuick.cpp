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

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.AddFixedSlider(kBlurAmount, "Blur Amount", 0, 0, 20, 200, 4, 1, 0);
    b.Commit();
    b.AddCheckbox(kAlphaOnly, "Preview", "Alpha Only", false);
    b.Commit();
    b.AddPercentSlider(kBlend, "Blend With Original", 0, 0);
    b.Commit(PF_ParamFlag_COLLAPSE_TWIRLY);
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed blend = mParams[kBlend]->u.fd.value, amount = mParams[kBlurAmount]->u.fd.value;
    const bool alphaOnly = mParams[kAlphaOnly]->u.bd.value != 0;
    if (blend == 0x10000 || (amount == 0 && !alphaOnly)) {
      mOutputBuffer.CopyFrom(input);
      return;
    }
    const PF_RationalScale k = InData()->downsample_x;
    const PF_Fixed b = PF_Fixed(int64_t(amount) * uint32_t(k.num) / k.den);
    mProgress.Init(mWidth + mHeight);
    mOutputBuffer.TentBlur(b, input);
    rimsoften::MixRim(mOutputBuffer, input, nullptr, mProgress);
    if (alphaOnly) mOutputBuffer.FillRGB(PF_Pixel{255, 255, 255, 255});
    mOutputBuffer.BlendWith(input, blend);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<RimsoftenQuick>, cmd, in_data, out_data, params, output,
              extra);
}
