// "Lens Pull": a camera's depth of field. A control layer gives each pixel a depth; its distance
// from a focal value beyond a depth-of-field band sets the pixel's blur level (0 sharp .. 255 the
// maximum), and each output pixel gathers every source pixel whose iris, at that source's level,
// covers it. Colours are averaged through the lens gamma so bright spots bloom. Views show the
// sharp zone, the blur map or the iris.
//
// The 256 irises of one render share one kernel size (level 255's) and so one centre; a radius map
// bounds each pixel's search by the largest iris that can reach it.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/fx/Lenssoften/IrisShape.h"
#include "plugins/fx/Lenssoften/LensBlur.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace aelib;

// Parameter indices; their ids are given beside them where they differ.
enum {
  kShow = 1,  // id 2
  kMaxBlur,   // id 1
  kAspect,
  kBlades,
  kAngle,
  kSoftness,
  kEdge,
  kGamma,
  kFocal,
  kDepthOfField,
  kNearGain,
  kFarGain,
  kControlLayer,
  kConform,
  kAttribute,
  kInvert,
  kObscure,
  kBlend,
  kParamCount
};
enum { kShowBlur = 1, kShowSharpZone, kShowBlurControl, kShowIris1x, kShowIris10x };
constexpr int32_t kRoundItem = 11;
constexpr int32_t kLevels = 256;
const char kUnit[] = "Iris";

int32_t CeilPixels(PF_Fixed v) { return int32_t((int64_t(v) + 0xFFFF) >> 16); }

// a x b / 65536 rounded as MulDiv rounds, in 64 bits throughout.
int64_t MulFixed(int64_t a, int64_t b) {
  const int64_t p = a * b;
  return p < 0 ? -((-p + 32768) / 65536) : (p + 32768) / 65536;
}

struct IrisSettings {
  PF_Fixed radius, aspect, angle, softness, edge;
  int32_t blades;  // 0: round
};

struct Iris {
  ChannelBuffer kernel;
  std::vector<int32_t> first, last;  // each row's first nonzero column and first run's end
  int32_t firstRow = -1;
  int32_t hx = 0, hy = 0;
  double norm = 0;

