// "Rim Soften Quick": as "Rim Soften", with the rim taken from the blurred alpha itself.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Rimsoften/RimSoften.h"

namespace {

using namespace aelib;

enum { kBlurAmount = 1, kAlphaOnly, kBlend, kParamCount };

// Because the blurred alpha also serves as the rim, one blur is enough, and the width of the soft
// rim follows Blur Amount; there is no separate edge parameter.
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
    // Soften looks only at the sign of the edge width here, so -1 simply selects the blurred
    // alpha. When it returns false it has written nothing, and the input must be passed on
    // instead.
    if (!rimsoften::Soften(mOutputBuffer, mInputBuffer.World(), mParams[kBlurAmount]->u.fd.value,
                           -1, mParams[kAlphaOnly]->u.bd.value != 0, mProgress))
      LeaveInput();
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<RimsoftenQuick>, cmd, in_data, out_data, params, output,
              extra);
}
