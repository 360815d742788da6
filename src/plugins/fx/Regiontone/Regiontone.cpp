// "Region Tone": hue, lightness and saturation shifted separately in the shadows, midtones and
// highlights, blended between the regions by each pixel's brightness, through the host's HLS
// conversions.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>

namespace {

using namespace aelib;

// ParamsSetup numbers the first nine parameters as k + 1 and takes their kind from k % 3, so these
// names must stay in hue, lightness, saturation order within each region.
enum {
  kShadowHue = 1,
  kShadowLight,
  kShadowSat,
  kMidHue,
  kMidLight,
  kMidSat,
  kHighHue,
  kHighLight,
  kHighSat,
  kBlend,
  kParamCount
};
constexpr PF_Fixed kFullTurn = 360 << 16;

// A C++ remainder keeps the sign of its dividend, so a negative one is lifted by a full turn: -90
// degrees becomes 270, while 360 becomes 0. The 64-bit argument lets callers add two 16.16 angles
// without overflow.
PF_Fixed Turn(int64_t degrees) {
  const int64_t r = degrees % kFullTurn;
  return PF_Fixed(r < 0 ? r + kFullTurn : r);
}

class Regiontone : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    const char* names[9] = {"Shadow Hue",    "Shadow Lightness",    "Shadow Saturation",
                            "Midtone Hue",   "Midtone Lightness",   "Midtone Saturation",
                            "Highlight Hue", "Highlight Lightness", "Highlight Saturation"};
    // A hue, a lightness and a saturation per region, from index 1 on.
    for (int32_t k = 0; k < 9; ++k)
      b.Add(k % 3 == 0 ? Angle(k + 1, names[k]).Collapsed()
                       : FixedSlider(k + 1, names[k]).Range(-100, 100).Precision(1));
    b.Add(BlendWithOriginal(kBlend, "Blend With Input"));
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);

    auto value = [this](int32_t index) { return double(mParams[index]->u.fd.value); };
    // Lightness and saturation per brightness, as 16.16 fractions of -1 .. 1.
    PF_Fixed light[256], sat[256];
    // The two halves meet without a seam: brightness 0 takes the shadow values alone, 127 and 128
    // both take the midtones alone, and 255 the highlights. Sliders hold 16.16 percent, hence the
    // 0.01: a lightness of 50 becomes 32768.
    for (int32_t j = 0; j < 256; ++j) {
      double h, lo, hi, los, his;
      if (j <= 127) {
        h = j / 127.0, lo = value(kShadowLight), hi = value(kMidLight);
        los = value(kShadowSat), his = value(kMidSat);
      } else {
        h = (j - 128) * 0.007874016, lo = value(kMidLight), hi = value(kHighLight);
        los = value(kMidSat), his = value(kHighSat);
      }
      const double g = 1 - h;
      light[j] = PF_Fixed((h * hi + g * lo) * 0.01);
      sat[j] = PF_Fixed((h * his + g * los) * 0.01);
    }
    const PF_Fixed shadowHue = Turn(mParams[kShadowHue]->u.ad.value);
    const PF_Fixed midHue = Turn(mParams[kMidHue]->u.ad.value);
    const PF_Fixed highHue = Turn(mParams[kHighHue]->u.ad.value);

    const PF_InData* in = InData();
    PF_ColorCallbacks& colour = in->utils->colorCB;
    const PF_Rect& area = in->extent_hint;
    const int32_t top = std::max<int32_t>(area.top, 0), left = std::max<int32_t>(area.left, 0);
    const int32_t bottom = std::min<int32_t>(area.bottom, mHeight);
    const int32_t right = std::min<int32_t>(area.right, mWidth);
    // An extent wholly outside the layer can leave bottom above top, so the progress total is held
    // at zero.
    mProgress.Init(std::max(bottom - top, 0));
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* row = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        PF_Pixel p = row[x];
        // Brightness is measured before the pixel is lightened, so both tables and the hue region
        // follow the input colour.
        const int32_t j = (p.red + p.green + p.blue) / 3;
        const int64_t l = light[j];
        // Negative l scales towards black, positive l moves towards white: a channel of 100
        // becomes 50 at l = -32768 and 177 at l = 32768.
        auto lighten = [l](uint8_t& c) {
          c = uint8_t(l <= 0 ? c * (65536 + l) / 65536 : (255 * l + c * (65536 - l)) / 65536);
        };
        lighten(p.red), lighten(p.green), lighten(p.blue);
        PF_HLS_Pixel hls;
        ThrowIf(colour.RGBtoHLS(in->effect_ref, &p, hls));
        // The same rule for saturation, with quarter / 16384 standing for the 16.16 value as a
        // fraction: half saturation (32768) becomes 16384 at s = -32768 and 49152 at s = 32768.
        const int64_t s = sat[j], quarter = hls[2] / 4;
        hls[2] =
            PF_Fixed(s <= 0 ? (s + 65536) * quarter / 16384 : s + quarter * (65536 - s) / 16384);

        const bool shadow = j < 128;
        const PF_Fixed lower = shadow ? shadowHue : midHue, upper = shadow ? midHue : highHue;
        PF_Pixel out = p;
        // Turn has already reduced whole revolutions to 0, so they count as no shift here and need
        // just one conversion.
        if (midHue != 0 || (shadow ? shadowHue : highHue) != 0) {
          const int64_t t = shadow ? j : j - 128;
          const PF_Fixed hue = hls[0];
          // The pixel is converted once with each region's shift and the two results are mixed as
          // RGB, so the hue itself is not interpolated between the regions.
          PF_Pixel a = p, b = p;
          hls[0] = Turn(int64_t(hue) + lower);
          ThrowIf(colour.HLStoRGB(in->effect_ref, hls, &a));
          hls[0] = Turn(int64_t(hue) + upper);
          ThrowIf(colour.HLStoRGB(in->effect_ref, hls, &b));
          // t runs from 0 to 127, so w reaches exactly 65536 at the top of each half; at j = 64 it
          // is 33026, about half of each.
          const int64_t w = t * 65536 / 127;
          auto mix = [w](uint8_t ca, uint8_t cb) {
            return uint8_t((ca * (65536 - w) + cb * w) / 65536);
          };
          out.red = mix(a.red, b.red), out.green = mix(a.green, b.green);
          out.blue = mix(a.blue, b.blue);
        } else {
          ThrowIf(colour.HLStoRGB(in->effect_ref, hls, &out));
        }
        out.alpha = row[x].alpha;
        row[x] = out;
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Regiontone>, cmd, in_data, out_data, params, output, extra);
}
