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
  int32_t BlendParam() const override { return kBlend; }
  // No repetitions leave nothing, whatever the blend.
  void KeepOriginal() override {
    if (mParams[kRepetitions]->u.sd.value <= 0) return mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
    AEPlugin::KeepOriginal();
  }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add(Slider(kRepetitions, "Repetitions").Range(0, 50).Valid(0, 100).Default(10));
    fx::AddCorridorParams(b, kScale, 0);
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const int32_t repetitions = mParams[kRepetitions]->u.sd.value;
    if (repetitions <= 0) {
      mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
      return SkipBlend();
    }
    mOutputBuffer.CopyFrom(input);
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
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Reflectcorridor>, cmd, in_data, out_data, params, output,
              extra);
}
