// "Wide Soften": the whole layer blurred by a box (faster) or a tent (better), large radii
// allowed, the alpha optionally kept sharp.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"

namespace {

using namespace aelib;

enum { kBlurType = 1, kBlurAmount, kBlurAlpha, kBlend, kParamCount };
enum { kFaster = 1, kBetter = 2 };

class Widesoften : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kBlurType, "Blur Type", 2, "Faster|Better").Default(kBetter),
        FixedSlider(kBlurAmount, "Blur Amount").Range(0, 100).Valid(0, 1000).Precision(1),
        Checkbox(kBlurAlpha, "Alpha Channel", "Blur Alpha").On(),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    const PF_InData* in = InData();
    // The radius follows the preview's resolution, so a reduced preview matches full size.
    const int64_t r = int64_t(mParams[kBlurAmount]->u.fd.value) * uint32_t(in->downsample_x.num) /
                      in->downsample_x.den;
    PF_EffectWorld* input = mInputBuffer.World();
    if (r <= 0) {
      mOutputBuffer.CopyFrom(input);
    } else {
      mProgress.Init(mWidth + mHeight);
      if (mParams[kBlurType]->u.pd.value == kFaster)
        mOutputBuffer.BoxBlur(PF_Fixed(r), input);
      else
        mOutputBuffer.TentBlur(PF_Fixed(r), input);
      if (!mParams[kBlurAlpha]->u.bd.value) mOutputBuffer.CopyAlphaFrom(input);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Widesoften>, cmd, in_data, out_data, params, output, extra);
}
