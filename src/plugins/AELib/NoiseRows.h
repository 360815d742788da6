// Gradient noise (PerlinNoise3) by rows. Where a pixel's noise is PerlinNoise3 at (a column's
// term, a row's term, a frame's term), the lattice cell, fraction and S-curve of each coordinate
// are worked once: per column, per row and per frame. Along a row the columns of one lattice cell
// share their eight gradients, and with them the products of the row's and the frame's
// fractions, so a pixel is left with the products of its own fractions, the sums in their order
// and the lerps: the operations of PerlinNoise3 on the same values, in the same order, so the same
// doubles.
#pragma once

#include "plugins/AELib/PerlinNoise.h"

#include <cstdint>

namespace aelib {

// One coordinate of the lattice: the cell's two corners, the two fractions and the S-curve.
struct NoiseAxis {
  int32_t i0, i1;
  double r0, r1, s;
};

// As PerlinNoise3 sets up each coordinate.
inline NoiseAxis MakeNoiseAxis(double c) {
  const double v = c + 100000.0;
  const int iv = int(v);
  NoiseAxis a;
  a.i0 = iv & 255;
  a.i1 = (a.i0 + 1) & 255;
  a.r0 = v - iv;
  a.r1 = a.r0 - 1.0;
  a.s = a.r0 * a.r0 * (3.0 - 2.0 * a.r0);
  return a;
}

// The columns of one row inside one lattice cell, the cell's x corners bx0 and bx1 with the row's
// and the frame's axes y and z: sum[i] += weight x noise (its magnitude with `magnitude`), as a
// scalar octave sum adds them, or sum[i] = that term for the first octave (first: 0 + n is n but
// for n = -0, which a caller must not tell apart). r0, r1 and s are the columns' x terms. The
// cell's eight corners (the x gradient, and the row's and the frame's products ry g1 and rz g2)
// are set up once a run. Two columns a step (SSE2), or four where the processor has AVX2.
void NoiseRun(const NoiseTables& t, int32_t bx0, int32_t bx1, const NoiseAxis& y,
              const NoiseAxis& z, const double* r0, const double* r1, const double* s,
              double weight, bool magnitude, bool first, int32_t count, double* sum);

// Whether the AVX2 rows run (NoiseRun's, and those of the effects that choose theirs with it).
// AllowNoiseRowsAvx2(false) keeps to the SSE2 rows, so that the tests run both.
bool NoiseRowsAvx2();
void AllowNoiseRowsAvx2(bool allowed);

}  // namespace aelib
