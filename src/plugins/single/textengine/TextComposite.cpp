#include "plugins/single/textengine/TextComposite.h"

namespace text {

namespace {

constexpr PF_ModeFlags kAlphaStraight = 1;

}  // namespace

void ColorizeCoverage(const uint8_t* coverage, int32_t width, int32_t height, PF_Pixel color,
                      void* dest, int32_t rowBytes) {
  uint8_t* row = static_cast<uint8_t*>(dest);
  for (int32_t y = 0; y < height; ++y, row += rowBytes) {
    PF_Pixel* p = reinterpret_cast<PF_Pixel*>(row);
    const uint8_t* c = coverage + intptr_t(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      p[x] = c[x] ? PF_Pixel{c[x], color.red, color.green, color.blue} : PF_Pixel{0, 0, 0, 0};
    }
  }
}

PF_XferMode TransferMode(int32_t modeIndex) {
  static const PF_XferMode kModes[] = {PF_Xfer_IN_FRONT, PF_Xfer_DARKEN,     PF_Xfer_LIGHTEN,
                                       PF_Xfer_ADD,      PF_Xfer_DIFFERENCE, PF_Xfer_MULTIPLY,
                                       PF_Xfer_SCREEN};
  return modeIndex >= 1 && modeIndex <= 7 ? kModes[modeIndex - 1] : PF_Xfer_IN_FRONT;
}

void TransferWorld(PF_InData* in_data, int32_t modeIndex, float opacity, PF_EffectWorld* dest,
                   PF_EffectWorld* source) {
  const PF_Rect r{0, 0, int16_t(source->height), int16_t(source->width)};
  PF_CompositeMode mode{};
  mode.xfer = TransferMode(modeIndex);
  mode.rand_seed = 2003332927;
  mode.opacity = uint8_t(opacity * 2.55f);
  mode.rgb_only = 0;
  in_data->utils->transfer_rect(in_data->effect_ref, in_data->quality, kAlphaStraight,
                                in_data->field, &r, source, &mode, nullptr, 0, 0, dest);
}

}  // namespace text
