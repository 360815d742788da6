// "Echo Corridor": copies of the layer from earlier (or, with a negative echo time, later)
// moments stacked over it, each smaller, more turned and more faded than the one before.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Echocorridor/Corridor.h"

#include <cmath>

namespace {

using namespace aelib;

// From kScale on, the ids must keep the order in which AddCorridorParams lays its six rows: kScale
// is 3, so the blend lands on 3 + 5 = 8, which is kBlend.
enum { kRepetitions = 1, kEchoTime, kScale, kRotation, kOffset, kMode, kFade, kBlend, kParamCount };

class Echocorridor : public fx::CorridorEffect {
 public:
  using CorridorEffect::CorridorEffect;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add({
        Slider(kRepetitions, "Repetitions").Range(0, 50).Valid(0, 500).Default(10),
        FixedSlider(kEchoTime, "Echo Time (seconds)")
            .Range(-5, 5)
            .Valid(-30000, 30000)
            .Default(0.1)
            .Precision(3),
    });
    fx::AddCorridorParams(b, kScale, 1);
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const int32_t repetitions = StartCopies();
    const Copies c = ReadCopies(kScale);
    PF_InData* in = InData();
    const double t = double(in->current_time) / double(in->time_scale);
    const double echo = mParams[kEchoTime]->u.fd.value / 65536.0;
    const double cx = input->width / 2.0, cy = input->height / 2.0;
    double s = 1.0, opacity = 255.0;
    for (int32_t i = 1; i <= repetitions; ++i) {
      // Back to host time units: at time 90 with a time scale of 30, t is 3, and an echo of 0.5
      // gives 75, then 60, while an echo of -0.5 gives 105 first.
      const double at = std::trunc((t - i * echo) * double(in->time_scale));
      // Copies march one way in time, so the first one out of range ends the loop. The negated
      // test also stops on NaN.
      if (!(at >= 0.0) || at >= double(in->total_time)) break;
      LayerCheckout layer(0, int32_t(at), in->local_time_step);
      if (!layer.World()) break;
      DrawCopy(layer.World(), c, i, s, opacity, cx, cy);
      // Updated after drawing, so copy 1 keeps full size and opacity but is already turned once;
      // at scale 0.75 copy 3 is drawn at 0.5625.
      s *= c.scale;
      opacity *= 1.0 - c.fade;
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Echocorridor>, cmd, in_data, out_data, params, output, extra);
}
