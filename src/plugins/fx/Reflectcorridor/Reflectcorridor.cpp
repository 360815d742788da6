// "Reflect Corridor": copies of the layer's current frame stacked over it, each smaller, more
// turned and more faded than the one before, the first already one step down the corridor.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Echocorridor/Corridor.h"

namespace {

using namespace aelib;

enum { kRepetitions = 1, kScale, kRotation, kOffset, kMode, kFade, kBlend, kParamCount };

class Reflectcorridor : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.AddSlider(kRepetitions, "Repetitions", 0, 0, 50, 100, 10);
    b.Commit();
    fx::AddCorridorParams(b, kScale, 0);
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const int32_t repetitions = mParams[kRepetitions]->u.sd.value;
    if (repetitions <= 0) {
      mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
      return;
    }
    mOutputBuffer.CopyFrom(input);
    const PF_Fixed blend = mParams[kBlend]->u.fd.value;
    if (blend == 0x10000) return;
    PF_InData* in = InData();
    mProgress.Init(repetitions - 1);

    const double scale = mParams[kScale]->u.fd.value / 65536.0;
    const double degrees = mParams[kRotation]->u.ad.value / 65536.0;
    const double fade = mParams[kFade]->u.fd.value / 65536.0;
    const double ox = mParams[kOffset]->u.td.x_value / 65536.0;
    const double oy = mParams[kOffset]->u.td.y_value / 65536.0;
    const double cx = mWidth / 2.0, cy = mHeight / 2.0;
    const int32_t item = mParams[kMode]->u.pd.value;
    double s = scale, opacity = 255.0 * (1.0 - fade);
    for (int32_t i = 1; i < repetitions; ++i) {
      const PF_CompositeMode mode =
          fx::CorridorMode(item, in->current_time, uint8_t(int32_t(opacity)));
      ThrowIf(fx::DrawCorridorCopy(input, mode, fx::CorridorMatrix(i, degrees, s, cx, cy, ox, oy),
                                   mOutput));
      mProgress.Advance(1);
      s *= scale;
      opacity *= 1.0 - fade;
    }
    mOutputBuffer.BlendWith(input, blend);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Reflectcorridor>, cmd, in_data, out_data, params, output,
              extra);
}
