// "Hem Fade": the matte's edge found at a threshold, each edge line traced with its path smoothed
// over the last positions, and a feather profile stamped around the path, so alpha fades inward.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Hemfade/FeatherShape.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace aelib;

enum {
  kPreBlur = 1,
  kSmoothing,
  kThreshold,
  kWidth,
  kSlope,
  kPostBlur,
  kPreview,
  kBlend,
  kParamCount
};

// The edge marks; kTraced is added to an edge pixel once its chain has passed it.
enum : uint8_t { kInside = 0, kEdge = 1, kTraced = 2, kBelow = 4 };

// The ring of remembered positions is what bounds the smoothing.
constexpr int32_t kRing = 64;

// Walks the chains of edge pixels, stamping the removal map around the smoothed path.
class Tracer {
 public:
  Tracer(ChannelBuffer& marks, ChannelBuffer& removal, const std::vector<uint8_t>& profile,
         int32_t R, int32_t N, ProportionalValue& progress)
      : M(marks), E(removal), P(profile), mReach(4 * R), mN(N), mProgress(progress) {}

  void TraceIfEdge(int32_t x, int32_t y) {
    if (M.At(x, y) == kEdge) Trace(x, y);
  }

  // Each turn either passes a pixel not traced before or spends one of the N flushes at the
  // chain's end, so a chain ends within the world's pixel count plus N turns.
  void Trace(int32_t x, int32_t y) {
    for (int32_t k = 0; k < kRing; ++k) mX[k] = x, mY[k] = y;
    int32_t k = 0, flush = mN;
    for (;;) {
      mX[k] = x;
      mY[k] = y;
      k = (k + 1) % kRing;
      int64_t sx = 0, sy = 0;
      for (int32_t j = 1; j <= mN; ++j) {
        const int32_t at = (k - j + kRing) % kRing;
        sx += mX[at];
        sy += mY[at];
      }
      Stamp(int32_t(4 * sx / mN), int32_t(4 * sy / mN));
      if (!(M.At(x, y) & kTraced)) {
        M.At(x, y) |= kTraced;
        mProgress.Advance(1);
      }
      if (Next(x, y)) continue;
      if (--flush <= 0) return;
    }
  }

 private:
  // Every cell whose quarter-pixel centre lies within the reach of (hx, hy).
  void Stamp(int32_t hx, int32_t hy) {
    const int32_t w = M.Width(), h = M.Height();
    const int32_t r0 = hy - mReach <= 0 ? 0 : (hy - mReach + 3) / 4;
    const int32_t r1 = std::min(h - 1, (hy + mReach) / 4);
    const int32_t c0 = hx - mReach <= 0 ? 0 : (hx - mReach + 3) / 4;
    const int32_t c1 = std::min(w - 1, (hx + mReach) / 4);
    for (int32_t r = r0; r <= r1; ++r) {
      const int32_t dy = std::abs(4 * r - hy);
      for (int32_t c = c0; c <= c1; ++c) {
        uint8_t& e = E.At(c, r);
        if (M.At(c, r) & kBelow) {
          e = 255;
          continue;
        }
        const int32_t dx = std::abs(4 * c - hx);
        const int32_t d = dx + dy - std::min(dx, dy) / 2;
        if (d <= mReach) e = std::max<uint8_t>(e, uint8_t(255 - P[size_t(d)]));
      }
    }
  }

  // The first untraced edge neighbour: left, right, above, below, then the four diagonals.
  bool Next(int32_t& x, int32_t& y) const {
    static constexpr int32_t kSteps[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                             {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& s : kSteps) {
      const int32_t nx = x + s[0], ny = y + s[1];
      if (nx < 0 || ny < 0 || nx >= M.Width() || ny >= M.Height()) continue;
      if (M.At(nx, ny) == kEdge) {
        x = nx;
        y = ny;
        return true;
      }
    }
    return false;
  }

  ChannelBuffer& M;
  ChannelBuffer& E;
  const std::vector<uint8_t>& P;
  const int32_t mReach, mN;
  ProportionalValue& mProgress;
  int32_t mX[kRing], mY[kRing];
};

class Hemfade : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        FixedSlider(kPreBlur, "Edge Pre-blur").Range(0, 20).Valid(0, 100).Default(1).Precision(1),
        Slider(kSmoothing, "Edge Smoothing").Range(0, 63).Default(5),
        Percent(kThreshold, "Edge Threshold").Default(0.5),
        FixedSlider(kWidth, "Feather Width").Range(0, 100).Valid(0, 200).Default(1),
        FixedSlider(kSlope, "Feather Slope").Range(1, 8).Default(2).Precision(1),
        FixedSlider(kPostBlur, "Edge Post-blur").Range(0, 20).Valid(0, 100).Default(1).Precision(1),
        Checkbox(kPreview, "Preview", "Alpha Only"),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    const PF_RationalScale ds = InData()->downsample_x;
    const PF_Fixed width = hemfade::Scaled(mParams[kWidth]->u.fd.value, ds);
    const PF_Fixed preBlur = hemfade::Scaled(mParams[kPreBlur]->u.fd.value, ds);
    const int32_t smoothing = hemfade::Scaled(mParams[kSmoothing]->u.sd.value, ds, kRing - 1);
    const int32_t R = int32_t((int64_t(uint32_t(width)) + 65535) >> 16);
    const double slope = mParams[kSlope]->u.fd.value / 65536.0;

