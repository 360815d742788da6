// "Glow Hem": light from a background layer wrapped around the foreground's edges. The background
// is blurred and brightened, kept only outside the foreground and in a band of about the hem width
// inside its matte edge, and composited onto the foreground, whose alpha stays its own.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <cstdlib>

namespace {

using namespace aelib;

enum { kBackground = 1, kBackgroundBlur, kMode, kWidth, kBrightness, kBlend, kParamCount };

// Popup item k is the interface's transfer mode k + 3 (Add 4 .. Luminosity 16).
constexpr int32_t kModeOffset = 3;

class Glowhem : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Layer(kBackground, "Background Layer", 0),
        FixedSlider(kBackgroundBlur, "Background Blur")
            .Range(0, 100)
            .Valid(0, 1000)
            .Default(10)
            .Precision(2),
        Popup(kMode, "Composite Mode", 13,
              "Add|Multiply|Screen|Overlay|Soft Light|Hard Light|Darken|Lighten|Difference|Hue|"
              "Saturation|Color|Luminosity"),
        FixedSlider(kWidth, "Width").Range(0, 100).Valid(0, 1000).Default(10).Precision(1),
        FixedSlider(kBrightness, "Brightness").Range(-1, 1).Precision(2),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    LayerCheckout background(kBackground);
    mOutputBuffer.CopyFrom(input);
    const PF_Fixed brightness = mParams[kBrightness]->u.fd.value;
    const PF_Fixed width = mParams[kWidth]->u.fd.value;
    PF_EffectWorld* back = background.World();
    if (!back || brightness == -0x10000 || width == 0) return SkipBlend();

    const PF_InData* in = InData();
    const double k = double(in->downsample_x.num) / double(in->downsample_x.den);
    const PF_Fixed w = PF_Fixed(k * width);
    const PF_Fixed b = PF_Fixed(k * mParams[kBackgroundBlur]->u.fd.value);
    mProgress.Init(3 * mHeight + 2 * mWidth);

    FrameBuffer wrap;
    wrap.Allocate(mWidth, mHeight);
    if (b <= 0) {
      wrap.CopyFrom(back, true);
    } else if (back->width == mWidth && back->height == mHeight) {
      wrap.TentBlur(b, back);
    } else {
      FrameBuffer sized;
      sized.Allocate(mWidth, mHeight);
      sized.CopyFrom(back, true);
      wrap.TentBlur(b, sized.World());
    }
    if (std::abs(brightness) > 128) wrap.AddToRGB(brightness);

    ChannelBuffer hem(input);
    hem.Invert();
    hem.Blur(w);
    wrap.MultiplyAlpha(hem);

    mOutputBuffer.Composite(wrap.World(), PF_XferMode(mParams[kMode]->u.pd.value + kModeOffset),
                            255);
    mOutputBuffer.CopyAlphaFrom(input);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Glowhem>, cmd, in_data, out_data, params, output, extra);
}
