// The FX-brush engine's lookup tables and its random generator. Per-grain work reads these
// instead of dividing or counting bits, so a stroke gives the same bytes on every build.
#pragma once

#include <cstdint>

// One of the up to four pixels a grain touches: eight sub-pixel row bytes and their set bits.
struct FXGrainCellMask {
  uint8_t rows[8];
  uint32_t count;
  uint32_t reserved;  // keeps the table at 4,096 bytes
};
static_assert(sizeof(FXGrainCellMask) == 16, "grain cell masks are 16 bytes");

// For each sub-pixel offset (dy * 8 + dx): top-left, top-right, bottom-left, bottom-right.
struct FXGrainMask {
  FXGrainCellMask cells[4];
};

constexpr int32_t kFXFeatherNone = 0;
constexpr int32_t kFXFeatherEdge = 1;
constexpr int32_t kFXFeatherCenter = 2;
constexpr int32_t kFXFeatherUpper = 3;
constexpr int32_t kFXFeatherLower = 4;

// 256 entries: 255 * exp(-3.5 * ((255 - i) / 255)^2), truncated.
void BuildFXFeatherCurve(uint8_t curve[256]);
// 256 rows (feather width) x 256 columns (position across the stroke).
void BuildFXFeatherTable(int32_t featherType, uint8_t table[65536]);
// [a * 256 + b]: (b + 1) * 256 / (a + 1) when b < a, else 255.
void BuildFXDivisionTable(uint8_t table[65536]);
void BuildFXGrainMaskTable(FXGrainMask table[64]);
void BuildFXBitCountTable(uint8_t table[65536]);
// 256 16.16 factors: 65,536 * exp(-4 * ((255 - i) / 255)^2), truncated.
void BuildFXSpeedTable(int32_t table[256]);

// The minimal standard generator: state * 16,807 mod (2^31 - 1).
class FXRandom {
 public:
  void Seed(uint32_t seed) { mState = seed; }
  uint32_t Next();
  uint32_t State() const { return mState; }

 private:
  uint32_t mState = 42;
};
