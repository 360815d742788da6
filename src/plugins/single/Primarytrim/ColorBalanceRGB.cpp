// "Color Balance (RGB)": an offset added to each of red, green and blue, limited to 0..255.
#include "plugins/frame/EffectFrame.h"

#include <initializer_list>

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("Primarytrim");
constexpr const char* kDescription = VISTREL_ABOUT(
    "Color Balance RGB changes the color of your clip by independently adding or subtracting from "
    "the Red, Green, or "
    "Blue values.");

struct Offsets {
  // The range -255 to 255 needs 16 bits; added to a channel in int arithmetic, the sum runs from
  // -255 to 510 without overflow.
  int16_t red, green, blue;
};

// The percentage x 2.55, truncated toward zero: -255 to 255 over the slider's range.
int16_t OffsetOf(PF_Fixed value) { return int16_t(int64_t(value) * 255 / 6553600); }

PF_Err PF_CALL BalancePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Offsets& o = *static_cast<const Offsets*>(refcon);
  out->alpha = in->alpha;
  // The clamp makes a channel stop at the end of its range instead of wrapping: 200 + 127 gives
  // 255, and 50 - 127 gives 0.
  out->red = ClampByte(in->red + o.red);
  out->green = ClampByte(in->green + o.green);
  out->blue = ClampByte(in->blue + o.blue);
  return PF_Err_NONE;
}

PF_Err DeclareParams(ParamAdder& p) {
  // The order of the names fixes the parameter numbers 1, 2 and 3 that Render reads, and the blend
  // control that follows becomes number 4.
  for (const char* name : {"Red", "Green", "Blue"})
    if (PF_Err err = p.FixedSlider(name, -100, 100, -100, 100, 0, 1)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  Offsets offsets{OffsetOf(FixedValue(params, 1)), OffsetOf(FixedValue(params, 2)),
                  OffsetOf(FixedValue(params, 3))};
  // The 4 is the number of the blend parameter, so it has to move if a slider is added before it.
  return IterateAndBlend(in_data, params, output, &offsets, BalancePixel, 4);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
