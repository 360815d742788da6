// "Reflect Corridor": copies of the layer's current frame stacked over it, each smaller, more
// turned and more faded than the one before, the first already one step down the corridor.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Echocorridor/Corridor.h"

namespace {

using namespace aelib;

enum { kRepetitions = 1, kScale, kRotation, kOffset, kMode, kFade, kBlend, kParamCount };

class Reflectcorridor : public fx::CorridorEffect {
 public:
  using CorridorEffect::CorridorEffect;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add(Slider(kRepetitions, "Repetitions").Range(0, 50).Valid(0, 100).Default(10));
    fx::AddCorridorParams(b, kScale, 0);
    b.Finish();
  }

  void Render() override {
    const int32_t repetitions = StartCopies();
    const Copies c = ReadCopies(kScale);
    double s = c.scale, opacity = 255.0 * (1.0 - c.fade);
    for (int32_t i = 1; i < repetitions; ++i) {
      DrawCopy(mInputBuffer.World(), c, i, s, opacity, mWidth / 2.0, mHeight / 2.0);
      s *= c.scale;
      opacity *= 1.0 - c.fade;
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Reflectcorridor>, cmd, in_data, out_data, params, output,
              extra);
}
