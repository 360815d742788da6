// "Key Rebuild": the layer's own colours as the host checks them out, under a new alpha made from
// one channel of the effect's input, so a matte pulled by earlier effects goes back onto them.
#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace aelib;

enum { kChannel = 1, kInvert, kBlend, kParamCount };
// The checked-out layer, given back on every way out.
struct Checkout {
  PF_ParamDef def;
  Checkout() { std::memset(&def, 0, sizeof def); }
  ~Checkout() { CheckedOutParam::Release(&def); }
  Checkout(const Checkout&) = delete;
  Checkout& operator=(const Checkout&) = delete;
};

class Keyrebuild : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kChannel, "Control Channel", 6, "Alpha|Luminance|Brightness|Red|Green|Blue")
            .Default(kControlLuminance),
        Checkbox(kInvert, "Control", "Invert Control"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    PF_InData* in = InData();
    Checkout layer;
    {
      PF_ParamDef fetched;
      std::memset(&fetched, 0, sizeof fetched);
      ThrowIf(in->inter.checkout_param(in->effect_ref, 0, in->current_time, in->time_step,
                                       in->time_scale, &fetched));
      CopyParamDef(&layer.def, &fetched);
    }
    FrameBuffer own;
    own.Bind(layer.def.u.ld);

    const int32_t channel = mParams[kChannel]->u.pd.value;
    const bool invert = mParams[kInvert]->u.bd.value != 0;
    PF_Rect area = mOutput->extent_hint;
    // Only where the output, the input and the layer all have pixels.
    const int32_t w = own.Data() ? std::min({mWidth, input->width, own.Width()}) : 0;
    const int32_t h = own.Data() ? std::min({mHeight, input->height, own.Height()}) : 0;
    const int32_t left = std::max<int32_t>(area.left, 0), top = std::max<int32_t>(area.top, 0);
    const int32_t right = std::min<int32_t>(area.right, w),
                  bottom = std::min<int32_t>(area.bottom, h);
    mProgress.Init(mHeight);
    for (int32_t y = top; y < bottom; ++y) {
      const PF_Pixel* u = PixelIn(input, 0, y);
      const PF_Pixel* l = own.Row(y);
      PF_Pixel* out = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        int32_t v = ControlValue(u[x], channel);
        if (invert) v = 255 - v;
        out[x] = l[x];
        out[x].alpha = uint8_t(pixel::Mul255(uint32_t(v), l[x].alpha));
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Keyrebuild>, cmd, in_data, out_data, params, output, extra);
}
