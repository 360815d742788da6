// Swirl Warp's noise by rows. A pixel's noise is PerlinNoise3 at (column term, row term, frame
// term), so the lattice cell, fraction and S-curve of each are worked once: per column and octave
// for the frame, per row, and per frame. Along a row the columns of one lattice cell share their
// eight gradients, and with them the products of the row's and the frame's fractions, so a pixel
// is left with the products of its own fractions, the sums in their order and the lerps: the
// operations of PerlinNoise3 on the same values, in the same order, so the same doubles.
#pragma once

#include "plugins/AELib/PerlinNoise.h"

#include <cstdint>

namespace fx {

// One coordinate of the lattice: the cell's two corners, the two fractions and the S-curve.
struct SwirlAxis {
  int32_t i0, i1;
  double r0, r1, s;
};

// As PerlinNoise3 sets up each coordinate.
inline SwirlAxis MakeSwirlAxis(double c) {
  const double v = c + 100000.0;
  const int iv = int(v);
  SwirlAxis a;
  a.i0 = iv & 255;
  a.i1 = (a.i0 + 1) & 255;
  a.r0 = v - iv;
  a.r1 = a.r0 - 1.0;
  a.s = a.r0 * a.r0 * (3.0 - 2.0 * a.r0);
  return a;
}

// The eight corners of one cell of a row: the x gradient, and the row's and the frame's products
// (ry g1, rz g2), corner k = (x, y, z) bits from the lowest; with the row's and frame's S-curves.
struct SwirlCell {
  double g0[8], v[8], w[8];
  double sy, sz;
};

SwirlCell MakeSwirlCell(const aelib::NoiseTables& t, int32_t bx0, int32_t bx1, const SwirlAxis& y,
                        const SwirlAxis& z);

// The columns of one row inside one lattice cell: sum[i] += weight x noise (its magnitude when
// turbulent), as the scalar octave sum adds them, or sum[i] = that term for the first octave
// (first). r0, r1 and s are the columns' x terms.
void SwirlNoiseRun(const SwirlCell& c, const double* r0, const double* r1, const double* s,
                   double weight, bool turbulent, bool first, int32_t count, double* sum);

// The AVX2 build of the run (same operations, four columns a step), where the processor has it;
// the positions and the sample take their AVX2 rows then too. SwirlAllowAvx2(false) keeps to the
// SSE2 rows (the tests run both).
bool SwirlAvx2Runs();
void SwirlAllowAvx2(bool allowed);
void SwirlNoiseRunAvx2(const SwirlCell& c, const double* r0, const double* r1, const double* s,
                       double weight, bool turbulent, bool first, int32_t count, double* sum);

// The source positions of a row's pixels, as SourcePosition gives them for v = at + scale x
// ((sum x norm + offset) x gain x 2), or for v = at where the group is off (sum is null), with
// at = base + i step for pixel i (whole numbers: the row or the column written).
void SwirlPositions(const double* sum, double norm, double offset, double gain, double base,
                    double step, double scale, int32_t size, int32_t count, int32_t* out);

// The bilinear sample of the program's sampler (whole-pixel neighbours weighted by the 8-bit
// fractions, each term rounded by Div255) at each pixel's 16.16 (sx, sy), all of them on the
// layer of width x height pixels at src: [0, (width - 1) x 65536] and [0, (height - 1) x 65536].
void SwirlSampleRow(const uint8_t* src, int32_t rowBytes, int32_t width, int32_t height,
                    const int32_t* sx, const int32_t* sy, int32_t count, uint8_t* out);

}  // namespace fx
