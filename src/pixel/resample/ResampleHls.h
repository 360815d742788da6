// Hue, lightness and saturation (double hexcone) for the non-separable modes Hue, Saturation,
// Color and Luminance.
//
// The way back truncates to bytes, so the precision at which each quantity is held moves results by
// one level for many pixels. Each mode fixes it per quantity in its Precision struct: a "single"
// quantity is rounded to float when formed, a "double" one stays as computed. Every operation
// computes in double on its operands as they are held. Do not let the compiler contract or widen
// (the tree builds with -ffp-contract=off and SSE maths on every target).
#pragma once

#include <cstdint>

#include "pixel/resample/ResamplePixel.h"

namespace resample {

// 1/255 rounded to single precision, a little above 1/255, so a grey scales back to itself.
constexpr float kHlsByteScale = 1.0f / 255.0f;

// Which pixel gives each component (true: the sample) and how each quantity is held.
struct HlsHue {
  static constexpr bool kHueFromSample = true, kSatFromSample = false, kLightFromSample = false;
  static constexpr bool kHueDeltaSingle = false, kHueSingle = false, kSatDeltaSingle = false;
  static constexpr bool kLightSingle = true;
  static constexpr bool kRedSingle = true, kGreenSingle = true, kBlueSingle = false;
};
struct HlsSaturation {
  static constexpr bool kHueFromSample = false, kSatFromSample = true, kLightFromSample = false;
  static constexpr bool kHueDeltaSingle = false, kHueSingle = true, kSatDeltaSingle = true;
  static constexpr bool kLightSingle = true;
  static constexpr bool kRedSingle = false, kGreenSingle = true, kBlueSingle = true;
};
struct HlsColor {
  static constexpr bool kHueFromSample = true, kSatFromSample = true, kLightFromSample = false;
  static constexpr bool kHueDeltaSingle = true, kHueSingle = true, kSatDeltaSingle = true;
  static constexpr bool kLightSingle = true;
  static constexpr bool kRedSingle = false, kGreenSingle = true, kBlueSingle = true;
};
struct HlsLuminance {
  static constexpr bool kHueFromSample = false, kSatFromSample = false, kLightFromSample = true;
  static constexpr bool kHueDeltaSingle = true, kHueSingle = true, kSatDeltaSingle = true;
  static constexpr bool kLightSingle = false;
  static constexpr bool kRedSingle = false, kGreenSingle = true, kBlueSingle = true;
};

inline double HoldAs(bool single, double v) { return single ? double(float(v)) : v; }

// The colour fractions of one pixel with its maximum and minimum.
struct HlsFractions {
  float r, g, b;
  float max, min;
  int order;  // which line of the hue table matched, 0..5
};

inline HlsFractions MakeHlsFractions(const Pixel32<Argb32>& p) {
  HlsFractions f;
  f.r = float(double(p.b[1]) * double(kHlsByteScale));
  f.g = float(double(p.b[2]) * double(kHlsByteScale));
  f.b = float(double(p.b[3]) * double(kHlsByteScale));
  // The table's order of comparisons; the first matching line decides.
  if (f.r >= f.g) {
    if (f.g >= f.b) {
      f.order = 0, f.max = f.r, f.min = f.b;
    } else if (f.b >= f.r) {
      f.order = 1, f.max = f.b, f.min = f.g;
    } else {
      f.order = 2, f.max = f.r, f.min = f.g;
    }
  } else {
    if (f.r >= f.b) {
      f.order = 3, f.max = f.g, f.min = f.b;
    } else if (f.b >= f.g) {
      f.order = 4, f.max = f.b, f.min = f.r;
    } else {
      f.order = 5, f.max = f.g, f.min = f.r;
    }
  }
  return f;
}

// Hue in sextants, 0 <= H < 6; a grey gives 0 (red).
inline double HlsHueOf(const HlsFractions& f, bool deltaSingle) {
  const double d = HoldAs(deltaSingle, double(f.max) - double(f.min));
  if (d == 0.0) return 0.0;
  const double r = f.r, g = f.g, b = f.b;
  switch (f.order) {
    case 0:
      return 1.0 - (r - g) / d;
    case 1:
      return 5.0 - (b - r) / d;
    case 2:
      return (r - b) / d + 5.0;
    case 3:
      return (g - r) / d + 1.0;
    case 4:
      return (b - g) / d + 3.0;
    default:
      return 3.0 - (g - b) / d;
  }
}

// Exact in double; L < 0.5 holds exactly when the max and min bytes add up to at most 254.
inline double HlsLightOf(const HlsFractions& f) { return (double(f.max) + double(f.min)) * 0.5; }

inline double HlsSatOf(const HlsFractions& f, bool deltaSingle) {
  const double d = HoldAs(deltaSingle, double(f.max) - double(f.min));
  if (d == 0.0) return 0.0;
  if (HlsLightOf(f) < 0.5) return d / double(float(double(f.max) + double(f.min)));
  return d / ((2.0 - double(f.max)) - double(f.min));
}

inline uint8_t HlsChannelByte(bool single, double v) {
  const double scaled = HoldAs(single, v) * 255.0;
  // In range up to rounding: a hair below 0 truncates to 0, a hair above 1 still gives 255.
  const int32_t t = scaled <= 0.0 ? 0 : (scaled >= 255.0 ? 255 : int32_t(scaled));
  return uint8_t(t);
}

// (H, L, Sat) back to three colour bytes; a boundary value of H belongs to the lower segment.
template <class Precision>
inline void HlsToBytes(double h, double l, double sat, uint8_t out[3]) {
  double m2;
  if (sat == 0.0) {
    m2 = l;
  } else if (l < 0.5) {
    m2 = (sat + 1.0) * l;
  } else {
    m2 = (sat + l) - sat * l;
  }
  const double hi = double(float(m2));
  const double lo = double(float((l + l) - hi));
  auto mix = [&](double t) { return (hi - lo) * t + lo; };
  double r, g, b;
  if (h <= 1.0) {
    r = hi, g = mix(h), b = lo;
  } else if (h <= 2.0) {
    r = mix(2.0 - h), g = hi, b = lo;
  } else if (h <= 3.0) {
    r = lo, g = hi, b = mix(h - 2.0);
  } else if (h <= 4.0) {
    r = lo, g = mix(4.0 - h), b = hi;
  } else if (h <= 5.0) {
    r = mix(h - 4.0), g = lo, b = hi;
  } else {
    r = hi, g = lo, b = mix(6.0 - h);
  }
  out[0] = HlsChannelByte(Precision::kRedSingle, r);
  out[1] = HlsChannelByte(Precision::kGreenSingle, g);
  out[2] = HlsChannelByte(Precision::kBlueSingle, b);
}

// The blend colour of sample s and destination d under the mode that Precision describes.
template <class Precision>
inline void HlsBlend(const Pixel32<Argb32>& s, const Pixel32<Argb32>& d, uint8_t out[3]) {
  const HlsFractions fs = MakeHlsFractions(s);
  const HlsFractions fd = MakeHlsFractions(d);
  const HlsFractions& fh = Precision::kHueFromSample ? fs : fd;
  const HlsFractions& fsat = Precision::kSatFromSample ? fs : fd;
  const HlsFractions& fl = Precision::kLightFromSample ? fs : fd;
  const double h = HoldAs(Precision::kHueSingle, HlsHueOf(fh, Precision::kHueDeltaSingle));
  const double sat = HlsSatOf(fsat, Precision::kSatDeltaSingle);
  const double l = HoldAs(Precision::kLightSingle, HlsLightOf(fl));
  HlsToBytes<Precision>(h, l, sat, out);
}

}  // namespace resample
