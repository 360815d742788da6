// The six rows that shape a fractal noise, "Detail", "Scale", "Bias", "Gain", "Black Clip" and
// "White Clip", stand together in this order in every noise effect: an effect places the block at
// its first row and names the rows through it.
#pragma once

#include <cstdint>

namespace aelib {

template <int32_t kFirst>
struct NoiseShapeRows {
  static constexpr int32_t kDetail = kFirst, kScale = kFirst + 1, kBias = kFirst + 2,
                           kGain = kFirst + 3, kBlackClip = kFirst + 4, kWhiteClip = kFirst + 5;
  // The row after the block.
  static constexpr int32_t kEnd = kFirst + 6;
};

}  // namespace aelib
