// The one record every convolution of the program describes its filter in, and its builder: which
// of four loop families runs (KernelKind) and that family's weights.
#pragma once

#include <cstdint>

namespace convolve {

enum KernelKind : int32_t {
  kCustomKernel = 0,  // integer weights, divided by a divisor
  kBoxBlur = 1,       // running sums, blended by a strength
  kGaussian = 2,      // separable, double precision
  kSharpen = 3,       // separable unsharp mask, double precision
};

constexpr int kCustomWeights = 225;  // room for 15 x 15
constexpr int kMaxTaps = 201;        // a radius of 100 each side

struct ConvolutionKernel {
  int32_t kind = kCustomKernel;
  int16_t scale = 0;   // kind 0: the divisor as entered
  int16_t offset = 0;  // kind 0: kept in the kernel file; no loop adds it
  int16_t level = 0;   // kind 1: strength 0..10; kind 3: index into kSharpenAmounts
  int16_t width = 1;   // taps across (kind 2: the Gaussian's real width)
  int16_t height = 1;  // taps down
  int16_t count = 1;   // width x height as first computed; informational
  struct Custom {
    int16_t weights[kCustomWeights];  // row by row from the top, each row left to right
    int32_t divisor;
  };
  struct Separable {
    double horizontal[kMaxTaps];  // kind 1: [0] the horizontal, [1] the vertical weight
    double vertical[kMaxTaps];
    double centre;
  };
  union {
    Custom custom;
    Separable separable;
  };
  ConvolutionKernel() : separable{} {}
};

extern const double kSharpenAmounts[11];

// Fills the whole record from two radii and the small parameters; for kind 0 the caller has put
// the integer weights in already.
void BuildGaussianKernel(ConvolutionKernel& kernel, int16_t rx, int16_t ry, int16_t level,
                         int16_t scale, int16_t offset, int32_t kind);
void BuildGaussianWeights(ConvolutionKernel::Separable& weights, int16_t rx, int16_t ry,
                          int16_t& width, int16_t& height);
void BuildSharpenKernel(ConvolutionKernel::Separable& weights, int16_t rx, int16_t ry,
                        int16_t level);

}  // namespace convolve
