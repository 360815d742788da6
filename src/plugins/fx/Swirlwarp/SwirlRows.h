// Swirl Warp's rows after the noise (NoiseRows.h): the source positions from the displacement
// sums, and the bilinear sample, two or four pixels a step (AVX2 where NoiseRowsAvx2 says so).
#pragma once

#include <cstdint>

namespace fx {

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
