// The Gaussian kernel record of the classic blurs: single-precision weights in a locked host
// handle, living for one render.
#pragma once

#include "plugins/frame/FilterPass.h"

namespace classic {

struct BlurKernel {
  int32_t length = 0;  // number of weights, 2 * radius + 1
  int32_t radius = 0;  // the centre index
  float* weights = nullptr;
  PF_Handle handle = nullptr;
};

// The radius of the kernel for a standard width sigma: the host's ceil of 3 sigma, in double.
int32_t GaussianRadius(float sigma);

// Obtains and locks a handle for `length` weights; false (and the record without a handle) when
// the host has no memory.
bool InitKernel(BlurKernel& kernel, int32_t length);

// Fills exp(-(i - r)^2 / sigma^2) through the host's exp, then divides by the sum. No factor 2 in
// the exponent: the weights fall to 1/e at sigma.
void FillGaussianWeights(BlurKernel& kernel, float sigma);

// Sums in double from 0.0, then divides each weight by the sum; nothing for a count of 0 or less.
void NormalizeKernel(float* weights, int32_t count);

// Unlocks and disposes of the kernel's handle when it holds one.
void ReleaseKernel(BlurKernel& kernel);

// The kernel of a Gaussian of standard width sigma: InitKernel, then the weights. False when no
// handle could be had.
bool MakeGaussianKernel(BlurKernel& kernel, float sigma);

}  // namespace classic
