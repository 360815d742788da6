// "Contour Seek Quick": a blurred copy of the alpha read as a band: where the blur is under half,
// white fading out with it; from half on, grey darkening to black inside the matte.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <cstdint>

namespace {

using namespace aelib;

enum { kWidth = 1, kBlend, kParamCount };

class ContourseekQuick : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kWidth, "Border Width").Range(0, 50).Valid(0, 100).Default(8).Precision(1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mProgress.Init(mWidth + 2 * mHeight);
    const PF_RationalScale ds = InData()->downsample_x;
    const uint32_t den = ds.den ? ds.den : 1;
    const PF_Fixed radius =
        PF_Fixed(uint64_t(uint32_t(mParams[kWidth]->u.fd.value)) * uint32_t(ds.num) / den);
    {
      ChannelBuffer A(mWidth, mHeight);
      A.CopyFromAlpha(input);
      A.Blur(radius);
      for (int32_t y = 0; y < mHeight; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        const uint8_t* band = A.Data() + intptr_t(y) * mWidth;
        for (int32_t x = 0; x < mWidth; ++x) {
          const int32_t e = band[x] > 252 ? 255 : band[x];
          if (e >= 128) {
            const uint8_t grey = uint8_t(2 * (255 - e));
            out[x] = PF_Pixel{255, grey, grey, grey};
          } else {
            out[x] = PF_Pixel{uint8_t(2 * e), 255, 255, 255};
          }
        }
        mProgress.Advance(1);
      }
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<ContourseekQuick>, cmd, in_data, out_data, params, output,
              extra);
}
