/*
 * Compares two rows of 32-bit pixels and writes one matte byte per pixel: 255 where any component
 * differs by its threshold or more, otherwise the average of three table entries. The components
 * are red, green and blue, or hue, saturation and value from RGBToHSVBytes. BuildDifferenceTable
 * makes a single table of 256 entries, and the row function reads three laid end to end.
 */
#include "pixel/colour/DifferenceMatteRows.h"

namespace colour {

// Entries up to t become 0 and the rest 255; s then turns the last k entries up to t into a rising
// ramp. With t = 100 and s = 51, k is 20: entry 81 is 12, entry 82 is 25 and entry 100 is 255.
void BuildDifferenceTable(uint8_t (&table)[256], int32_t t, int32_t s) {
  for (uint8_t& v : table) v = 255;
  if (t >= 0)
    for (int32_t i = 0; i <= t && i < 256; ++i) table[i] = 0;
  if (s == 0) return;
  const int32_t k = (t * s) / 255;
  if (k < 1) return;
  // The accumulator grows by the single-precision step, so the last entry may be 254.
  const float step = float(255.0 / k);
  double accumulator = 255.0 / k;
  for (int32_t i = t - k + 1; i <= t; ++i) {
    // t may lie beyond the table, so the ramp is stepped in full but stored only inside it.
    if (i >= 0 && i < 256) table[i] = uint8_t(int32_t(accumulator));
    accumulator += step;
  }
}

void RGBToHSVBytes(uint8_t r, uint8_t g, uint8_t b, uint16_t& hue, uint16_t& saturation,
                   uint16_t& value) {
  const float k = 1.0f / 255.0f;
  const float rs = r * k, gs = g * k, bs = b * k;
  float max = rs, min = rs;
  if (gs > max) max = gs;
  if (bs > max) max = bs;
  if (gs < min) min = gs;
  if (bs < min) min = bs;
  double h = -1.0, s = 0.0;
  if (max != 0.0f) {
    // The saturation's difference in double, the hue's divisor in single precision: the
    // truncations below see the difference ((5, 1, 1) has saturation 203, not 204).
    const double difference = double(max) - double(min);
    const float delta = float(difference);
    s = difference / max;
    if (s != 0.0) {
      if (rs == max)
        h = (double(gs) - bs) / delta;
      else if (gs == max)
        h = (double(bs) - rs) / delta + 2.0;
      else
        h = (double(rs) - gs) / delta + 4.0;
      h *= 60.0;
      if (h < 0.0) h += 360.0;
    }
  }
  // A colour without hue still has h at -1 and ends as 0, the same as red. Pure green is 120
  // degrees and becomes 85.
  const int32_t hv = int32_t(h * 0.7083356944523149);
  hue = uint16_t(hv <= 0 ? 0 : hv > 255 ? 255 : hv);
  saturation = uint16_t(int32_t(s * 255.0));
  value = uint16_t(int32_t(double(max) * 255.0));
}

void DifferenceMatteRow(const uint8_t* a, const uint8_t* b, uint8_t* d, bool destination32,
                        int32_t width, const DifferenceRow& how) {
  const uint16_t* t = how.thresholds;
  for (int32_t x = 0; x < width; ++x, a += 4, b += 4) {
    uint32_t d0, d1, d2;  // differences of the t0, t1 and t2 components
    if (how.hsv) {
      uint16_t ha, sa, va, hb, sb, vb;
      RGBToHSVBytes(a[2], a[1], a[0], ha, sa, va);
      RGBToHSVBytes(b[2], b[1], b[0], hb, sb, vb);
      d0 = ha > hb ? ha - hb : hb - ha;  // hues are not wrapped round the circle
      d1 = sa > sb ? sa - sb : sb - sa;
      d2 = va > vb ? va - vb : vb - va;
    } else {
      d0 = a[2] > b[2] ? a[2] - b[2] : b[2] - a[2];
      d1 = a[1] > b[1] ? a[1] - b[1] : b[1] - a[1];
      d2 = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
    }
    uint8_t value = 255;
    if (d0 < t[0] && d1 < t[1] && d2 < t[2])
      value = uint8_t((how.tables[d0] + how.tables[256 + d1] + how.tables[512 + d2]) / 3);
    // A 32-bit destination gets the matte in its fourth byte and keeps the other three.
    if (destination32)
      d[4 * x + 3] = value;
    else
      d[x] = value;
  }
}

}  // namespace colour
