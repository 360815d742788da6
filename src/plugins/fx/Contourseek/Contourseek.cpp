// "Contour Seek": a band along the matte's edge. The edge pixels at a threshold are found, each is
// pulled towards the edge pixels near it, and a soft diamond of the border width is painted around
// it; the band is shown over the layer, alone, or over the matte turned black.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace aelib;

enum { kView = 1, kThreshold, kWidth, kColor, kBlur, kBlend, kParamCount };
enum { kComposite = 1, kBorder, kBorderMask };

// The local centre looks 16 pixels each way; only edge pixels within 2 pixels across a line pull
// the centre along it.
constexpr int32_t kWindow = 16, kPull = 2;

// Counts of edge pixels over rectangles of the edge map, from a summed table in host memory, so a
// window's sums cost the same however many edge pixels it holds.
class EdgeCounts {
 public:
  explicit EdgeCounts(const ChannelBuffer& edges)
      : mStride(edges.Width() + 1),
        mBlock(PF_HandleSize(sizeof(uint32_t)) * PF_HandleSize(mStride) *
               PF_HandleSize(edges.Height() + 1)),
        mTable(static_cast<uint32_t*>(mBlock.Get())) {
    const int32_t w = edges.Width(), h = edges.Height();
    std::fill(mTable, mTable + mStride, 0u);
    for (int32_t y = 0; y < h; ++y) {
      uint32_t* row = mTable + intptr_t(y + 1) * mStride;
      const uint32_t* above = row - mStride;
      uint32_t across = 0;
      row[0] = 0;
      for (int32_t x = 0; x < w; ++x) {
        across += edges.At(x, y) != 0;
        row[x + 1] = above[x + 1] + across;
      }
    }
  }

  // Columns x0 to x1 - 1, rows y0 to y1 - 1, all inside the map.
  int32_t Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const uint32_t* a = mTable + intptr_t(y0) * mStride;
    const uint32_t* b = mTable + intptr_t(y1) * mStride;
    return int32_t(b[x1] - a[x1] - b[x0] + a[x0]);
  }

 private:
  int32_t mStride;
  SmartPtr mBlock;
  uint32_t* mTable;
};

