/*
 * Fills the lookup tables that stand in for exponentials, divisions and bit counts, and steps the
 * random generator. Each builder overwrites the whole of an array its caller owns and keeps
 * nothing between calls, so the builders can run in any order. The generator alone carries state,
 * one word from call to call.
 */
#include "paint/fxbrush/FXTables.h"

#include <cmath>
#include <cstring>

void BuildFXFeatherCurve(uint8_t curve[256]) {
  for (int i = 0; i < 256; ++i) {
    const double d = double(255 - i) / 255.0;
    curve[i] = uint8_t(int32_t(255.0 * std::exp(-3.5 * d * d)));
  }
}

namespace {

// Edge feathering with w 64 at c 16 gives h 32 and 16 * 256 / 32 = 128, which the curve turns into
// 107. A zero width fails the tests before its division.
int32_t FeatherProfile(int32_t type, int32_t w, int32_t c) {
  const int32_t h = w / 2;
  const int32_t r = 255 - c;
  switch (type) {
    case kFXFeatherEdge:
      if (c < h) return c * 256 / h;
      if (r < h) return r * 256 / h;
      return 255;
    case kFXFeatherCenter: {
      const int32_t e = c < 128 ? 128 - c : c - 128;
      return e < h ? e * 256 / h : 255;
    }
    case kFXFeatherUpper:
      return c < w ? c * 256 / w : 255;
    case kFXFeatherLower:
      return r < w ? r * 256 / w : 255;
    default:
      return 255;
  }
}

}  // namespace

void BuildFXFeatherTable(int32_t featherType, uint8_t table[65536]) {
  uint8_t curve[256];
  BuildFXFeatherCurve(curve);
  for (int32_t w = 0; w < 256; ++w) {
    for (int32_t c = 0; c < 256; ++c) {
      int32_t v = FeatherProfile(featherType, w, c);
      v = v < 0 ? 0 : v > 255 ? 255 : v;
      table[w * 256 + c] = curve[v];
    }
  }
}

void BuildFXDivisionTable(uint8_t table[65536]) {
  // (b + 1) / (a + 1) * 256 is exact in doubles whenever it is whole, so integer division matches.
  for (int32_t a = 0; a < 256; ++a)
    for (int32_t b = 0; b < 256; ++b)
      table[a * 256 + b] = b < a ? uint8_t((b + 1) * 256 / (a + 1)) : uint8_t(255);
}

void BuildFXGrainMaskTable(FXGrainMask table[64]) {
  // The round spot: bits of its 6 x 6 square, row by row, bit 5 = column 0.
  static const uint8_t kSpot[6] = {0x0C, 0x1E, 0x3F, 0x3F, 0x1E, 0x0C};
  // The loops below only set bits and add to counts, so the entries must start at zero.
  std::memset(table, 0, sizeof(FXGrainMask) * 64);
  for (int32_t dy = 0; dy < 8; ++dy) {
    for (int32_t dx = 0; dx < 8; ++dx) {
      FXGrainMask& m = table[dy * 8 + dx];
      for (int32_t row = 0; row < 6; ++row) {
        for (int32_t col = 0; col < 6; ++col) {
          if (!(kSpot[row] & (0x20 >> col))) continue;
          const int32_t sx = dx + col, sy = dy + row;  // on the 16 x 16 grid of 2 x 2 pixels
          // With dx 7, column 3 falls on sx 10: the right-hand cell, bit 0x20.
          FXGrainCellMask& cell = m.cells[(sy >> 3) * 2 + (sx >> 3)];
          cell.rows[sy & 7] |= uint8_t(0x80 >> (sx & 7));
          ++cell.count;
        }
      }
    }
  }
}

void BuildFXBitCountTable(uint8_t table[65536]) {
  table[0] = 0;
  for (uint32_t i = 1; i < 65536; ++i) table[i] = uint8_t(table[i >> 1] + (i & 1));
}

void BuildFXSpeedTable(int32_t table[256]) {
  for (int i = 0; i < 256; ++i) {
    const double d = double(255 - i) / 255.0;
    table[i] = int32_t(65536.0 * std::exp(-4.0 * d * d));
  }
}

// A state of 0 would stay 0. From 42 the first answer is 705,894.
uint32_t FXRandom::Next() {
  // Schrage's split: 16,807 * state never leaves 32 bits signed.
  const int32_t kM = 2147483647, kA = 16807, kQ = 127773, kR = 2836;
  int32_t s = int32_t(mState);
  s = kA * (s % kQ) - kR * (s / kQ);
  if (s < 0) s += kM;
  mState = uint32_t(s);
  return mState;
}
