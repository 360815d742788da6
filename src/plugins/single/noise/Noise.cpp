// "Noise": seeded noise on the components the Channels popup names: stored bytes, or hue,
// lightness and saturation, or luminance and chrominance through the host's colour callbacks.
//
// The generator is the C run time's linear congruential one, reseeded with "Seed" at every render
// and drawn in iterate's pixel order, so a frame's noise repeats exactly. With "Channel Noise" off
// one draw per pixel, made first, serves every component; with it on each component draws afresh.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("noise");
constexpr const char* kDescription =
    VISTREL_ABOUT("Noise randomly changes the pixel values throughout your clip.");

// The in-data block of the render in progress, for the colour callbacks.
PF_InData* gInData = nullptr;
uint32_t gState = 0;

int32_t ShortDraw() {
  gState = gState * 214013u + 2531011u;
  return int32_t((gState >> 16) & 0x7FFF);
}
int32_t LongDraw() {
  const int32_t high = ShortDraw();
  return high * 65536 + ShortDraw();
}
// -a to a from a draw r.
int32_t NoiseOf(int32_t r, int32_t a) { return r % (2 * a + 1) - a; }

struct NoiseRecord {
  int32_t byteAmp;  // 0 to 127
  int32_t unitAmp;  // 16.16, 0 to 0.5: lightness, saturation, luminance
  int32_t hueAmp;   // 16.16 degrees, up to 180
  int32_t iAmp, qAmp;
  bool channelNoise;
};

// Ranges with both ends included wrap with a period one longer than their span.
int32_t WrapRange(int32_t x, int32_t lo, int32_t hi) {
  const int64_t period = int64_t(hi) - lo + 1;
  if (x < lo) return int32_t(hi - (int64_t(hi) - x) % period);
  if (x > hi) return int32_t((int64_t(x) - lo) % period + lo);
  return x;
}
int32_t Limit(int32_t x, int32_t lo, int32_t hi) { return x < lo ? lo : x > hi ? hi : x; }

constexpr int32_t kFullTurn = 360 << 16;
constexpr int32_t kOne = 1 << 16;
constexpr int32_t kILimit = 39052, kQLimit = 34255;

// Bits of the components a function changes.
enum : unsigned {
  kA = 1,
  kR = 2,
  kG = 4,
  kB = 8,
  kH = 16,
  kL = 32,
  kS = 64,
  kY = 128,
  kI = 256,
  kQ = 512
};

template <unsigned Mask, bool Clip>
PF_Err PF_CALL BytePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const NoiseRecord& k = *static_cast<const NoiseRecord*>(refcon);
  const int32_t shared = k.channelNoise ? 0 : ShortDraw();
  auto apply = [&](uint8_t v) {
    const int32_t r = k.channelNoise ? ShortDraw() : shared;
    const int32_t x = v + NoiseOf(r, k.byteAmp);
    return Clip ? ClampByte(x) : uint8_t(uint32_t(x) & 0xFF);
  };
  *out = *in;
  if (Mask & kR) out->red = apply(in->red);
  if (Mask & kG) out->green = apply(in->green);
  if (Mask & kB) out->blue = apply(in->blue);
  if (Mask & kA) out->alpha = apply(in->alpha);
  return PF_Err_NONE;
}

template <unsigned Mask, bool Clip>
PF_Err PF_CALL HLSPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const NoiseRecord& k = *static_cast<const NoiseRecord*>(refcon);
  const int32_t shared = k.channelNoise ? 0 : LongDraw();
  auto draw = [&](int32_t amp) { return NoiseOf(k.channelNoise ? LongDraw() : shared, amp); };
  PF_HLS_Pixel hls;
  if (const PF_Err err = gInData->utils->colorCB.RGBtoHLS(gInData->effect_ref, in, hls)) return err;
  // The hue wraps in both tables.
  if (Mask & kH) hls[0] = WrapRange(hls[0] + draw(k.hueAmp), 0, kFullTurn);
  auto unit = [&](int32_t x) { return Clip ? Limit(x, 0, kOne) : WrapRange(x, 0, kOne); };
  if (Mask & kL) hls[1] = unit(hls[1] + draw(k.unitAmp));
  if (Mask & kS) hls[2] = unit(hls[2] + draw(k.unitAmp));
  const PF_Err err = gInData->utils->colorCB.HLStoRGB(gInData->effect_ref, hls, out);
  out->alpha = in->alpha;
  return err;
}