class Contourseek : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kView, "View", 3, "Composite|Border|Border Mask").Default(kBorderMask),
        Percent(kThreshold, "Edge Threshold").Default(0.5),
        Slider(kWidth, "Border Width").Range(1, 50).Valid(1, 100).Default(4),
        Color(kColor, "Border Color", PF_Pixel{255, 255, 255, 255}),
        FixedSlider(kBlur, "Border Blur Amount").Range(0, 20).Valid(0, 100).Default(1).Precision(1),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_RationalScale ds = InData()->downsample_x;
    const int64_t scaled = int64_t(mParams[kWidth]->u.sd.value) * ds.num / (ds.den ? ds.den : 1);
    const int32_t e = int32_t(std::clamp<int64_t>(scaled, 1, 0x7FFF));
    const int32_t t = int32_t(mParams[kThreshold]->u.fd.value) * 255 / 65536;
    mProgress.Init(2 * (mWidth + 2 * mHeight));
    {
      ChannelBuffer B(mWidth, mHeight);
      B.Clear();
      {
        ChannelBuffer edges(input->width, input->height);
        MarkEdges(input, edges, t);
        PaintCones(edges, B, e);
      }
      const PF_Fixed blur = mParams[kBlur]->u.fd.value;  // full-resolution pixels
      if (blur > 0) B.Blur(blur);
      Show(input, B, e, t);
    }
  }

 private:
  // 255 where the alpha reaches t and a side neighbour's does not.
  void MarkEdges(const PF_EffectWorld* input, ChannelBuffer& edges, int32_t t) {
    const int32_t w = edges.Width(), h = edges.Height();
    for (int32_t y = 0; y < h; ++y) {
      const PF_Pixel* row = PixelIn(input, 0, y);
      const PF_Pixel* above = y > 0 ? PixelIn(input, 0, y - 1) : nullptr;
      const PF_Pixel* below = y + 1 < h ? PixelIn(input, 0, y + 1) : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        bool edge = false;
        if (row[x].alpha >= t)
          edge = (x > 0 && row[x - 1].alpha < t) || (x + 1 < w && row[x + 1].alpha < t) ||
                 (above && above[x].alpha < t) || (below && below[x].alpha < t);
        edges.At(x, y) = edge ? 255 : 0;
      }
      mProgress.Advance(1);
    }
  }

  // A diamond cone of half-width e around each edge pixel's local centre, the strongest kept.
  static void PaintCones(const ChannelBuffer& edges, ChannelBuffer& B, int32_t e) {
    const int32_t w = edges.Width(), h = edges.Height();
    const int32_t bw = B.Width(), bh = B.Height();
    const int32_t c = 0xFF0000 / (e * 256), u = e - 1;
    const EdgeCounts counts(edges);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        if (!edges.At(x, y)) continue;
        // Over the window's edge pixels: x' where |x' - x| <= 2, else x; y' likewise. So the sums
        // are n times the pixel plus the offsets of the edge pixels in the two strips through it.
        const int32_t x0 = std::max(0, x - kWindow), x1 = std::min(w, x + kWindow + 1);
        const int32_t y0 = std::max(0, y - kWindow), y1 = std::min(h, y + kWindow + 1);
        const int64_t n = counts.Count(x0, y0, x1, y1);
        int64_t sx = n * x, sy = n * y;
        for (int32_t d = -kPull; d <= kPull; ++d) {
          if (d == 0) continue;
          if (x + d >= 0 && x + d < w) sx += d * int64_t(counts.Count(x + d, y0, x + d + 1, y1));
          if (y + d >= 0 && y + d < h) sy += d * int64_t(counts.Count(x0, y + d, x1, y + d + 1));
        }
        const int64_t ox = 256 * sx / n, oy = 256 * sy / n;
        const int32_t cx = int32_t(ox / 256), cy = int32_t(oy / 256);
        const int32_t fx = int32_t(ox & 255), fy = int32_t(oy & 255);
        for (int32_t r = std::max(0, cy - e); r <= std::min(bh - 1, cy + e - 1); ++r) {
          const int32_t dy = cy - r, reach = u - std::abs(dy);
          if (reach < 0) continue;
          const int32_t sy0 = dy < 0 ? fy : -fy;
          uint8_t* row = B.Data() + intptr_t(r) * bw;
          for (int32_t q = std::max(0, cx - reach); q <= std::min(bw - 1, cx + reach); ++q) {
            const int32_t dx = cx - q, sx0 = dx < 0 ? fx : -fx;
            const int64_t value =
                int64_t(c) * ((u - std::abs(dx) - std::abs(dy)) * 256 + sx0 + sy0) / 65536;
            if (value > row[q]) row[q] = uint8_t(std::min<int64_t>(value, 255));
          }
        }
      }
  }

  void Show(PF_EffectWorld* input, const ChannelBuffer& B, int32_t e, int32_t t) {
    const int32_t view = mParams[kView]->u.pd.value;
    const PF_Pixel colour = mParams[kColor]->u.cd.value;
    if (view != kBorder) {
      mOutputBuffer.CopyFrom(input);
      if (view == kBorderMask) {
        ChannelBuffer S(mWidth, mHeight);
        S.ThresholdFromAlpha(mOutputBuffer.World(), t);
        S.Blur(e * 0x4000);
        mOutputBuffer.CopyAlphaFromChannel(S);
      }
    }
    for (int32_t y = 0; y < mHeight; ++y) {
      PF_Pixel* out = mOutputBuffer.Row(y);
      const uint8_t* band = B.Data() + intptr_t(y) * B.Width();
      for (int32_t x = 0; x < mWidth; ++x) {
        const int32_t b = band[x];
        PF_Pixel& p = out[x];
        if (view == kBorder) {
          p = b ? PF_Pixel{uint8_t(b), colour.red, colour.green, colour.blue}
                : PF_Pixel{0, 0, 0, 0};
          continue;
        }
        const int32_t a = p.alpha, m = a + b - a * b / 255;
        if (b == 0) {  // m = a: Composite keeps the pixel, Border Mask turns a visible one black
          if (view == kBorderMask && a) p = PF_Pixel{uint8_t(a), 0, 0, 0};
          continue;
        }
        if (m <= 0) {
          p.alpha = uint8_t(m);
          continue;
        }
        if (view == kComposite) {
          const int32_t wa = a * a / (a + b), wb = b * b / (a + b);
          p.red = uint8_t((p.red * wa + colour.red * wb) / m);
          p.green = uint8_t((p.green * wa + colour.green * wb) / m);
          p.blue = uint8_t((p.blue * wa + colour.blue * wb) / m);
        } else {
          p.red = uint8_t(colour.red * b / m);
          p.green = uint8_t(colour.green * b / m);
          p.blue = uint8_t(colour.blue * b / m);
        }
        p.alpha = uint8_t(m);
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Contourseek>, cmd, in_data, out_data, params, output, extra);
}
