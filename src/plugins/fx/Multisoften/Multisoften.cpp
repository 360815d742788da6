// "Multi Soften": the layer blurred by a fixed amount, then mixed pixel by pixel between the sharp
// input and the blur by an attribute of a control layer, so the control decides where it is soft.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>

namespace {

using namespace aelib;

// Each value serves both as the row's id in ParamsSetup and as its index into mParams, so the rows
// there have to stay in this order.
enum {
  kBlurType = 1,
  kBlurAmount,
  kBlurAlpha,
  kControlLayer,
  kStretch,
  kAttribute,
  kGain,
  kInvert,
  kBlend,
  kParamCount
};
// Popup values count from 1 in the order of the item string.
enum { kFaster = 1, kBetter = 2 };

// The control is centred on the output; output pixels it does not reach keep the blur. The gain
// is taken in 1/256 steps, and the weights come out of the exact division by 255 of pixel work.
void MixByControl(const ChannelBuffer& control, const PF_EffectWorld* input, FrameBuffer& output,
                  PF_Fixed gain, bool invert) {
  const int32_t w = std::min(output.Width(), input->width);
  const int32_t h = std::min(output.Height(), input->height);
  // Half the difference in size, so a small control gives a negative offset: 100 wide on an output
  // 200 wide gives -50, and columns 0 to 49 and 150 to 199 are skipped below.
  const int32_t ox = (control.Width() - output.Width()) / 2;
  const int32_t oy = (control.Height() - output.Height()) / 2;
  // Gain 1 becomes 256 and gain 0.01 becomes 2, the fraction being dropped.
  const int32_t g8 = int32_t(int64_t(gain) * 256 / 65536);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t cy = y + oy;
    if (cy < 0 || cy >= control.Height()) continue;
    const PF_Pixel* in = PixelIn(input, 0, y);
    PF_Pixel* out = output.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t cx = x + ox;
      if (cx < 0 || cx >= control.Width()) continue;
      // u is the weight of the blur and v that of the sharp input. Gain 1 and a control of 128
      // give t = 32896 and u = 129. Higher gains can carry u past 255, and the cap keeps v from
      // going negative.
      const int32_t t = g8 * control.At(cx, cy) + 128;
      int32_t u = (t + (t >> 8)) >> 8;
      if (u > 254) u = 255;
      int32_t v = 255 - u;
      if (invert) std::swap(u, v);
      // The weights add up to 255, so equal values come back unchanged: 200 and 200 give m = 51128
      // and then 200 again.
      auto mix = [u, v](uint8_t sharp, uint8_t soft) {
        const int32_t m = v * sharp + u * soft + 128;
        return uint8_t((m + m / 256) >> 8);
      };
      out[x] = PF_Pixel{mix(in[x].alpha, out[x].alpha), mix(in[x].red, out[x].red),
                        mix(in[x].green, out[x].green), mix(in[x].blue, out[x].blue)};
    }
  }
}

class Multisoften : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kBlurType, "Blur Type", 2, "Faster|Better").Default(kBetter),
        FixedSlider(kBlurAmount, "Blur Amount").Range(0, 10).Valid(0, 100).Precision(1),
        Checkbox(kBlurAlpha, "Alpha Channel", "Blur Alpha").On(),
        Layer(kControlLayer, "Control Layer", 0),
        Checkbox(kStretch, "Stretch Layer", "Stretch On").On(),
        Popup(kAttribute, "Control Attribute", 8,
              "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness")
            .Default(kChannelLuminance),
        FixedSlider(kGain, "Control Gain").Range(0, 2).Valid(0, 10).Default(1).Precision(2),
        Checkbox(kInvert, "Control Polarity", "Invert Control"),
        BlendWithOriginal(kBlend, "Blend with Original"),
    });
  }

  void Render() override {
    const PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed amount = mParams[kBlurAmount]->u.fd.value;
    // With no blur the two sides of the mix would be equal, so the control is not even checked
    // out.
    if (amount == 0) return LeaveInput();
    // The amount is in full-resolution pixels: 10 becomes 5 at half resolution, so a reduced
    // preview looks like the final frame.
    const int64_t r = int64_t(amount) * uint32_t(in->downsample_x.num) / in->downsample_x.den;
    mProgress.Init(mWidth + mHeight);
    if (mParams[kBlurType]->u.pd.value == kFaster)
      mOutputBuffer.BoxBlur(PF_Fixed(r), input);
    else
      mOutputBuffer.TentBlur(PF_Fixed(r), input);
    // This must follow the blur, which writes alpha too. The later mix then blends two equal
    // alphas and leaves them as they are.
    if (!mParams[kBlurAlpha]->u.bd.value) mOutputBuffer.CopyAlphaFrom(input);

    LayerCheckout control(kControlLayer);
    // With no control layer chosen, the blur stands over the whole output.
    if (PF_EffectWorld* layer = control.World()) {
      // The popup value is passed on as it is, so the item order in ParamsSetup must match the
      // attribute numbering ExtractControl takes.
      ChannelBuffer values;
      ExtractControl(values, layer, mParams[kAttribute]->u.pd.value,
                     mParams[kStretch]->u.bd.value != 0, mWidth, mHeight);
      MixByControl(values, input, mOutputBuffer, mParams[kGain]->u.fd.value,
                   mParams[kInvert]->u.bd.value != 0);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Multisoften>, cmd, in_data, out_data, params, output, extra);
}
