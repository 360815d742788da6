// The scalar reference rows of the convolution engine, the definition the vector rows are held to.
#pragma once

#include <cstdint>

namespace convolve {

constexpr int32_t kMaxRowTaps = 201;
constexpr int32_t kMaxCustomRows = 15;

namespace reference {
namespace {

inline void FirStep(const double* in, double* out, int32_t count, int32_t step, const double* w,
                    int32_t taps) {
  for (int32_t j = 0; j < count; ++j) {
    double sum = 0.0;
    for (int32_t t = 0; t < taps; ++t) sum = sum + w[t] * in[j + t * step];
    out[j] = sum;
  }
}

inline void FirColumn(const double* const* rows, double* out, int32_t count, const double* w,
                      int32_t taps) {
  for (int32_t j = 0; j < count; ++j) {
    double sum = 0.0;
    for (int32_t t = 0; t < taps; ++t) sum = sum + w[t] * rows[t][j];
    out[j] = sum;
  }
}

// The separable passes' two stores of a sum to a byte.
inline uint8_t StoreTruncated(double d) {
  return uint8_t(d < 0.0 ? 0 : d > 255.0 ? 255 : int32_t(d));
}
inline uint8_t StoreRounded(double d) {
  return uint8_t(d < 0.0 ? 0 : d > 254.5 ? 255 : int32_t(d + 0.5));
}

inline void Custom16(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step,
                     const int16_t* w, int32_t kw, int32_t kh, int32_t divisor) {
  for (int32_t j = 0; j < count; ++j) {
    int16_t sum = 0;
    for (int32_t r = 0; r < kh; ++r)
      for (int32_t i = 0; i < kw; ++i) {
        const int16_t k = w[r * kw + i];
        if (k == 0) continue;
        sum = int16_t(uint16_t(sum) +
                      uint16_t(k == 1 ? rows[r][j + i * step] : k * rows[r][j + i * step]));
      }
    int32_t v = sum;
    if (divisor > 1) v /= divisor;
    out[j] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

}  // namespace
}  // namespace reference
}  // namespace convolve
