// One colour at a time between 8-bit RGB and the floating-point colour models: HSL for the effect
// host's colour callbacks, intensity-hue-saturation for the motion tracker. Single precision
// throughout, as the callers' per-pixel loops expect; the back conversions truncate, so a colour
// with a hue can come back a level lower in a channel.
#pragma once

#include <cmath>

#include "platform/toolbox/MacTypes.h"

namespace pixel {

// Hue in degrees (0 up to 360; 999 for a grey), saturation and value in 0 .. 1, to 8-bit levels
// in the record's fields. A hue below 0 or at 420 and above leaves the record as it was.
inline void HSVToRGB(float hue, float saturation, float value, RGBColor& rgb) {
  const auto level = [](float c) { return UInt16(SInt32(255.0f * c)); };
  if (hue == 999.0f) {
    rgb.red = rgb.green = rgb.blue = level(value);
    return;
  }
  if (hue == 360.0f) hue = 0.0f;
  const float h = hue / 60.0f;
  int i = int(std::floor(h));
  const float f = h - float(i);
  const float p = value * (1.0f - saturation), q = value * (1.0f - saturation * f),
              t = value * (1.0f - saturation * (1.0f - f));
  if (i == 6) i = 0;
  float r, g, b;
  switch (i) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    case 5:
      r = value, g = p, b = q;
      break;
    default:
      return;
  }
  rgb.red = level(r), rgb.green = level(g), rgb.blue = level(b);
}

// 8-bit levels in the record's fields to hue in degrees (0 up to 360; 0 for a grey), saturation
// and lightness in 0 .. 1. False for a grey.
inline bool RGBToHSL(const RGBColor& rgb, float& hue, float& saturation, float& lightness) {
  const float r = float(double(rgb.red) / 255.0), g = float(double(rgb.green) / 255.0),
              b = float(double(rgb.blue) / 255.0);
  const float mx = std::fmax(r, std::fmax(g, b)), mn = std::fmin(r, std::fmin(g, b));
  const float delta = mx - mn;
  if (delta == 0.0f) {
    lightness = mx, saturation = 0.0f, hue = 0.0f;
    return false;
  }
  const float l = (mx + mn) * 0.5f;
  lightness = l;
  saturation = l < 0.5f ? (l - mn) / l : (mx - l) / (1.0f - l);
  // Red wins a tie with green or blue, green one with blue.
  float h = r == mx ? (g - b) / delta : g == mx ? 2.0f + (b - r) / delta : 4.0f + (r - g) / delta;
  h *= 60.0f;
  if (h < 0.0f) h += 360.0f;
  hue = h;
  return true;
}

// Hue in degrees, saturation and lightness in 0 .. 1 to 8-bit levels, through the hexcone.
inline void HSLToRGB(float hue, float saturation, float lightness, RGBColor& rgb) {
  float mx, mn;
  if (lightness < 0.5f) {
    mn = lightness * (1.0f - saturation);
    mx = 2.0f * lightness - mn;
  } else {
    mx = lightness + saturation * (1.0f - lightness);
    mn = 2.0f * lightness - mx;
  }
  // Black has no saturation to divide out.
  HSVToRGB(hue, mx > 0.0f ? (mx - mn) / mx : 0.0f, mx, rgb);
}

// Levels 0 .. 255 to intensity (0 .. 1), hue (a fraction of a turn, 0 up to 1) and saturation
// (the chroma, the distance from the grey axis); a grey has hue 0 and saturation 0.
inline void RGBToIHS(SInt32 red, SInt32 green, SInt32 blue, float& intensity, float& hue,
                     float& saturation) {
  constexpr float kUnit = 0.003921569f;
  const float r = float(red) * kUnit, g = float(green) * kUnit, b = float(blue) * kUnit;
  const float i = (r + g + b) * 0.33333334f;
  intensity = i;
  const float x = (r - i) * 1.5f, y = (g - b) * float(0.86602540378444);
  saturation = std::sqrt(x * x + y * y);
  // A grey has no hue, though its rounded intensity can leave x a hair off 0.
  if ((x == 0.0f && y == 0.0f) || (red == green && green == blue)) {
    if (red == green && green == blue) saturation = 0.0f;
    hue = 0.0f;
    return;
  }
  float h = std::atan2(y, x) * float(0.1591549430918955);
  if (h < 0.0f) h += 1.0f;
  hue = h < 1.0f ? h : 0.0f;  // a hair below 0 rounds up to a whole turn
}

}  // namespace pixel
