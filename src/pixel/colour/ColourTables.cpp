#include "pixel/colour/ColourTables.h"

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
  if (contrast > 127) contrast = 127;
  if (contrast < -128) contrast = -128;
  const float factor =
      contrast > 0 ? 128.0f / float(128 - contrast) : float(contrast + 128) / 128.0f;
  for (int i = 0; i < 256; ++i) {
    const float v = float(table[i] - 128) * factor + 128.0f;
    table[i] = uint8_t(v < 0.0f ? 0 : v > 255.0f ? 255 : int32_t(v));
  }
}

}  // namespace colour
