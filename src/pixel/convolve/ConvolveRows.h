// The rows of the convolution engine: the tap sums of the separable double-precision passes and of
// the integer custom kernel. Each has the scalar reference (the permanent definition) and SSE2 and
// AVX2 rows held to it byte for byte: the vector rows run the reference's operations in the
// reference's order, one output per lane, so every lane rounds as the reference does.
#pragma once

#include <cstddef>
#include <cstdint>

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

struct ConvolveRowFns {
  FirStepFn firStep;
  FirColumnFn firColumn;
  Custom16Fn custom16;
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
