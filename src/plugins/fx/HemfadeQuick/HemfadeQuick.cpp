// "Hem Fade Quick": the matte's edge faded inward by blurring a hard mask of it and keeping only
// its inner half, so alpha only ever falls.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Hemfade/FeatherShape.h"

namespace {

using namespace aelib;

enum { kSize = 1, kPreview, kBlend, kParamCount };

class HemfadeQuick : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kSize, "Feather Size").Range(0, 20).Valid(0, 1000).Precision(1),
        Checkbox(kPreview, "Preview", "Alpha Only"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed size = mParams[kSize]->u.fd.value;
    mOutputBuffer.CopyFrom(input);
    if (size == 0) return SkipBlend();
    const PF_Fixed radius = hemfade::Scaled(size, InData()->downsample_x);
    mProgress.Init(mHeight + mWidth);
    {
      ChannelBuffer A(mWidth, mHeight);
      A.ThresholdFromAlpha(mOutputBuffer.World(), 5);
      A.Blur(radius);
      for (int32_t y = 0; y < mHeight; ++y) {
        PF_Pixel* row = mOutputBuffer.Row(y);
        for (int32_t x = 0; x < mWidth; ++x) {
          const int32_t a = A.At(x, y), f = a >= 128 ? 2 * a - 254 : 0;
          row[x].alpha = uint8_t(row[x].alpha * f / 256);
        }
      }
    }
    hemfade::Finish(mOutputBuffer, mParams[kPreview]->u.bd.value != 0);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<HemfadeQuick>, cmd, in_data, out_data, params, output, extra);
}