  // The kernel of one level, in a buffer of `size`'s size when given (every level shares level
  // 255's), else of its own. A large iris takes long: the host's abort is asked at every row.
  void Build(const IrisSettings& s, const Iris* size, const PF_InData* in) {
    const PF_Fixed strength = s.radius >= 0x10000 ? 0x10000 : s.radius;
    const PF_Fixed r = std::max<PF_Fixed>(s.radius + 0x8000, 0x18000);
    const PF_Fixed rx = s.aspect > 0 ? MulDiv(r, 0x10000 + s.aspect, 0x10000) : r;
    const PF_Fixed ry = s.aspect < 0 ? MulDiv(r, 0x10000 - s.aspect, 0x10000) : r;
    if (s.radius != 0) {
      hx = CeilPixels(s.softness) + CeilPixels(rx);
      hy = CeilPixels(s.softness) + CeilPixels(ry);
    }
    const int32_t w = size ? size->kernel.Width() : 2 * hx + 1;
    const int32_t h = size ? size->kernel.Height() : 2 * hy + 1;
    FrameworkAssert(2 * hx + 1 <= w && 2 * hy + 1 <= h, __LINE__, kUnit);
    kernel.Allocate(w, h);
    kernel.Clear();
    const int32_t cx = (w - 1) / 2, cy = (h - 1) / 2;
    const fx::IrisShape shape(s.blades, s.angle / 65536.0, w / 2.0, h / 2.0, rx / 65536.0,
                              ry / 65536.0, s.edge > 0, 1.0);
    const int32_t rim = int32_t(int64_t(s.edge) * 255 / 65536);
    const int32_t rimSample = int32_t(int64_t(s.edge) * 16 / 65536);
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t y = cy - hy; y <= cy + hy; ++y) {
      ThrowIf(in->inter.abort(in->effect_ref));
      for (int32_t x = cx - hx; x <= cx + hx; ++x) {
        if (!shape.Inside(x, y, false)) continue;
        kernel.At(x, y) = uint8_t(shape.InsideInner(x, y) ? 255 - rim : 255);
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    // Anti-aliasing: where a pixel differs from a neighbour, 4 x 4 subsamples decide it.
    if (right >= 0) {
      const ChannelBuffer plain(kernel);
      left = std::max(left - 1, 0), top = std::max(top - 1, 0);
      right = std::min(right + 1, w - 1), bottom = std::min(bottom + 1, h - 1);
      for (int32_t y = top; y <= bottom; ++y) {
        ThrowIf(in->inter.abort(in->effect_ref));
        for (int32_t x = left; x <= right; ++x) {
          bool edge = false;
          for (int32_t v = std::max(y - 1, 0); v <= std::min(y + 1, h - 1) && !edge; ++v)
            for (int32_t u = std::max(x - 1, 0); u <= std::min(x + 1, w - 1); ++u)
              if (plain.At(u, v) != plain.At(x, y)) edge = true;
          if (!edge) continue;
          int32_t sum = 0;
          for (int32_t j = 0; j < 4; ++j)
            for (int32_t i = 0; i < 4; ++i) {
              const double px = x + i / 4.0, py = y + j / 4.0;
              if (!shape.Inside(px, py, true)) continue;
              sum += 16;
              if (shape.InsideInner(px, py)) sum -= rimSample;
            }
          kernel.At(x, y) = uint8_t(std::clamp(sum, 0, 255));
        }
      }
    }
    if (s.softness > 0) kernel.Blur(s.softness);
    uint8_t* data = kernel.Data();
    const size_t count = size_t(w) * size_t(h);
    if (strength < 0x10000) {
      for (size_t k = 0; k < count; ++k) data[k] = uint8_t((data[k] * strength) >> 16);
      kernel.At(cx, cy) = uint8_t(kernel.At(cx, cy) + (((0x10000 - strength) * 255) >> 16));
    }
    const uint8_t peak = *std::max_element(data, data + count);
    if (peak > 0 && peak <= 254)
      for (size_t k = 0; k < count; ++k) data[k] = uint8_t(data[k] * 255 / peak);
    uint64_t sum = 0;
    first.assign(size_t(h), w);
    last.assign(size_t(h), w - 1);
    for (int32_t y = 0; y < h; ++y) {
      int32_t c = 0;
      while (c < w && kernel.At(c, y) == 0) ++c;
      if (c < w) {
        if (firstRow < 0) firstRow = y;
        first[size_t(y)] = c;
        while (c + 1 < w && kernel.At(c + 1, y) != 0) ++c;
        last[size_t(y)] = c;
      }
      for (int32_t x = 0; x < w; ++x) sum += kernel.At(x, y);
    }
    norm = sum ? 1.0 / double(sum) : 0;
  }
};

class Lenspull : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add({
        Popup(2, "Show", 5, "Blur|Sharp Zone|Blur Control|Iris 1x|Iris 10x").Default(kShowBlur),
        FixedSlider(1, "Maximum Blur").Range(0, 50).Valid(0, 200).Precision(2),
    });
    static_assert(kGamma == kAspect + 5, "the iris rows follow each other");
    fx::AddIrisRows(b, kAspect);
    b.Add({
        FixedSlider(kFocal, "Focal Point").Range(0, 255).Precision(1),
        Percent(kDepthOfField, "Depth of Field").Default(0.5).Precision(1),
        FixedSlider(kNearGain, "Near Blur Gain").Range(0, 8).Valid(0, 256).Default(1).Precision(2),
        FixedSlider(kFarGain, "Far Blur Gain").Range(0, 8).Valid(0, 256).Default(1).Precision(2),
        Layer(kControlLayer, "Control Layer", 0),
        Checkbox(kConform, "Conform Layer", "Conformed").On(),
        Popup(kAttribute, "Control Attribute", 8,
              "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness")
            .Default(kChannelLuminance),
        Checkbox(kInvert, "Control Polarity", "Invert Control"),
        Checkbox(kObscure, "Depth", "Enable Obscuration").On(),
        BlendWithOriginal(kBlend),
    });
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const PF_Fixed maxBlur = mParams[kMaxBlur]->u.fd.value;
    mOutputBuffer.CopyFrom(input);
    mProgress.Init(kLevels + mWidth * mHeight);

