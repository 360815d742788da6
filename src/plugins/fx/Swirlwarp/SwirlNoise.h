// What the two Swirl Warp effects share: the octaves of a noise group and the group's evolution,
// the integral of its mutation rate from time 0 (sampled again on every render).
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace fx {

struct SwirlOctaves {
  int32_t count = 0;
  double weights[64] = {};
  double norm = 0, offset = 0;
  double frequency = 0;  // of the first octave; each next one doubles it
};

// Octaves from the base frequency S = (e^(6.93147181 scale) - 1) / 1024, weights falling by
// detail, while the frequency stays at most 1 and the weight at least 0.01 (64 at most).
SwirlOctaves MakeSwirlOctaves(double scale, double detail, bool turbulent);

// Each group's evolution: (e^(5 rate) - 1) summed over the time steps before the current time,
// the current rate for the remainder, plus the group's offset. The rates are checked out at each
// step in the order given. out[k] belongs to rateIndex[k].
void SwirlEvolutions(const PF_ParamIndex* rateIndex, const PF_Fixed* currentRate,
                     const PF_Fixed* offset, int32_t groups, double* out);

// A source position of the layer: trunc(v x 65536) held to [0, (size - 1) x 65536].
PF_Fixed SourcePosition(double v, int32_t size);

}  // namespace fx
