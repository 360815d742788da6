/*
 * Fills 256-entry tables that map one byte to another. Brightness and levels write every entry
 * afresh, while contrast reshapes what the table already holds and so needs it filled first.
 */
#include "pixel/colour/ColourTables.h"

#include <cmath>

namespace colour {

void IdentityTable(ByteTable table) {
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
}

void BuildBrightnessTable(ByteTable table, int32_t offset) {
  for (int i = 0; i < 256; ++i) {
    const int32_t v = i + offset;
    table[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

void BuildContrastTable(ByteTable table, int32_t contrast) {
  if (contrast == 0) return;
  // Stopping at 127 keeps the divisor at 1 or more. A contrast of 64 gives factor 2: entry 100
  // becomes 72, and 200 becomes 272, held to 255.
  if (contrast > 127) contrast = 127;
  if (contrast < -128) contrast = -128;
  const float factor =
      contrast > 0 ? 128.0f / float(128 - contrast) : float(contrast + 128) / 128.0f;
  for (int i = 0; i < 256; ++i) {
    const float v = float(table[i] - 128) * factor + 128.0f;
    table[i] = uint8_t(v < 0.0f ? 0 : v > 255.0f ? 255 : int32_t(v));
  }
}

void BuildLevelsTable(const LevelsSettings& s, ByteTable table) {
  for (int i = 0; i < 256; ++i) {
    // Testing both ends first leaves only inputs strictly between them for the last branch, so its
    // divisor is positive.
    if (i <= s.inputBlack) {
      table[i] = uint8_t(s.outputBlack);
    } else if (i >= s.inputWhite) {
      table[i] = uint8_t(s.outputWhite);
    } else {
      // The divisor and the output range as single precision, the power and the sum as double.
      const float x = float(i - s.inputBlack) / float(s.inputWhite - s.inputBlack);
      // With full ranges and gamma 200, input 51 gives 0.2 squared times 255 = 10.2, stored as 10.
      double v =
          std::pow(double(x), s.gamma * 0.01) * double(float(s.outputWhite - s.outputBlack)) +
          s.outputBlack;
      if (v > 255.0) v = 255.0;
      table[i] = uint8_t(int32_t(v));
    }
  }
}

int16_t GammaFromSlider(int32_t position) {
  return int16_t(100.0 * std::pow(10.0, (position - 100) * 0.01));
}

// Both directions truncate, so a round trip can lose a step: position 150 gives 316, which gives
// 149. The gamma must be above 0 for the logarithm.
int32_t SliderFromGamma(int16_t gamma) { return int32_t(100.0 * std::log10(gamma * 0.01) + 100.0); }

}  // namespace colour
