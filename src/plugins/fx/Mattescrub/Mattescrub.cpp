// "Matte Scrub": small opaque specks removed from the alpha (or, inverted, small holes filled).
// Regions thick and opaque enough become seeds, the seeds grow back through every connected pixel
// opaque enough, and whatever no seed reaches is cleared.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>

namespace {

using namespace aelib;

enum { kSize = 1, kAlphaLevel, kConnection, kMode, kPreview, kBlend, kParamCount };
enum { kRemoveSpecks = 1, kFillHoles = 2 };

// The fill's pending runs: (x, y) pairs of 16-bit integers in a fixed host block, so a fill never
// recurses and never grows; a full stack drops the run it was offered.
class FillStack {
 public:
  static constexpr int32_t kBytes = 40000;
  static constexpr int32_t kPairs = 9996;

  FillStack() : mBlock(kBytes), mPairs(static_cast<uint16_t*>(mBlock.Get())) {}

  bool Push(int32_t x, int32_t y) {
    if (mCount >= kPairs) return false;
    mPairs[2 * mCount] = uint16_t(x);
    mPairs[2 * mCount + 1] = uint16_t(y);
    ++mCount;
    return true;
  }
  bool Pop(int32_t& x, int32_t& y) {
    if (mCount == 0) return false;
    --mCount;
    x = mPairs[2 * mCount];
    y = mPairs[2 * mCount + 1];
    return true;
  }

 private:
  SmartPtr mBlock;
  uint16_t* mPairs;
  int32_t mCount = 0;
};

struct Grower {
  const ChannelBuffer& A;  // the alpha
  ChannelBuffer& K;        // the keep map
  int32_t level;           // the connection level
  FillStack& stack;

  bool Fillable(int32_t x, int32_t y) const { return K.At(x, y) == 0 && A.At(x, y) >= level; }

  // Scanline fill from (x, y); every loop stays inside the map and each pixel is filled once.
  void Fill(int32_t x0, int32_t y0) {
    const int32_t w = K.Width(), h = K.Height();
    stack.Push(x0, y0);
    int32_t x, y;
    while (stack.Pop(x, y)) {
      if (!Fillable(x, y)) continue;
      while (x > 0 && Fillable(x - 1, y)) --x;
      bool above = false, below = false;
      for (;;) {
        if (y > 0) {
          if (!Fillable(x, y - 1))
            above = false;
          else if (!above)
            above = true, stack.Push(x, y - 1);
        }
        if (y + 1 < h) {
          if (!Fillable(x, y + 1))
            below = false;
          else if (!below)
            below = true, stack.Push(x, y + 1);
        }
        K.At(x, y) = 255;
        if (x + 1 >= w || !Fillable(x + 1, y)) break;
        ++x;
      }
    }
  }

  void GrowSeeds() {
    const int32_t w = K.Width(), h = K.Height();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        if (K.At(x, y) == 0) continue;
        if (x > 0 && Fillable(x - 1, y)) Fill(x - 1, y);
        if (x + 1 < w && Fillable(x + 1, y)) Fill(x + 1, y);
        if (y > 0 && Fillable(x, y - 1)) Fill(x, y - 1);
        if (y + 1 < h && Fillable(x, y + 1)) Fill(x, y + 1);
      }
  }
};

class Mattescrub : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Percent(kSize, "Size Threshold").Default(0.10).Precision(1),
        Percent(kAlphaLevel, "Alpha Threshold").Default(0.90).Precision(1),
        Percent(kConnection, "Connection Threshold").Default(0.20).Precision(1),
        Popup(6, "Alpha Mode", 2, "Remove Specks|Fill Holes").Default(kRemoveSpecks),
        Checkbox(4, "Preview", "Alpha Only"),
        BlendWithOriginal(5),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const int32_t level = std::max(mParams[kConnection]->u.fd.value * 255 / 65536, 1);
    mOutputBuffer.CopyFrom(input);
    mProgress.Init(4 * mHeight);
    const bool holes = mParams[kMode]->u.pd.value == kFillHoles;
    if (holes) mOutputBuffer.InvertAlpha();
    {
      ChannelBuffer A(mWidth, mHeight);
      A.CopyFromAlpha(mOutputBuffer.World());
      ChannelBuffer K(A);
      K.EdgeRamp(PF_Fixed(int64_t(mHeight) * mParams[kSize]->u.fd.value / 8));
      K.Threshold(mParams[kAlphaLevel]->u.fd.value * 255 / 65536);
      FillStack stack;
      Grower{A, K, level, stack}.GrowSeeds();
      mOutputBuffer.MultiplyAlpha(K);
    }
    if (holes) mOutputBuffer.InvertAlpha();
    if (mParams[kPreview]->u.bd.value) mOutputBuffer.FillRGB(PF_Pixel{255, 255, 255, 255});
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Mattescrub>, cmd, in_data, out_data, params, output, extra);
}
