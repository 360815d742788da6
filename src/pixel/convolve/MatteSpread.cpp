#include "pixel/convolve/MatteSpread.h"

#include <vector>

namespace convolve {

namespace {

struct Tables {
  uint8_t white[256] = {}, black[256] = {};
  // The single-precision accumulation never comes near an integer boundary, so it gives the
  // integer formulas exactly; the formulas are what this builds.
  Tables() {
    for (int i = 106; i < 255; ++i) white[i] = uint8_t(17 * (i - 105) / 10);
    white[255] = 255;
    for (int i = 0; i < 150; ++i) black[i] = uint8_t(17 * i / 10);
    for (int i = 150; i < 256; ++i) black[i] = 255;
  }
};
const Tables kTables;

}  // namespace

const uint8_t* BlurWhiteTable() { return kTables.white; }
const uint8_t* BlurBlackTable() { return kTables.black; }

void BlurMattePlane(const Plane& padded, const Plane& destination, int32_t r, MatteBlur kind,
                    uint32_t protectMask) {
  const int32_t w = destination.width, h = destination.height;
  if (w <= 0 || h <= 0 || r < 0) return;
  const bool wide = destination.depth == 32;
  const int32_t size = wide ? 4 : 1, side = 2 * r + 1;
  const uint32_t area = uint32_t(side) * uint32_t(side);
  const uint8_t* table = kind == MatteBlur::kWhite ? kTables.white : kTables.black;
  // The value a byte keeps: 32-bit White keeps 0 and Black 255; 8-bit the other way round.
  const uint8_t kept = (kind == MatteBlur::kWhite) == wide ? 0 : 255;
  uint8_t keep[4] = {0, 0, 0, 0};  // the protected bits of each byte
  if (wide)
    for (int b = 0; b < 4; ++b) keep[b] = uint8_t(protectMask >> (8 * b));

  // Column sums of the window rows for every padded column byte, moved down one row at a time.
  const int32_t n = padded.width * size;
  std::vector<uint32_t> columns(static_cast<size_t>(n), 0);
  for (int32_t j = 0; j < side; ++j) {
    const uint8_t* s = padded.pixels + j * padded.stride;
    for (int32_t i = 0; i < n; ++i) columns[size_t(i)] += s[i];
  }
  for (int32_t y = 0; y < h; ++y) {
    if (y > 0) {
      const uint8_t* out = padded.pixels + (y - 1) * padded.stride;
      const uint8_t* in = padded.pixels + (y - 1 + side) * padded.stride;
      for (int32_t i = 0; i < n; ++i) columns[size_t(i)] += uint32_t(in[i]) - out[i];
    }
    const uint8_t* centreRow = padded.pixels + (y + r) * padded.stride + r * size;
    uint8_t* d = destination.pixels + y * destination.stride;
    for (int32_t b = 0; b < size; ++b) {
      if (keep[b] == 0xFF) continue;
      const uint8_t k = keep[b];
      uint32_t sum = 0;
      for (int32_t i = 0; i < side; ++i) sum += columns[size_t(i * size + b)];
      for (int32_t x = 0; x < w; ++x) {
        if (x > 0)
          sum += columns[size_t((x - 1 + side) * size + b)] - columns[size_t((x - 1) * size + b)];
        const uint8_t c = centreRow[x * size + b];
        const uint32_t average = sum / area;
        const uint8_t value = c == kept ? kept : table[average > 255 ? 255 : average];
        uint8_t& out = d[x * size + b];
        out = uint8_t((value & ~k) | (out & k));
      }
    }
  }
}

}  // namespace convolve