    LayerCheckout control(kControlLayer);
    ChannelBuffer levels(mWidth, mHeight), depths(mWidth, mHeight);
    levels.Fill(255);
    if (PF_EffectWorld* layer = control.World()) {
      ChannelBuffer values;
      ExtractControl(values, layer, mParams[kAttribute]->u.pd.value,
                     mParams[kConform]->u.bd.value != 0, mWidth, mHeight);
      if (mParams[kInvert]->u.bd.value) values.Invert();
      // An unconformed layer of another size is read from the output's top-left; past its own
      // area the depth is the farthest, 255.
      const int32_t w = std::min(mWidth, values.Width()), h = std::min(mHeight, values.Height());
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) levels.At(x, y) = values.At(x, y);
      depths = levels;
      DepthToBlurLevel(levels);
    } else {
      depths.Fill(255);
    }
    const fx::LensGammaTables tables(fx::LensGamma(maxBlur, mParams[kGamma]->u.fd.value));

    const int32_t show = mParams[kShow]->u.pd.value;
    const PF_Pixel black{255, 0, 0, 0}, white{255, 255, 255, 255};
    if (show == kShowSharpZone) {
      for (int32_t y = 0; y < mHeight; ++y) {
        PF_Pixel* row = mOutputBuffer.Row(y);
        for (int32_t x = 0; x < mWidth; ++x)
          if (levels.At(x, y) != 0) row[x] = black;
      }
    } else if (show == kShowBlurControl) {
      mOutputBuffer.Fill(black);
      mOutputBuffer.CompositeChannel(levels, white, 0, 0, 2);
    } else if (show == kShowIris1x || show == kShowIris10x) {
      const int32_t scale = show == kShowIris10x ? 10 : 1;
      std::unique_ptr<Iris[]> bank(new Iris[1]);
      BuildIrisBank(bank.get(), scale, true);
      mOutputBuffer.Fill(black);
      const ChannelBuffer& k = bank[0].kernel;
      mOutputBuffer.CompositeChannel(k, white, (mWidth - k.Width()) / 2, (mHeight - k.Height()) / 2,
                                     2);
    } else {
      std::unique_ptr<Iris[]> bank(new Iris[kLevels]);
      // Only the levels some pixel has are read: a large blur's 256 kernels, each the largest's
      // size, would take minutes and gigabytes.
      bool used[kLevels] = {};
      for (int32_t y = 0; y < levels.Height(); ++y)
        for (int32_t x = 0; x < levels.Width(); ++x) used[levels.At(x, y)] = true;
      BuildIrisBank(bank.get(), 1, false, used);
      GatherBlur(bank.get(), levels, depths, tables, input);
    }
  }

 private:
  // Distance from the focal value beyond the depth-of-field band, times the near or far gain.
  void DepthToBlurLevel(ChannelBuffer& c) const {
    const int64_t f = mParams[kFocal]->u.fd.value;
    const int64_t d = int64_t(mParams[kDepthOfField]->u.fd.value) * 256;
    const int64_t near = mParams[kNearGain]->u.fd.value, far = mParams[kFarGain]->u.fd.value;
    for (int32_t y = 0; y < c.Height(); ++y)
      for (int32_t x = 0; x < c.Width(); ++x) {
        const int64_t v = int64_t(c.At(x, y)) << 16;
        int64_t level = 0;
        if (v > f + d)
          level = MulFixed(v - f - d, far) >> 16;
        else if (v < f - d)
          level = MulFixed(f - v - d, near) >> 16;
        c.At(x, y) = uint8_t(std::clamp<int64_t>(level, 0, 255));
      }
  }

  // Levels 255 down to 0 (only 255 for the iris views), radius and softness in proportion.
  void BuildIrisBank(Iris* bank, int32_t scale, bool only255, const bool* used = nullptr) {
    const PF_InData* in = InData();
    const int64_t m = int64_t(mParams[kMaxBlur]->u.fd.value) * in->downsample_x.num /
                      int64_t(in->downsample_x.den) * scale;
    const int64_t l = int64_t(mParams[kSoftness]->u.fd.value) * scale;
    const int32_t item = mParams[kBlades]->u.pd.value;
    IrisSettings s{0,
                   mParams[kAspect]->u.fd.value,
                   mParams[kAngle]->u.ad.value,
                   0,
                   PF_Fixed(0.98 * mParams[kEdge]->u.fd.value),
                   item == kRoundItem ? 0 : item + 2};
    for (int32_t i = kLevels - 1; i >= (only255 ? kLevels - 1 : 0); --i) {
      s.radius = PF_Fixed(int64_t(m) * (i * 257) / 65536);
      s.softness = PF_Fixed(int64_t(l) * (i * 257) / 65536);
      Iris& iris = bank[only255 ? 0 : i];
      // The largest is built whatever: it sets every kernel's size.
      if (used == nullptr || used[i] || i == kLevels - 1)
        iris.Build(s, i == kLevels - 1 ? nullptr : &bank[kLevels - 1], InData());
      mProgress.Advance(only255 ? 255 : 1);
    }
  }

  void GatherBlur(const Iris* bank, const ChannelBuffer& levels, const ChannelBuffer& depths,
                  const fx::LensGammaTables& t, const PF_EffectWorld* input) {
    const bool obscure = mParams[kObscure]->u.bd.value != 0;
    const PF_InData* in = InData();
    const int32_t w = std::min(mWidth, input->width), h = std::min(mHeight, input->height);
    const Iris& top = bank[kLevels - 1];
    const int32_t kw = top.kernel.Width(), kh = top.kernel.Height();
    const int32_t cx = (kw - 1) / 2, cy = (kh - 1) / 2;

    // The largest reach of any pixel whose square reach covers each place, row pass then column.
    int32_t reach[kLevels];
    for (int32_t i = 0; i < kLevels; ++i) reach[i] = std::max(bank[i].hx, bank[i].hy);
    std::vector<int32_t> across(size_t(w) * size_t(h), 0), radius(size_t(w) * size_t(h), 0);
    auto at = [w](int32_t x, int32_t y) { return size_t(y) * size_t(w) + size_t(x); };
    for (int32_t y = 0; y < h; ++y) {
      ThrowIf(in->inter.abort(in->effect_ref));
      for (int32_t x = 0; x < w; ++x) {
        const int32_t f = reach[levels.At(x, y)];
        for (int32_t u = std::max(x - f, 0); u <= std::min(x + f, w - 1); ++u)
          across[at(u, y)] = std::max(across[at(u, y)], f);
      }
    }
    for (int32_t y = 0; y < h; ++y) {
      ThrowIf(in->inter.abort(in->effect_ref));
      for (int32_t x = 0; x < w; ++x) {
        const int32_t f = across[at(x, y)];
        for (int32_t v = std::max(y - f, 0); v <= std::min(y + f, h - 1); ++v)
          radius[at(x, v)] = std::max(radius[at(x, v)], f);
      }
    }

    const PF_Rect& e = input->extent_hint;
    const int32_t left = std::max<int32_t>(e.left, 0), right = std::min<int32_t>(e.right, w);
    const int32_t top0 = std::max<int32_t>(e.top, 0), bottom = std::min<int32_t>(e.bottom, h);
    for (int32_t y = top0; y < bottom; ++y) {
      ThrowIf(in->inter.abort(in->effect_ref));
      PF_Pixel* out = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        mProgress.Advance(1);
        // Kernel rows beyond the shared buffer hold nothing.
        const int32_t o = radius[at(x, y)], oy = std::min(o, cy);
        double sr = 0, sg = 0, sb = 0, sw = 0;
        for (int32_t k = std::max(y - oy, 0); k <= std::min(y + oy, h - 1); ++k) {
          const int32_t row = k - y + cy;
          const int32_t from = std::max(x - std::min(o, cx - top.first[size_t(row)]), 0);
          const int32_t to = std::min(x + std::min(o, top.last[size_t(row)] - cx), w - 1);
          const PF_Pixel* src = PixelIn(input, 0, k);
          for (int32_t c = from; c <= to; ++c) {
            int32_t level = levels.At(c, k);
            if (obscure && depths.At(x, y) < depths.At(c, k)) level = levels.At(x, y);
            const Iris& iris = bank[level];
            const uint8_t weight = iris.kernel.At(c - x + cx, row);
            if (weight == 0) continue;
            const PF_Pixel& p = src[c];
            const double i = iris.norm * (double(p.alpha) * weight) / 255;
            sr += i * t.linear[p.red], sg += i * t.linear[p.green], sb += i * t.linear[p.blue];
            sw += i;
          }
        }
        if (sw > 0) {
          auto colour = [&](double s) { return t.display[size_t(std::min(s / sw, 65535.0))]; };
          out[x] = PF_Pixel{out[x].alpha, colour(sr), colour(sg), colour(sb)};
        } else {
          out[x] = PF_Pixel{0, 0, 0, 0};
        }
      }
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Lenspull>, cmd, in_data, out_data, params, output, extra);
}
