// "Rim Soften": the layer blurred, then mixed back towards the sharp input wherever a blur of the
// matte by twice "Edge Width" says the pixel lies well inside it, so only the rim goes soft.
#include "plugins/fx/Rimsoften/RimSoften.h"
#include "plugins/AELib/AEPlugin.h"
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
    if (!rimsoften::Soften(mOutputBuffer, mInputBuffer.World(), mParams[kBlurAmount]->u.fd.value,
                           mParams[kEdgeWidth]->u.fd.value, mParams[kAlphaOnly]->u.bd.value != 0,
                           mProgress))
      LeaveInput();
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Rimsoften>, cmd, in_data, out_data, params, output, extra);
}
