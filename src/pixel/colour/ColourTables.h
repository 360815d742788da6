// The byte tables of the colour adjustments: brightness and contrast.
#pragma once

#include <cstdint>

namespace colour {

using ByteTable = uint8_t[256];

void IdentityTable(ByteTable table);
// Entry i = i + offset clamped to 0..255; the identity for offset 0.
void BuildBrightnessTable(ByteTable table, int32_t offset);
// Spreads (c > 0) or gathers (c < 0) the entries about 128: factor 128 / (128 - c) or
// (c + 128) / 128, in single precision, truncated; c is clamped to -128..127; 0 leaves the table.
void BuildContrastTable(ByteTable table, int32_t contrast);

// One channel's levels: input black and white, output black and white, gamma x 100 (10..1000).
struct LevelsSettings {
  int16_t inputBlack = 0, inputWhite = 255, outputBlack = 0, outputWhite = 255, gamma = 100;
};
// Levels at or below input black give output black, at or above input white output white; in
// between x^(gamma / 100) of the output range above output black, truncated, at most 255.
void BuildLevelsTable(const LevelsSettings& settings, ByteTable table);
// The gamma slider's position 0..200 and the stored gamma x 100: 10^((s - 100) / 100) x 100.
int16_t GammaFromSlider(int32_t position);
int32_t SliderFromGamma(int16_t gamma);

}  // namespace colour
