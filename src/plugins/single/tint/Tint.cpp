// "Tint": each colour channel remapped linearly so that 0 goes to the channel's value in one colour
// and 255 to its value in another, mixed with the unchanged channel by an amount. No blend pass:
// the amount plays that part.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("tint");
constexpr const char* kDescription =
    VISTREL_ABOUT("Tint changes the color information of your clip.");

struct Tables {
  uint8_t red[256], green[256], blue[256];
};

// f is the tint's weight in 16.16 (0 to 65536); each entry mixes i and the remapped e by it.
void BuildTable(int32_t black, int32_t white, PF_Fixed amount, uint8_t table[256]) {
  const int32_t f = amount / 100;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t e;
    if (i == 0) {
      e = black;
    } else if (i == 255) {
      e = white;
    } else {
      const float x = float(double(i) / 255.0 * double(white - black) + double(black));
      e = RoundToByte(x);
    }
    const int64_t mixed = int64_t(i) * (65536 - f) + int64_t(e) * f;
    table[i] = uint8_t(mixed >> 16);
  }
}

PF_Err PF_CALL TintPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Tables& t = *static_cast<const Tables*>(refcon);
  out->alpha = in->alpha;
  out->red = t.red[in->red];
  out->green = t.green[in->green];
  out->blue = t.blue[in->blue];
  return PF_Err_NONE;
}

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Color("Map Black to", PF_Pixel{255, 0, 0, 0})) return err;
  if (PF_Err err = p.Color("Map White to", PF_Pixel{255, 255, 255, 255})) return err;
  return p.FixedSlider("Amount to Tint", 0, 100, 0, 100, 0, 1);
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  const PF_Pixel black = ColorValue(params, 1), white = ColorValue(params, 2);
  const PF_Fixed amount = FixedValue(params, 3);
  Tables tables;
  BuildTable(black.red, white.red, amount, tables.red);
  BuildTable(black.green, white.green, amount, tables.green);
  BuildTable(black.blue, white.blue, amount, tables.blue);
  return IterateOutput(in_data, InputWorld(params), output, &tables, TintPixel);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
