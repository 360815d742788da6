// "Channel Noise": seeded noise with its own amplitude for each of red, green, blue and alpha.
// The generator and the Channel Noise switch behave as in the Noise effect: reseeded at every
// render, one draw per pixel shared by the channels, or a draw per channel.
#include "plugins/frame/EffectFrame.h"

#include <initializer_list>

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("Bandgrain");
constexpr const char* kDescription = VISTREL_ABOUT(
    "The Channel Noise filter adds noise to multiple channels with independent values.");

uint32_t gState = 0;

int32_t ShortDraw() {
  gState = gState * 214013u + 2531011u;
  return int32_t((gState >> 16) & 0x7FFF);
}

struct Amplitudes {
  int32_t red, green, blue, alpha;  // 0 to 255
};

template <bool PerChannel, bool Clip>
PF_Err PF_CALL NoisePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Amplitudes& k = *static_cast<const Amplitudes*>(refcon);
  const int32_t shared = PerChannel ? 0 : ShortDraw();
  auto apply = [&](uint8_t v, int32_t amp) {
    const int32_t r = PerChannel ? ShortDraw() : shared;
    const int32_t x = v + r % (2 * amp + 1) - amp;
    return Clip ? ClampByte(x) : uint8_t(uint32_t(x) & 0xFF);
  };
  out->red = apply(in->red, k.red);
  out->green = apply(in->green, k.green);
  out->blue = apply(in->blue, k.blue);
  out->alpha = apply(in->alpha, k.alpha);
  return PF_Err_NONE;
}

// ((v * 255) / 200) >> 16 without the 32-bit overflow that 200 % (13107200 x 255) would bring.
int32_t AmplitudeOf(PF_Fixed v) { return int32_t((int64_t(v) * 255 / 200) >> 16); }

PF_Err DeclareParams(ParamAdder& p) {
  for (const char* name : {"Red Noise", "Green Noise", "Blue Noise", "Alpha Noise"})
    if (PF_Err err = p.FixedSlider(name, 0, 200, 0, 100, 0, 1)) return err;
  if (PF_Err err = p.Slider("Seed", 0, 10000, 0, 10000, 0)) return err;
  if (PF_Err err = p.Checkbox("Channel Noise", false)) return err;
  if (PF_Err err = p.Checkbox("Clipping", true)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  Amplitudes amps{AmplitudeOf(FixedValue(params, 1)), AmplitudeOf(FixedValue(params, 2)),
                  AmplitudeOf(FixedValue(params, 3)), AmplitudeOf(FixedValue(params, 4))};
  gState = uint32_t(SliderValue(params, 5));
  const bool perChannel = CheckboxValue(params, 6), clip = CheckboxValue(params, 7);
  const PF_IteratePixelFunc fn = perChannel
                                     ? (clip ? NoisePixel<true, true> : NoisePixel<true, false>)
                                     : (clip ? NoisePixel<false, true> : NoisePixel<false, false>);
  return IterateAndBlend(in_data, params, output, &amps, fn, 8);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
