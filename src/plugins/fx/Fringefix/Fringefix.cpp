// "Fringe Fix": spill from a red, green or blue screen pulled down. Where the screen's channel
// rises above "Lower Limit" of the larger other channel (and within "Upper Limit" of white), it
// drops four times the excess by "Color Supression", but not below "Target" of that level.
#include "plugins/fx/Fringefix/FringeFix.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>

namespace {

using namespace aelib;
using namespace fringefix;

enum { kScreen = 1, kLower, kUpper, kTarget, kSuppression, kBlend, kParamCount };

struct Settings {
  PF_InData* in_data;
  int32_t screen;
  PF_Fixed lower, upper, target, suppression;
};

PF_Err PF_CALL FixPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Settings& s = *static_cast<const Settings*>(refcon);
  *out = *in;
  const Channels c = Split(out, s.screen);
  const int32_t K = *c.k, M = std::max(c.p, c.q);
  const int32_t low = FixMul(M, s.lower), e = K - low;
  if (e >= 0 && M + FixMul(255 - M, s.upper) >= K) {
    const int32_t lowered = K - FixMul(e, 4 * s.suppression);
    const int32_t floor = FixMul(low, s.target);
    *c.k = uint8_t(std::clamp(std::max(lowered, floor), 0, 255));
  }
  return PF_Err_NONE;
}

class Fringefix : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        ScreenColorRow(kScreen),
        Percent(kLower, "Lower Limit").Default(1.0).Precision(1),
        Percent(kUpper, "Upper Limit").Default(1.0).Precision(1),
        Percent(kTarget, "Target").Precision(1),
        Percent(kSuppression, "Color Supression").Default(1.0).Precision(1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    Settings s{InData(),
               mParams[kScreen]->u.pd.value,
               mParams[kLower]->u.fd.value,
               mParams[kUpper]->u.fd.value,
               mParams[kTarget]->u.fd.value,
               mParams[kSuppression]->u.fd.value};
    IterateExtent(input, mOutputBuffer.World(), &s, FixPixel);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Fringefix>, cmd, in_data, out_data, params, output, extra);
}
