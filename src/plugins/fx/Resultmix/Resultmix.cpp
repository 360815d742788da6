// "Result Mix": placed after other effects, it mixes their result with the layer's source as it
// was before any effect, pixel by pixel, by a channel of a control layer: full control shows the
// effects, none the untouched layer.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>

namespace {

using namespace aelib;

enum { kControlLayer = 1, kChannel, kInvert, kStretch, kBlend, kParamCount };

// Both sides weighted by their alpha: a transparent side gives no colour.
PF_Pixel Mix(const PF_Pixel& u, const PF_Pixel& r, int32_t n) {
  // n and 255 - n add up to 255, so wu + wr stays within 255 * 255 and the next two lines divide
  // it by 255 with rounding. An opaque u against a transparent r at n = 128 gives alpha 127, and a
  // colour of 200 in u stays 200.
  const uint32_t wu = uint32_t(u.alpha) * uint32_t(255 - n), wr = uint32_t(r.alpha) * uint32_t(n);
  const uint32_t t = wu + wr + 128;
  const uint32_t a = (t + (t >> 8)) >> 8;
  // Small weights can round to alpha 0, which would make the divisor below zero.
  if (a == 0) return PF_Pixel{0, 0, 0, 0};
  auto channel = [&](uint8_t cu, uint8_t cr) {
    // Where alpha was rounded down the quotient can pass 255: weights of 382 in total give a = 1,
    // and a channel of 255 would come out as 382 without the limit.
    return uint8_t(std::min<uint32_t>((cu * wu + cr * wr) / (255 * a), 255));
  };
  return PF_Pixel{uint8_t(a), channel(u.red, r.red), channel(u.green, r.green),
                  channel(u.blue, r.blue)};
}

class Resultmix : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Layer(kControlLayer, "Control Layer", 0),
        Popup(kChannel, "Control Channel", 6, "Alpha|Luminance|Brightness|Red|Green|Blue")
            .Default(kControlAlpha),
        Checkbox(kInvert, "Control", "Invert Control"),
        Checkbox(kStretch, "Stretch Layer", "Stretch On").On(),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    LayerCheckout control(kControlLayer);
    // With no control layer there is nothing to mix by, so this is settled before any buffer is
    // allocated.
    if (!control.World()) return LeaveInput();
    // The host answers the input layer with its frame before any effect.
    LayerCheckout source(0);
    mProgress.Init(mHeight);
    FrameBuffer mixer;
    mixer.Allocate(mWidth, mHeight);
    // The control layer is brought into a buffer of the output's size, so the loop can read it at
    // the same x and y as the output.
    mixer.CopyFrom(control.World(), mParams[kStretch]->u.bd.value != 0);

    const PF_InData* in = InData();
    const PF_EffectWorld* untouched = source.World();
    const int32_t ox = in->pre_effect_source_origin_x, oy = in->pre_effect_source_origin_y;
    const int32_t channel = mParams[kChannel]->u.pd.value;
    const bool invert = mParams[kInvert]->u.bd.value != 0;
    const PF_Rect area = mOutput->extent_hint;
    // Rows of the input and the output are indexed with the same x, so the loop stays within the
    // smaller of the two.
    const int32_t w = std::min(mWidth, input->width), h = std::min(mHeight, input->height);
    const int32_t left = std::max<int32_t>(area.left, 0), top = std::max<int32_t>(area.top, 0);
    const int32_t right = std::min<int32_t>(area.right, w);
    const int32_t bottom = std::min<int32_t>(area.bottom, h);
    for (int32_t y = top; y < bottom; ++y) {
      const PF_Pixel* c = mixer.Row(y);
      const PF_Pixel* r = PixelIn(input, 0, y);
      PF_Pixel* out = mOutputBuffer.Row(y);
      const int32_t uy = y - oy;
      for (int32_t x = left; x < right; ++x) {
        // Mix relies on n lying in 0 .. 255, because it converts 255 - n to unsigned.
        int32_t n = std::clamp(ControlValue(c[x], channel), 0, 255);
        if (invert) n = 255 - n;
        const int32_t ux = x - ox;
        // Earlier effects may have moved or enlarged the frame. With an origin of 20, x = 20 reads
        // source column 0, while x = 5 falls at -15 and counts as transparent, as does every pixel
        // when there is no source world.
        const bool inside =
            untouched && ux >= 0 && uy >= 0 && ux < untouched->width && uy < untouched->height;
        const PF_Pixel u = inside ? *PixelIn(untouched, ux, uy) : PF_Pixel{0, 0, 0, 0};
        out[x] = Mix(u, r[x], n);
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Resultmix>, cmd, in_data, out_data, params, output, extra);
}
