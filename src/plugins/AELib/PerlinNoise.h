// Gradient noise over the module's tables (a permutation and gradients of one, two and three
// dimensions), built on first use from a fixed seed, so a pattern is the same on every build.
#pragma once

#include <cstdint>

namespace aelib {

struct NoiseTables {
  int32_t permutation[514];
  double g1[514];
  double g2[514][2];
  double g3[514][3];
};

// The tables, built when first asked for.
const NoiseTables& Noise();
// Three-dimensional noise, roughly -1 to 1; 0 at lattice points.
double PerlinNoise3(double x, double y, double z);
// One-dimensional noise over the same tables (built by the caller's first Noise()).
double Noise1D(double x);

}  // namespace aelib
