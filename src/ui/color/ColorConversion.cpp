/*
 * Converts colours between RGB and HSV in float and scales 16-bit channels with integers. RGBToHSV
 * and HSVToRGB both split the hue circle into six sectors, and both pass their results through
 * ToChannel, which cuts fractions off instead of rounding.
 */
#include "ui/color/ColorConversion.h"

#include <cmath>
#include <cstdint>

namespace {

// Truncates a fraction scaled to 0..65535 toward zero; the float never leaves that range for inputs
// in 0..1, the clamp only keeps a stray rounding from wrapping.
UInt16 ToChannel(float fraction) {
  const float scaled = fraction * 65535.0f;
  // Written as a negated test so that a NaN gives 0 too.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 65535.0f) return 65535;
  return UInt16(scaled);
}

}  // namespace

HSVColor RGBToHSV(const RGBColor& rgb) {
  const float k = 1.0f / 65535.0f;
  const float r = float(rgb.red) * k;
  const float g = float(rgb.green) * k;
  const float b = float(rgb.blue) * k;
  const float max = std::fmax(r, std::fmax(g, b));
  const float min = std::fmin(r, std::fmin(g, b));
  const float delta = max - min;
  const float s = max == 0.0f ? 0.0f : delta / max;
  float h = 0.0f;
  // A grey has no hue and keeps 0; the test also keeps delta, the divisor below, from being zero.
  // Cyan has green as its maximum: 2 + 1 = 3, which is 180 degrees, stored as 32767.
  if (s != 0.0f) {
    if (r == max) {
      h = (g - b) / delta;
    } else if (g == max) {
      h = 2.0f + (b - r) / delta;
    } else {
      h = 4.0f + (r - g) / delta;
    }
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
    h *= 1.0f / 360.0f;
  }
  return HSVColor{ToChannel(h), ToChannel(s), ToChannel(max)};
}

RGBColor HSVToRGB(const HSVColor& hsv) {
  float h = float(hsv.hue) / 65535.0f;
  const float s = float(hsv.saturation) / 65535.0f;
  const float v = float(hsv.value) / 65535.0f;
  if (s == 0.0f) {
    const UInt16 grey = ToChannel(v);
    return RGBColor{grey, grey, grey};
  }
  if (h == 1.0f) h = 0.0f;  // the full circle is red again
  const float h6 = h * 6.0f;
  const int i = int(std::floor(h6));
  const float f = h6 - float(i);
  // Within a sector one channel holds v, one holds the floor p, and the third falls along q or
  // rises along t.
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  float r = v, g = t, b = p;
  switch (i) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  return RGBColor{ToChannel(r), ToChannel(g), ToChannel(b)};
}

UInt16 FixedToChannel(SInt32 fixed) {
  if (fixed <= 0) return 0;
  if (fixed >= 65536) return 65535;
  return UInt16((int64_t(fixed) * 65535) / 65536);
}

// Adds 1 from 32768 up, so 32767 stays and 65535 becomes 65536.
SInt32 ChannelToFixed(UInt16 channel) { return SInt32(channel) + (channel >> 15); }

UInt8 GrayLevel(const RGBColor& rgb) {
  // The weights add up to 256, so full white gives 255.
  return UInt8((77u * rgb.red + 150u * rgb.green + 29u * rgb.blue) >> 16);
}

UInt32 ScaleToRange(UInt16 x, UInt32 range) {
  return UInt32((uint64_t(x + (x >> 15)) * range) >> 16);
}

UInt16 ScaleFromRange(UInt32 v, UInt32 range) {
  if (range == 0) return 0;
  const uint64_t scaled = uint64_t(v) * 65535 / range;
  return scaled > 65535 ? 65535 : UInt16(scaled);
}
