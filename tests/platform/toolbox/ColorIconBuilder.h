// Builds 'cicn' records for tests: an indexed pixel map, its mask, a one-bit icon and a colour
// table, big-endian, with the offsets of each part so a test can damage one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/toolbox/Endian.h"

struct CicnColor {
  uint16_t value, red, green, blue;
};

struct CicnSpec {
  int width = 4, height = 2, depth = 8;
  int pixelRowBytes = 0;        // 0: the least that holds a row
  std::vector<uint8_t> pixels;  // width x height values (row-major)
  std::vector<uint8_t> mask;    // packed rows of (width + 7) / 8 bytes; empty: no mask
  std::vector<CicnColor> colors;
  bool deviceTable = false;
};

struct CicnLayout {
  size_t mask = 0, icon = 0, table = 0, pixels = 0, end = 0;
};

inline std::vector<uint8_t> BuildCicn(const CicnSpec& s, CicnLayout* layout = nullptr) {
  const int rowBytes = s.pixelRowBytes ? s.pixelRowBytes : (s.width * s.depth + 7) / 8;
  const int maskRowBytes = s.mask.empty() ? 0 : (s.width + 7) / 8;
  std::vector<uint8_t> b(82, 0);
  auto put16 = [&](size_t at, int v) { WriteBE16(&b[at], uint16_t(v)); };
  auto rect = [&](size_t at, int h, int w) {
    put16(at, 0);
    put16(at + 2, 0);
    put16(at + 4, h);
    put16(at + 6, w);
  };
  put16(4, 0x8000 | rowBytes);
  rect(6, s.height, s.width);
  put16(32, s.depth);
  put16(34, 1);
  put16(36, s.depth);
  put16(54, maskRowBytes);
  rect(56, s.height, s.width);
  put16(68, maskRowBytes);  // the one-bit icon: the mask's shape, all clear
  rect(70, s.height, s.width);
  CicnLayout l;
  l.mask = b.size();
  b.insert(b.end(), s.mask.begin(), s.mask.end());
  l.icon = b.size();
  b.insert(b.end(), size_t(maskRowBytes) * size_t(s.height), 0);
  l.table = b.size();
  b.resize(b.size() + 8 + s.colors.size() * 8, 0);
  put16(l.table + 4, s.deviceTable ? 0x8000 : 0);
  put16(l.table + 6, int(s.colors.size()) - 1);
  for (size_t i = 0; i < s.colors.size(); ++i) {
    const size_t at = l.table + 8 + i * 8;
    put16(at, s.colors[i].value);
    put16(at + 2, s.colors[i].red);
    put16(at + 4, s.colors[i].green);
    put16(at + 6, s.colors[i].blue);
  }
  l.pixels = b.size();
  b.resize(b.size() + size_t(rowBytes) * size_t(s.height), 0);
  for (int v = 0; v < s.height; ++v)
    for (int h = 0; h < s.width; ++h) {
      const int bit = h * s.depth;
      const uint8_t value = s.pixels.empty() ? 0 : s.pixels[size_t(v * s.width + h)];
      b[l.pixels + size_t(v * rowBytes + bit / 8)] |=
          uint8_t((value & ((1 << s.depth) - 1)) << (8 - s.depth - bit % 8));
    }
  l.end = b.size();
  if (layout) *layout = l;
  return b;
}
