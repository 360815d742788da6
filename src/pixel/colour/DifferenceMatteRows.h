// Difference mattes: a matte from how far two images' colours differ, per pixel, by RGB or by
// hue, saturation and value, with a soft ramp below each threshold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colour {

// Entries 0 .. t 0, 255 above; with softness s a ramp over the k = t s / 255 entries up to t.
void BuildDifferenceTable(uint8_t (&table)[256], int32_t threshold, int32_t softness);

// Hue, saturation and value as bytes, each truncated (hue scaled from degrees by 255 / 360).
void RGBToHSVBytes(uint8_t r, uint8_t g, uint8_t b, uint16_t& hue, uint16_t& saturation,
                   uint16_t& value);

// One matte row: pixels of a and b (B,G,R,A) compared; where every component differs by less than
// its threshold the matte is the mean of the three table entries, else 255. The matte goes into
// byte 3 of a 32-bit destination pixel or into the byte of an 8-bit one.
struct DifferenceRow {
  const uint16_t* thresholds;  // t0 red or hue, t1 green or saturation, t2 blue or value
  const uint8_t* tables;       // 768 bytes, one table per threshold
  bool hsv;
};
void DifferenceMatteRow(const uint8_t* a, const uint8_t* b, uint8_t* destination,
                        bool destination32, int32_t width, const DifferenceRow& how);

}  // namespace colour
