#include "pixel/convolve/ConvolutionKernel.h"

#include <cmath>

namespace convolve {

const double kSharpenAmounts[11] = {-1.0, 0.05, 0.07, 0.09, 0.12, 0.15, 0.17, 0.2, 0.4, 0.7, 1.0};

namespace {

// One side of a Gaussian whose sigma is the radius, cut where a tap would weigh below 1 % of the
// sum so far; writes the 2n + 1 normalised taps centred at n and answers n.
int GaussianSide(double* out, int16_t radius) {
  double g[100];
  double sum = 1.0;
  g[0] = 1.0;
  int n = 0;
  if (radius > 0) {
    const double r = radius;
    for (int i = 1; i < 100; ++i) {
      // exp through exp2, so every build evaluates the same function.
      const double gi = std::exp2(1.4426950408889634 * (-double(i) * i / (2.0 * r * r)));
      const double trial = sum + 2.0 * gi;
      if (gi / trial < 0.01) break;
      g[i] = gi;
      sum = trial;
      n = i;
    }
  }
  for (int j = 0; j <= n; ++j) out[n - j] = out[n + j] = g[j] / sum;
  return n;
}

}  // namespace

void BuildGaussianWeights(ConvolutionKernel::Separable& weights, int16_t rx, int16_t ry,
                          int16_t& width, int16_t& height) {
  const int ny = GaussianSide(weights.vertical, ry);
  int nx = ny;
  if (rx == ry) {
    for (int i = 0; i < 2 * ny + 1; ++i) weights.horizontal[i] = weights.vertical[i];
  } else {
    nx = GaussianSide(weights.horizontal, rx);
  }
  width = int16_t(2 * nx + 1);
  height = int16_t(2 * ny + 1);
}

void BuildSharpenKernel(ConvolutionKernel::Separable& weights, int16_t rx, int16_t ry,
                        int16_t level) {
  const int width = 2 * rx + 1, height = 2 * ry + 1;
  const int hx = (rx + 1) / 2, hy = (ry + 1) / 2;
  // A box whose hx outer taps count half sums to 1; the vertical taps carry the negative amount.
  const double a = 1.0 / (width - hx);
  for (int i = 0; i < width; ++i) weights.horizontal[i] = (i < hx || i >= width - hx) ? a / 2 : a;
  const double b = -kSharpenAmounts[level] / a;
  double sum = 0.0;
  for (int i = 0; i < height; ++i) {
    weights.vertical[i] = (i < hy || i >= height - hy) ? b / 2 : b;
    sum += weights.vertical[i];
  }
  weights.centre = 1.0 - sum;
}

void BuildGaussianKernel(ConvolutionKernel& kernel, int16_t rx, int16_t ry, int16_t level,
                         int16_t scale, int16_t offset, int32_t kind) {
  kernel.level = level;
  kernel.scale = scale;
  kernel.offset = offset;
  kernel.kind = kind;
  const int16_t limit = kind == kCustomKernel ? 7 : 100;
  if (rx > limit) rx = limit;
  if (ry > limit) ry = limit;
  kernel.width = int16_t(2 * rx + 1);
  kernel.height = int16_t(2 * ry + 1);
  kernel.count = int16_t(kernel.width * kernel.height);
  switch (kind) {
    case kCustomKernel:
      kernel.custom.divisor = scale;
      break;
    case kBoxBlur:
      kernel.separable.horizontal[0] = kernel.width == 1 ? 0.0 : 1.0 / kernel.width;
      kernel.separable.horizontal[1] = kernel.height == 1 ? 0.0 : 1.0 / kernel.height;
      break;
    case kGaussian:
      BuildGaussianWeights(kernel.separable, rx, ry, kernel.width, kernel.height);
      break;
    case kSharpen:
      if (level >= 0 && level <= 10) BuildSharpenKernel(kernel.separable, rx, ry, level);
      break;
    default:
      break;
  }
}

}  // namespace convolve
