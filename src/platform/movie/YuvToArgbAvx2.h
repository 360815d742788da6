// The 8-bit rows of YuvToArgb.cpp sixteen pixels a step in 256-bit lanes, for processors with
// AVX2: the same terms, truncations and clamps lane for lane, so the same bytes as the SSE2 rows.
#pragma once

#include <cstdint>

// The 16-bit form of the matrix (YuvToArgb.cpp's Matrix8).
struct Yuv8Lanes {
  int16_t cy, crv, cbuRest, cgu, cgv;
  int16_t yOffset;
};

// One or two rows (lines) on one chroma row, as YuvToArgb.cpp's Row8: the pixels from 0 up to a
// multiple of 16 converted; returns how many. sx: chroma's horizontal subsampling shift (0 or 1);
// bgra: the byte order; stream: stores past the caches (each out row 16-byte aligned).
int Yuv8RowsAvx2(const Yuv8Lanes& m, int sx, bool bgra, bool stream, int lines,
                 const uint8_t* const ys[2], const uint8_t* us, const uint8_t* vs,
                 const uint8_t* const as[2], int width, uint8_t* const out[2]);
