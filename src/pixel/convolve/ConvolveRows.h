// The rows of the convolution engine: the tap sums of the separable double-precision passes and of
// the integer custom kernel. Each has the scalar reference (the permanent definition) and SSE2 and
// AVX2 rows held to it byte for byte: the vector rows run the reference's operations in the
// reference's order, one output per lane, so every lane rounds as the reference does. The byte
// rows of the Gaussian are the exception: a fixed-point estimate with proven margins decides most
// bytes, and the reference's own sum the rest (ByteTaps).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/convolve/ConvolveReference.h"

namespace convolve {

// out[j] = sum over t of w[t] x in[j + t x step], t = 0 .. taps - 1 in order, from 0.0.
using FirStepFn = void (*)(const double* in, double* out, int32_t count, int32_t step,
                           const double* w, int32_t taps);
// out[j] = sum over t of w[t] x rows[t][j], likewise.
using FirColumnFn = void (*)(const double* const* rows, double* out, int32_t count, const double* w,
                             int32_t taps);
// The custom kernel with 16-bit sums that wrap: for each byte j of count, sum over kernel rows r
// and columns i of w[r x kw + i] x rows[r][j + i x step] modulo 65536, then divided (truncating)
// when divisor > 1 and clamped to 0..255.
using Custom16Fn = void (*)(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step,
                            const int16_t* w, int32_t kw, int32_t kh, int32_t divisor);

// A pass of non-negative, symmetric weights over bytes, with the store of the loops: out[j] is
// the byte the reference gives for the double sum above (truncated, or rounded where `round`).
//
// The vector rows estimate the sum in fixed point: mirrored taps share one 16-bit weight q, so
// the estimate S = sum of q x (x + x') over 2^shift is two multiply-adds per pair of taps. The
// real sum lies within [S - below, S + above] / 2^shift, the margins counting every weight's
// rounding at the worst byte (255) and the double sum's own rounding. Where the store of both
// ends is one byte, that byte is the reference's; otherwise a window of one repeated byte takes
// flat[byte] and any other lane the reference's sum itself.
struct ByteTaps {
  const double* weights = nullptr;  // the reference's, taps of them
  int32_t taps = 0;
  bool round = false;
  int32_t shift = 0;
  int32_t pairs = 0;  // folded taps (x + x' for t < taps / 2, then the centre) by twos
  int32_t pairWeights[kMaxRowTaps / 4 + 2] = {};  // q of the first of a pair low, the second high
  int32_t addLow = 0, addHigh = 0;                // rounding bias less below, plus above
  uint8_t flat[256] = {};
};
// Fills taps for weights of a pass; false where the weights are not symmetric, odd in number
// (3 or more) and non-negative, or the estimate would not fit: the double rows then run.
bool PrepareByteTaps(const double* weights, int32_t taps, bool round, ByteTaps& out);

// out[j] for in[j + t x step] (in holding count + (taps - 1) x step bytes), and for rows[t][j].
using TapsStepFn = void (*)(const uint8_t* in, uint8_t* out, int32_t count, int32_t step,
                            const ByteTaps& taps);
using TapsColumnFn = void (*)(const uint8_t* const* rows, uint8_t* out, int32_t count,
                              const ByteTaps& taps);

struct ConvolveRowFns {
  FirStepFn firStep;
  FirColumnFn firColumn;
  Custom16Fn custom16;
  TapsStepFn tapsStep;  // null in the reference set, whose loops keep the double rows
  TapsColumnFn tapsColumn;
};

enum class ConvolveRowSet { kReference, kSse2, kAvx2 };
// The rows of a set (narrower where the processor caps it), and the set in use by the loops.
const ConvolveRowFns& ConvolveRowsOf(ConvolveRowSet set);
const ConvolveRowFns& ConvolveRows();
ConvolveRowSet ConvolveWidestRowSet();
void SetConvolveRowSet(ConvolveRowSet widest);  // the test switch
ConvolveRowSet ConvolveRowSetInUse();

namespace detail {
const ConvolveRowFns* Avx2Rows();  // null where the build has no AVX2 file
}

}  // namespace convolve
