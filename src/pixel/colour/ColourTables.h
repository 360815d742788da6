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

}  // namespace colour