template <unsigned Mask, bool Clip>
PF_Err PF_CALL YIQPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const NoiseRecord& k = *static_cast<const NoiseRecord*>(refcon);
  const int32_t shared = k.channelNoise ? 0 : LongDraw();
  auto draw = [&](int32_t amp) { return NoiseOf(k.channelNoise ? LongDraw() : shared, amp); };
  auto fit = [&](int32_t x, int32_t lo, int32_t hi) {
    return Clip ? Limit(x, lo, hi) : WrapRange(x, lo, hi);
  };
  PF_YIQ_Pixel yiq;
  if (const PF_Err err = gInData->utils->colorCB.RGBtoYIQ(gInData->effect_ref, in, yiq)) return err;
  if (Mask & kY) yiq[0] = fit(yiq[0] + draw(k.unitAmp), 0, kOne);
  if (Mask & kI) yiq[1] = fit(yiq[1] + draw(k.iAmp), -kILimit, kILimit);
  if (Mask & kQ) yiq[2] = fit(yiq[2] + draw(k.qAmp), -kQLimit, kQLimit);
  const PF_Err err = gInData->utils->colorCB.YIQtoRGB(gInData->effect_ref, yiq, out);
  out->alpha = in->alpha;
  return err;
}

template <bool Clip>
struct Table {
  static constexpr PF_IteratePixelFunc kFunctions[kChannels17Count + 1] = {
      nullptr,
      BytePixel<kR | kG | kB, Clip>,
      BytePixel<kR | kG | kB | kA, Clip>,
      BytePixel<kR, Clip>,
      BytePixel<kG, Clip>,
      BytePixel<kB, Clip>,
      BytePixel<kA, Clip>,
      nullptr,
      HLSPixel<kH | kL | kS, Clip>,
      HLSPixel<kH, Clip>,
      HLSPixel<kL, Clip>,
      HLSPixel<kS, Clip>,
      nullptr,
      YIQPixel<kY | kI | kQ, Clip>,
      YIQPixel<kY, Clip>,
      YIQPixel<kI | kQ, Clip>,
      YIQPixel<kI, Clip>,
      YIQPixel<kQ, Clip>,
  };
};

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Popup("Channels", kChannels17, kChannels17Choices, kChRGB)) return err;
  if (PF_Err err = p.FixedSlider("Noise", 0, 100, 0, 100, 0, 1)) return err;
  if (PF_Err err = p.Slider("Seed", 0, 10000, 0, 10000, 0)) return err;
  if (PF_Err err = p.Checkbox("Channel Noise", false)) return err;
  if (PF_Err err = p.Checkbox("Clipping", true)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  const int64_t v = FixedValue(params, 2);
  const int64_t e = v / 200;
  NoiseRecord record{int32_t((v * 255 / 200) >> 16),
                     int32_t(e),
                     int32_t(e * 360),
                     int32_t((e * kILimit) >> 16),
                     int32_t((e * kQLimit) >> 16),
                     CheckboxValue(params, 4)};
  gState = uint32_t(SliderValue(params, 3));
  const int32_t channels = PopupValue(params, 1);
  const bool clip = CheckboxValue(params, 5);
  PF_IteratePixelFunc fn = nullptr;
  if (channels >= 1 && channels <= kChannels17Count)
    fn = clip ? Table<true>::kFunctions[channels] : Table<false>::kFunctions[channels];
  // A value the menu cannot give (a separator, or beyond the list) renders the input unchanged.
  if (!fn) fn = BytePixel<0, true>;
  return IterateAndBlend(in_data, params, output, &record, fn, 6);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
