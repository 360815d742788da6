// "Fringe Fix Quick": where the screen's channel rises above a level between the other two
// ("Range") and within "Tolerance" of white, it is pulled towards that level by "Color
// Supression". Only the extent hint is computed; the rest of the output stays transparent.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Fringefix/FringeFix.h"

#include <algorithm>

namespace {

using namespace aelib;
using namespace fringefix;

enum { kScreen = 1, kRange, kTolerance, kSuppression, kBlend, kParamCount };

struct Settings {
  PF_InData* in_data;
  int32_t screen;
  PF_Fixed range, tolerance, suppression;
};

PF_Err PF_CALL FixPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Settings& s = *static_cast<const Settings*>(refcon);
  *out = *in;
  const Channels c = Split(out, s.screen);
  const int32_t K = *c.k, lo = std::min(c.p, c.q), hi = std::max(c.p, c.q);
  const int32_t L = lo + FixMul(hi - lo, s.range);
  if (K >= L && L + FixMul(255 - L, s.tolerance) >= K)
    *c.k = uint8_t(std::clamp(L + FixMul(K - L, 65536 - s.suppression), 0, 255));
  return PF_Err_NONE;
}

class FringefixQuick : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        ScreenColorRow(kScreen),
        Percent(kRange, "Range").Default(1.0).Precision(1),
        Percent(kTolerance, "Tolerance").Default(1.0).Precision(1),
        Percent(kSuppression, "Color Supression").Default(1.0).Precision(1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.Clear();
    Settings s{InData(), mParams[kScreen]->u.pd.value, mParams[kRange]->u.fd.value,
               mParams[kTolerance]->u.fd.value, mParams[kSuppression]->u.fd.value};
    IterateExtent(input, mOutputBuffer.World(), &s, FixPixel);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<FringefixQuick>, cmd, in_data, out_data, params, output,
              extra);
}
