// The ramp every keyer turns its key value into alpha with, and the "Merge Matte" rule that
// combines that alpha with the one the input already has. Each keyer deliverable compiles its own
// copy of these routines.
#pragma once

#include <cstdint>

namespace keyer {

// 256 alphas indexed by a key value 0..255.
struct MatteRamp {
  uint8_t entry[256];
};

// 0 below the smaller threshold, 255 from the larger one up, and between them a rise built by
// repeated addition of a single-precision step (not i * step: the two differ at some indices).
// The thresholds may come in either order; values outside 0..255 are limited to it.
void BuildMatteRamp(MatteRamp& ramp, int32_t a, int32_t b);

// Every entry v becomes 255 - v.
void InvertMatteRamp(MatteRamp& ramp);

// "Merge Matte" popup values.
enum : int32_t { kMergeNone = 1, kMergeDarker = 2, kMergeLighter = 3 };
// "View" popup values.
enum : int32_t { kViewComp = 1, kViewMatte = 2, kViewSource = 3, kViewReference = 4 };

// The matte m merged with the input alpha a: None keeps m, Darker the smaller, Lighter the larger.
// Other modes answer `other`, which each keyer picks (m, or the alpha already in place).
inline uint8_t MergeMatte(uint8_t m, uint8_t a, int32_t mode, uint8_t other) {
  switch (mode) {
    case kMergeNone:
      return m;
    case kMergeDarker:
      return m < a ? m : a;
    case kMergeLighter:
      return m > a ? m : a;
    default:
      return other;
  }
}

}  // namespace keyer
