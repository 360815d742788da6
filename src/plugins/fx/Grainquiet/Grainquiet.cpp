// "Grainquiet": temporal noise reduction. Each pixel is averaged with the same pixel of the
// neighbouring frames, forward and then backward in time, for as long as they stay like it; the
// first frame that differs ends the walk that way, so moving edges are not smeared.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using namespace aelib;

enum { kTimeDepth = 1, kRange, kBlend, kParamCount };
constexpr int32_t kMaxDepth = 10;
constexpr int32_t kAlphaTolerance = 10;
constexpr int32_t kMinAlpha = 4;  // at or below it a pixel passes through

// The frames of one render, every one checked back in as the stack goes.
struct FrameStack {
  std::optional<LayerCheckout> slots[2 * kMaxDepth + 1];
  const PF_EffectWorld* At(int32_t slot) { return slots[slot]->World(); }
};

class Grainquiet : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Slider(kTimeDepth, "Time Depth").Range(1, kMaxDepth).Default(2),
        Percent(kRange, "Average Range").Default(0.1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    const int32_t d = std::clamp<int32_t>(mParams[kTimeDepth]->u.sd.value, 1, kMaxDepth);
    const int32_t n = 2 * d + 1;
    mProgress.Init(mHeight + mHeight / n);
    FrameStack frames;
    for (int32_t k = -d; k <= d; ++k) {
      frames.slots[k + d].emplace(0, k);
      mProgress.Advance(mHeight / n);
    }
    const PF_EffectWorld* centre = frames.At(d);
    if (!centre) Throw(kErrFatal);

    const int32_t threshold = int32_t(int64_t(mParams[kRange]->u.fd.value) * 765 / 65536);
    const int32_t w = std::min(mWidth, centre->width), h = std::min(mHeight, centre->height);
    for (int32_t y = 0; y < h; ++y) {
      const PF_Pixel* row = PixelIn(centre, 0, y);
      PF_Pixel* out = mOutputBuffer.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        const PF_Pixel& p = row[x];
        if (p.alpha <= kMinAlpha) {
          out[x] = p;
          continue;
        }
        int32_t r = p.red, g = p.green, b = p.blue, count = 1;
        // A frame missing, of another size or unlike this pixel ends the walk.
        auto take = [&](int32_t slot) {
          const PF_EffectWorld* f = frames.At(slot);
          if (!f || x >= f->width || y >= f->height) return false;
          const PF_Pixel& q = *PixelIn(f, x, y);
          if (std::abs(q.alpha - p.alpha) > kAlphaTolerance) return false;
          if (std::abs(q.red - p.red) + std::abs(q.green - p.green) + std::abs(q.blue - p.blue) >
              threshold)
            return false;
          r += q.red, g += q.green, b += q.blue, ++count;
          return true;
        };
        for (int32_t s = d + 1; s < n && take(s); ++s) {
        }
        for (int32_t s = d - 1; s >= 0 && take(s); --s) {
        }
        out[x] = PF_Pixel{p.alpha, uint8_t(r / count), uint8_t(g / count), uint8_t(b / count)};
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Grainquiet>, cmd, in_data, out_data, params, output, extra);
}
