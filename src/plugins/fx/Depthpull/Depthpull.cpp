// "Depth Pull": a fast depth of field. An attribute of a control layer is read as depth; its
// distance from a focal level, times a gain, sets each pixel's blur radius up to a maximum, and
// the pixel is the tent average of the input over that radius, read from a summed-area table so
// the cost does not grow with the radius.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/SummedAreaTable.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace aelib;

enum {
  kMaxBlur = 1,
  kFocalPoint,
  kDepthOfField,
  kControlLayer,
  kStretch,
  kAttribute,
  kInvert,
  kBlend,
  kParamCount
};

// The integer table's sums stay exact up to this radius; beyond it the float table is used.
constexpr int32_t kIntegerTableLimit = 50;

class Depthpull : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kMaxBlur, "Max Blur").Range(0, 50).Valid(0, 200).Default(10).Precision(1),
        Percent(kFocalPoint, "Focal Point").Precision(1),
        FixedSlider(kDepthOfField, "Depth of Field")
            .Range(0, 2)
            .Valid(0, 10)
            .Default(1)
            .Precision(2),
        Layer(kControlLayer, "Control Layer", 0),
        Checkbox(kStretch, "Stretch Layer", "Stretch On").On(),
        Popup(kAttribute, "Control Attribute", 8,
              "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness")
            .Default(kChannelLuminance),
        Checkbox(kInvert, "Control Polarity", "Invert Control"),
        BlendWithOriginal(kBlend, "Blend with Original"),
    });
  }

  void Render() override {
    const PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed maxBlur = mParams[kMaxBlur]->u.fd.value;
    if (maxBlur == 0) return LeaveInput();
    const int64_t m = int64_t(maxBlur) * in->downsample_x.num / int64_t(in->downsample_x.den);
    mProgress.Init(mWidth + mHeight);

    LayerCheckout control(kControlLayer);
    ChannelBuffer depth(mWidth, mHeight);
    depth.Fill(255);
    if (PF_EffectWorld* layer = control.World()) {
      const int32_t focal = int32_t(int64_t(mParams[kFocalPoint]->u.fd.value) * 255 / 65536);
      ChannelBuffer values;
      ExtractControl(values, layer, mParams[kAttribute]->u.pd.value,
                     mParams[kStretch]->u.bd.value != 0, mWidth, mHeight);
      if (mParams[kInvert]->u.bd.value) values.Invert();
      values.DistanceFromLevel(focal, 0x10000);
      // An unstretched layer of another size covers the output from its top-left; the rest keeps
      // the full blur of "no depth".
      const int32_t w = std::min(mWidth, values.Width()), h = std::min(mHeight, values.Height());
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(&depth.At(0, y), &values.At(0, y), size_t(std::max(w, 0)));
    }

    const int32_t whole = int32_t(m >> 16);
    const PF_Fixed gain = mParams[kDepthOfField]->u.fd.value;
    auto radiusAt = [&](int32_t x, int32_t y) {
      const int64_t l = std::min<int64_t>(int64_t(gain) * depth.At(x, y) / 65536, 255);
      return PF_Fixed(m * l / 255);
    };
    const int32_t w = std::min(mWidth, input->width), h = std::min(mHeight, input->height);
    auto gather = [&](const auto& table) {
      for (int32_t y = 0; y < h; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        for (int32_t x = 0; x < w; ++x) out[x] = table.TentAtFraction(x, y, radiusAt(x, y));
        mProgress.Advance(1);
      }
    };
    if (whole <= kIntegerTableLimit) {
      const int32_t margin = whole < 6 ? 10 : whole <= 51 ? whole + 4 : 55;
      SummedAreaTable table(input, margin);
      gather(table);
    } else {
      FloatSummedAreaTable table(input, whole + 5);
      gather(table);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Depthpull>, cmd, in_data, out_data, params, output, extra);
}
