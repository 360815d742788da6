// "Grimewash": the matte's edges eaten away at random. A generator with a fixed seed picks pixels
// inside the visible area's bounding box; a picked pixel at an edge loses alpha by the style's
// rule, so every frame of the same layer erodes alike. The result can only lower alpha.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/MersenneTwister.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using namespace aelib;

enum { kStyle = 1, kAmount, kSmoothing, kBlend, kParamCount };
enum { kDecay = 1, kSandBlast, kAcidBath };

struct Box {
  int32_t c0, r0, bw, bh;
};

// The columns and rows holding alpha above 0; false when there is none.
bool VisibleBox(const ChannelBuffer& A, Box& box) {
  int32_t c0 = INT32_MAX, c1 = -1, r0 = INT32_MAX, r1 = -1;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x)
      if (A.At(x, y)) {
        c0 = std::min(c0, x), c1 = std::max(c1, x);
        r0 = std::min(r0, y), r1 = y;
      }
  if (c1 < 0) return false;
  box = Box{c0, r0, c1 - c0 + 1, r1 - r0 + 1};
  return true;
}

// One pick's erosion of A at (x, y) by the style, neighbours only inside the buffer; the new
// value (v itself when unchanged).
uint8_t Eroded(const ChannelBuffer& A, int32_t x, int32_t y, int32_t style) {
  const int32_t w = A.Width(), h = A.Height(), v = A.At(x, y);
  switch (style) {
    case kSandBlast: {
      const bool bare = (x > 0 && A.At(x - 1, y) == 0) || (x + 1 < w && A.At(x + 1, y) == 0) ||
                        (y > 0 && A.At(x, y - 1) == 0) || (y + 1 < h && A.At(x, y + 1) == 0);
      return uint8_t(!bare ? v : v < 128 ? 0 : v - 128);
    }
    case kAcidBath: {
      int32_t p = v;
      bool any = false;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
          if (nx != x || ny != y) {
            p = any ? std::min<int32_t>(p, A.At(nx, ny)) : A.At(nx, ny);
            any = true;
          }
      return uint8_t(v - (v - p) / 2);  // halfway to the lowest neighbour, up or down
    }
    default: {  // Decay
      int32_t z = 0;
      for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
        for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
          z += (nx != x || ny != y) && A.At(nx, ny) == 0;
      if (z == 0) return uint8_t(v);
      if (z == 1 || z >= 6) return 0;
      return uint8_t(v < 64 ? 0 : v - 64);
    }
  }
}

class Grimewash : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kStyle, "Grimewash Styles", 3, "Decay|Sand Blast|Acid Bath").Default(kDecay),
        FixedSlider(kAmount, "Grimewash Amount").Range(0, 1).Valid(0, 100).Precision(1),
        Percent(kSmoothing, "Grimewash Smoothing"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed amount = mParams[kAmount]->u.fd.value;
    mOutputBuffer.CopyFrom(input);
    if (amount == 0) return SkipBlend();
    const int32_t style = mParams[kStyle]->u.pd.value;
    {
      ChannelBuffer A(mWidth, mHeight);
      A.CopyFromAlpha(mOutputBuffer.World());
      MersenneTwister random;
      random.Seed(42);
      Box box;
      if (!VisibleBox(A, box) || int64_t(box.bw) * box.bh <= 1) return SkipBlend();
      const int64_t K = style == kSandBlast ? 60 : style == kAcidBath ? 50 : 25;
      const int64_t picks = K * box.bw * box.bh * Downsampled(amount) / 65536;
      if (picks <= 1) return SkipBlend();

      // One progress step a pick, or a pick of every 2^k where the count outgrows the counter.
      int32_t shift = 0;
      while ((picks >> shift) > INT32_MAX / 2 - mHeight) ++shift;
      mProgress.Init(mHeight + int32_t(picks >> shift));
      const int64_t stepMask = (int64_t(1) << shift) - 1;
      // The picks do not depend on the erosion: drawn a batch ahead, their rows are fetched
      // while earlier ones erode, and they are applied in the order drawn.
      constexpr int32_t kBatch = 64;
      int32_t xs[kBatch], ys[kBatch];
      for (int64_t k = 0; k < picks;) {
        const int32_t count = int32_t(std::min<int64_t>(kBatch, picks - k));
        for (int32_t b = 0; b < count; ++b) {
          xs[b] = box.c0 + int32_t(random.Next() % uint32_t(box.bw));
          ys[b] = box.r0 + int32_t(random.Next() % uint32_t(box.bh));
#if defined(__GNUC__)
          const uint8_t* at = &A.At(xs[b], ys[b]);
          __builtin_prefetch(at, 1);
          __builtin_prefetch(at - (ys[b] > 0 ? A.Width() : 0));
          __builtin_prefetch(at + (ys[b] + 1 < A.Height() ? A.Width() : 0));
#endif
        }
        for (int32_t b = 0; b < count; ++b, ++k) {
          const int32_t x = xs[b], y = ys[b];
          if (A.At(x, y) != 0) A.At(x, y) = Eroded(A, x, y, style);
          if ((k & stepMask) == stepMask) mProgress.Advance(1);
        }
      }

      // The fraction 0-1 is the radius in pixels.
      A.Blur(mParams[kSmoothing]->u.fd.value);
      for (int32_t y = 0; y < mHeight; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        for (int32_t x = 0; x < mWidth; ++x) out[x].alpha = std::min(out[x].alpha, A.At(x, y));
        mProgress.Advance(1);
      }
    }
  }

 private:
  // The amount times the smaller of the two downsampling ratios, 16.16 truncated.
  static int64_t Downsampled(PF_Fixed amount) {
    const PF_InData* in = InData();
    const int64_t nx = in->downsample_x.num, dx = in->downsample_x.den ? in->downsample_x.den : 1;
    const int64_t ny = in->downsample_y.num, dy = in->downsample_y.den ? in->downsample_y.den : 1;
    const bool xSmaller = nx * dy <= ny * dx;
    return int64_t(amount) * (xSmaller ? nx : ny) / (xSmaller ? dx : dy);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Grimewash>, cmd, in_data, out_data, params, output, extra);
}
