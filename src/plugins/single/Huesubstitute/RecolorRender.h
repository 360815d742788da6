// Replace Color: a selection from the distance of each pixel's hue, lightness and saturation to
// a key colour (three weight tables and a softness curve, built once per render), then one of three
// per-pixel functions: recolour the selection, write it into alpha, or show it as a grey mask.
#pragma once

#include "platform/pfsdk/PFInterface.h"

namespace recolor {

struct RecolorSettings {
  PF_Pixel key;
  PF_Fixed hueTolerance, lightnessTolerance, saturationTolerance, softness;  // percent, 16.16
  bool invert;
  PF_Fixed hueTransform;                             // degrees, 16.16
  PF_Fixed lightnessTransform, saturationTransform;  // percent, 16.16
};

struct RecolorState {
  PF_InData* in_data;
  PF_Fixed keyH, keyL, keyS;            // the key's RGBtoHLS: degrees, fractions of 1
  PF_Fixed tolH, tolL, tolS, softness;  // 16.16 fractions of 1
  bool invert;
  float hueShift;             // degrees, 0 <= shift < 360
  float lightT, satT;         // -1..1
  uint16_t hueWeight[257];    // index 256 = 180 degrees
  uint16_t lightWeight[257];  // index 256 = a difference of 1.0
  uint16_t satWeight[257];
  uint8_t selection[256];
};

// Everything of the state but the key colour's HLS, which needs the host.
void FillRecolorState(RecolorState& state, PF_InData* in_data, const RecolorSettings& settings);

// The angle brought into 0 <= a < 360 degrees (16.16 in and out).
PF_Fixed NormalizeAngle(PF_Fixed angle);

void BuildSelectionTables(RecolorState& state);

// The selection 0..255 of a pixel from its RGBtoHLS values.
uint8_t SelectionOf(const RecolorState& state, const PF_HLS_Pixel hls);

PF_Err PF_CALL SelectionMaskPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);
PF_Err PF_CALL SelectionAlphaPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);
PF_Err PF_CALL RecolorPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* in, PF_Pixel* out);

}  // namespace recolor
