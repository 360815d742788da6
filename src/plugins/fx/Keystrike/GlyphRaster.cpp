#include "plugins/fx/Keystrike/GlyphRaster.h"

#include <algorithm>

namespace fx {

void BitRaster::Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, bool ink) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) Set(x, y, ink);
}

void BitRaster::Invert(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) Set(x, y, !Get(x, y));
}

void BitRaster::ClearRow(int32_t y) {
  std::fill_n(bits + intptr_t(y) * stride, stride, uint8_t(0));
}

void AccumulateCoverage(const BitRaster& r, int32_t s, int32_t limit, aelib::ChannelBuffer& c) {
  const int32_t add = 256 >> (2 * s);
  const int32_t w = std::min(limit, r.width);
  for (int32_t Y = 0; Y < r.height; ++Y) {
    const int32_t cy = Y >> s;
    if (cy >= c.Height()) break;
    const uint8_t* row = r.bits + intptr_t(Y) * r.stride;
    for (int32_t X = 0; X < w; ++X) {
      if (!((row[X >> 3] >> (7 - (X & 7))) & 1)) continue;
      const int32_t cx = X >> s;
      if (cx >= c.Width()) continue;
      uint8_t& v = c.At(cx, cy);
      v = uint8_t(std::min(255, v + add));
    }
  }
}

}  // namespace fx