    // Rises from 0 to 255 over 4R quarter pixels; without a width the one cell removes nothing.
    std::vector<uint8_t> P(size_t(4 * R + 1));
    for (int32_t i = 0; i <= 2 * R; ++i) {
      const int32_t h = R ? hemfade::CurveHeight(double(i) / (2 * R), slope) : 0;
      P[size_t(i)] = uint8_t(std::clamp(h, 0, 255));
      P[size_t(4 * R - i)] = uint8_t(std::clamp(255 - h, 0, 255));
    }

    mProgress.Init(2 * (mWidth + 2 * mHeight));
    {
      ChannelBuffer A(mWidth, mHeight), M(mWidth, mHeight);
      A.CopyFromAlpha(input);
      A.Blur(preBlur);
      MarkEdges(A, M, (int32_t(mParams[kThreshold]->u.fd.value) * 254 >> 16) + 1);

      ChannelBuffer& E = A;  // A is not needed once the edges are marked
      E.Clear();
      Tracer tracer(M, E, P, R, smoothing + 1, mProgress);
      const int32_t w = mWidth, h = mHeight;
      for (int32_t x = 0; x < w; ++x) tracer.TraceIfEdge(x, 0);
      for (int32_t y = 0; y < h; ++y) tracer.TraceIfEdge(0, y);
      for (int32_t x = 0; x < w; ++x) tracer.TraceIfEdge(x, h - 1);
      for (int32_t y = 0; y < h; ++y) tracer.TraceIfEdge(w - 1, y);
      // Pixels below the threshold are removed whole; as 255 is the most a stamp gives, they
      // can take it before the chains of this pass are traced.
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* marks = &M.At(0, y);
        uint8_t* removal = &E.At(0, y);
        for (int32_t x = 0; x < w; ++x)
          if (marks[x] == kBelow) removal[x] = 255;
      }
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* marks = &M.At(0, y);
        for (int32_t x = 0; x < w; ++x)
          if (marks[x] == kEdge) tracer.Trace(x, y);
      }

      // In full-resolution pixels whatever the render's size.
      const PF_Fixed postBlur = mParams[kPostBlur]->u.fd.value;
      if (postBlur > 0) E.Blur(postBlur);

      for (int32_t y = 0; y < h; ++y) {
        PF_Pixel* out = mOutputBuffer.Row(y);
        const uint8_t* removal = &E.At(0, y);
        for (int32_t x = 0; x < w; ++x) {
          const int32_t a = out[x].alpha, e = removal[x];
          if (a == 0) continue;
          out[x].alpha = e == 255 ? 0 : uint8_t(((256 - e) * a) >> 8);
        }
        mProgress.Advance(1);
      }
    }
    hemfade::Finish(mOutputBuffer, mParams[kPreview]->u.bd.value != 0);
  }

 private:
  // Below the threshold, or at or above it with a side neighbour below; the count of edge pixels
  // joins the progress total, one step each as they are traced.
  void MarkEdges(const ChannelBuffer& A, ChannelBuffer& M, int32_t t) {
    const int32_t w = A.Width(), h = A.Height();
    int32_t edges = 0;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = &A.At(0, y);
      const uint8_t* above = y > 0 ? row - w : nullptr;
      const uint8_t* below = y + 1 < h ? row + w : nullptr;
      uint8_t* marks = &M.At(0, y);
      for (int32_t x = 0; x < w; ++x) {
        uint8_t mark = kInside;
        if (row[x] < t)
          mark = kBelow;
        else if ((x > 0 && row[x - 1] < t) || (x + 1 < w && row[x + 1] < t) ||
                 (above && above[x] < t) || (below && below[x] < t))
          mark = kEdge, ++edges;
        marks[x] = mark;
      }
      mProgress.Advance(1);
    }
    mProgress.AddToTotal(edges);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Hemfade>, cmd, in_data, out_data, params, output, extra);
}
