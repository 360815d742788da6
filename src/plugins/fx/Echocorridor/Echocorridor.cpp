// "Echo Corridor": copies of the layer from earlier (or, with a negative echo time, later)
// moments stacked over it, each smaller, more turned and more faded than the one before.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Echocorridor/Corridor.h"

#include <cmath>
#include <cstring>

namespace {

using namespace aelib;

enum { kRepetitions = 1, kEchoTime, kScale, kRotation, kOffset, kMode, kFade, kBlend, kParamCount };

// A checked-out layer, given back on every way out, one without pixels too: the host
// counts every checkout it answered.
struct Checkout {
  PF_ParamDef def;
  bool held = false;
  Checkout() { std::memset(&def, 0, sizeof def); }
  ~Checkout() {
    if (held) InData()->inter.checkin_param(InData()->effect_ref, &def);
  }
  Checkout(const Checkout&) = delete;
  Checkout& operator=(const Checkout&) = delete;
};

class Echocorridor : public AEPlugin {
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
    const int32_t repetitions = mParams[kRepetitions]->u.sd.value;
    if (repetitions <= 0) {
      mOutputBuffer.Fill(PF_Pixel{0, 0, 0, 0});
      return SkipBlend();
    }
    mOutputBuffer.CopyFrom(input);
    PF_InData* in = InData();
    mProgress.Init(repetitions - 1);

    const double t = double(in->current_time) / double(in->time_scale);
    const double echo = mParams[kEchoTime]->u.fd.value / 65536.0;
    const double scale = mParams[kScale]->u.fd.value / 65536.0;
    const double degrees = mParams[kRotation]->u.ad.value / 65536.0;
    const double fade = mParams[kFade]->u.fd.value / 65536.0;
    const double ox = mParams[kOffset]->u.td.x_value / 65536.0;
    const double oy = mParams[kOffset]->u.td.y_value / 65536.0;
    const double cx = input->width / 2.0, cy = input->height / 2.0;
    const int32_t item = mParams[kMode]->u.pd.value;
    double s = 1.0, opacity = 255.0;
    for (int32_t i = 1; i <= repetitions; ++i) {
      const double at = std::trunc((t - i * echo) * double(in->time_scale));
      if (!(at >= 0.0) || at >= double(in->total_time)) break;
      const int32_t N = int32_t(at);
      Checkout layer;
      {
        PF_ParamDef fetched;
        std::memset(&fetched, 0, sizeof fetched);
        ThrowIf(in->inter.checkout_param(in->effect_ref, 0, N, in->local_time_step, in->time_scale,
                                         &fetched));
        CopyParamDef(&layer.def, &fetched);
        layer.held = true;
      }
      if (!layer.def.u.ld.data) break;
      const PF_CompositeMode mode =
          fx::CorridorMode(item, in->current_time, uint8_t(int32_t(opacity)));
      ThrowIf(fx::DrawCorridorCopy(&layer.def.u.ld, mode,
                                   fx::CorridorMatrix(i, degrees, s, cx, cy, ox, oy), mOutput));
      mProgress.Advance(1);
      s *= scale;
      opacity *= 1.0 - fade;
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Echocorridor>, cmd, in_data, out_data, params, output, extra);
}
