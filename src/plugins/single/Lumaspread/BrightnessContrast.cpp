// "Brightness and Contrast": red, green and blue through one 256-entry table built from a
// brightness offset and a contrast slope about the middle of the range; alpha kept.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("Lumaspread");
constexpr const char* kDescription = VISTREL_ABOUT(
    "Brightness and Contrast allows you to independently adjust the brightness and contrast "
    "characteristics of your "
    "clip.");

struct Table {
  uint8_t entry[256];
};

// The offset is the percentage x 2.55 (2.55 / 65536 per 16.16 unit). The slope for a negative
// contrast falls linearly to almost 0 at -100 % (0.01 / 65536 per unit); for a positive one it is
// 1 / (1 - c'), with c' reaching 254/255 at +100 %, so the slope ends at 255.
void BuildTable(PF_Fixed brightness, PF_Fixed contrast, Table& t) {
  const float b = float(brightness) * 3.890991e-5f;
  const float s = contrast > 0 ? 1.0f / (1.0f - float(contrast) * 1.5198951e-7f)
                               : float(contrast) * 1.5258789e-7f + 1.0f;
  for (int h = 0; h < 256; ++h) {
    const float x = (float(h) - 127.5f) * s + b + 127.5f;
    t.entry[h] = x < 0.0f ? 0 : x > 255.0f ? 255 : uint8_t(x + 0.5f);
  }
}

PF_Err PF_CALL MapPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Table& t = *static_cast<const Table*>(refcon);
  out->alpha = in->alpha;
  out->red = t.entry[in->red];
  out->green = t.entry[in->green];
  out->blue = t.entry[in->blue];
  return PF_Err_NONE;
}

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.FixedSlider("Brightness", -100, 100, -100, 100, 0, 1)) return err;
  if (PF_Err err = p.FixedSlider("Contrast", -100, 100, -100, 100, 0, 1)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  Table table;
  BuildTable(FixedValue(params, 1), FixedValue(params, 2), table);
  return IterateAndBlend(in_data, params, output, &table, MapPixel, 3);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
