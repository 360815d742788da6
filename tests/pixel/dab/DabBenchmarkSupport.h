// The dab benchmarks' stroke: a 64 x 64 soft round tip stamped 10,000 times along a line across a
// 1920 x 1080 frame of random opaque colours.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "pixel/dab/DabRecord.h"

namespace dab::bench {

constexpr int kWidth = 1920, kHeight = 1080, kTip = 64, kDabs = 10000;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
const RGBColor kColour = {0xE000, 0x6000, 0x2000};  // an orange

// An opaque frame of random colours (the frame under the stroke and its base).
inline const std::vector<uint8_t>& Frame() {
  static std::vector<uint8_t> frame = [] {
    std::vector<uint8_t> f(kBytes);
    uint32_t s = 0x12345678u;
    for (size_t i = 0; i < kBytes; ++i) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      f[i] = (i & 3) == 3 ? 255 : uint8_t(s >> 11);
    }
    return f;
  }();
  return frame;
}

// Full coverage inside radius 16, a smooth fall to 0 at radius 32.
inline const std::vector<uint8_t>& Tip() {
  static std::vector<uint8_t> tip = [] {
    std::vector<uint8_t> t(size_t(kTip) * kTip);
    for (int y = 0; y < kTip; ++y)
      for (int x = 0; x < kTip; ++x) {
        const double dx = x + 0.5 - kTip / 2, dy = y + 0.5 - kTip / 2;
        double v = (32.0 - std::sqrt(dx * dx + dy * dy)) / 16.0;
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        t[size_t(y) * kTip + size_t(x)] = uint8_t(std::lround(255.0 * v * v * (3 - 2 * v)));
      }
    return t;
  }();
  return tip;
}

struct Place {
  int x, y;
};
inline const std::vector<Place>& Places() {
  static std::vector<Place> places = [] {
    std::vector<Place> p(kDabs);
    for (int i = 0; i < kDabs; ++i)
      p[size_t(i)] = {i * (kWidth - kTip) / (kDabs - 1), i * (kHeight - kTip) / (kDabs - 1)};
    return p;
  }();
  return places;
}

inline DabSurface Surface(uint8_t* bytes, int32_t width, int32_t height, int32_t bytesPerPixel) {
  DabSurface s;
  s.mPixels = bytes;
  s.mRowBytes = width * bytesPerPixel;
  s.mBounds = {0, 0, int16_t(height), int16_t(width)};
  s.mPixelSize = 8 * bytesPerPixel;
  return s;
}

}  // namespace dab::bench
