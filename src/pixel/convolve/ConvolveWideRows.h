// The vector text of the convolution rows, once over a lane type V (SSE2 or AVX2 registers); the
// including file instantiates it for its width. Each lane holds one output and sees the
// reference's operations in the reference's order; the tail goes through the reference.
#pragma once

#include <cstdint>

#include "pixel/convolve/ConvolveReference.h"

namespace convolve {
namespace wide {
namespace {

// Eight registers of sums at once: an addition waits four cycles for the one before it in its
// lane, so eight chains keep both adders busy.
constexpr int32_t kChains = 8;

template <class V>
void FirStep(const double* in, double* out, int32_t count, int32_t step, const double* w,
             int32_t taps) {
  constexpr int32_t n = V::kDoubles;
  int32_t j = 0;
  for (; j + kChains * n <= count; j += kChains * n) {
    typename V::D a[kChains];
    for (int32_t c = 0; c < kChains; ++c) a[c] = V::ZeroD();
    const double* p = in + j;
    for (int32_t t = 0; t < taps; ++t, p += step) {
      const typename V::D k = V::SetD(w[t]);
      for (int32_t c = 0; c < kChains; ++c) a[c] = V::AddD(a[c], V::MulD(k, V::LoadD(p + c * n)));
    }
    for (int32_t c = 0; c < kChains; ++c) V::StoreD(out + j + c * n, a[c]);
  }
  for (; j + n <= count; j += n) {
    typename V::D a = V::ZeroD();
    const double* p = in + j;
    for (int32_t t = 0; t < taps; ++t, p += step)
      a = V::AddD(a, V::MulD(V::SetD(w[t]), V::LoadD(p)));
    V::StoreD(out + j, a);
  }
  reference::FirStep(in + j, out + j, count - j, step, w, taps);
}

template <class V>
void FirColumn(const double* const* rows, double* out, int32_t count, const double* w,
               int32_t taps) {
  constexpr int32_t n = V::kDoubles;
  int32_t j = 0;
  for (; j + kChains * n <= count; j += kChains * n) {
    typename V::D a[kChains];
    for (int32_t c = 0; c < kChains; ++c) a[c] = V::ZeroD();
    for (int32_t t = 0; t < taps; ++t) {
      const typename V::D k = V::SetD(w[t]);
      const double* p = rows[t] + j;
      for (int32_t c = 0; c < kChains; ++c) a[c] = V::AddD(a[c], V::MulD(k, V::LoadD(p + c * n)));
    }
    for (int32_t c = 0; c < kChains; ++c) V::StoreD(out + j + c * n, a[c]);
  }
  for (; j + n <= count; j += n) {
    typename V::D a = V::ZeroD();
    for (int32_t t = 0; t < taps; ++t)
      a = V::AddD(a, V::MulD(V::SetD(w[t]), V::LoadD(rows[t] + j)));
    V::StoreD(out + j, a);
  }
  const double* tail[kMaxRowTaps];
  for (int32_t t = 0; t < taps; ++t) tail[t] = rows[t] + j;
  reference::FirColumn(tail, out + j, count - j, w, taps);
}

// Sums of 16-bit lanes wrap as the reference's int16_t sums do; the quotient of two integers
// below 2^15 in single precision truncates to the integer quotient (its rounding error stays
// below the 1 / divisor a non-integer quotient keeps from the next integer).
template <class V>
void Custom16(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step,
              const int16_t* w, int32_t kw, int32_t kh, int32_t divisor) {
  constexpr int32_t n = V::kWords;
  int32_t j = 0;
  const typename V::F d = V::SetF(float(divisor));
  for (; j + n <= count; j += n) {
    typename V::I sum = V::ZeroI();
    for (int32_t r = 0; r < kh; ++r) {
      const uint8_t* p = rows[r] + j;
      for (int32_t i = 0; i < kw; ++i, p += step) {
        const int16_t k = w[r * kw + i];
        if (k == 0) continue;
        sum = V::AddI16(sum, V::MulI16(V::LoadBytesAsWords(p), V::SetI16(k)));
      }
    }
    if (divisor > 1) sum = V::DivideTrunc16(sum, d);
    V::StoreWordsAsBytesClamped(out + j, sum);
  }
  const uint8_t* tail[kMaxCustomRows];
  for (int32_t r = 0; r < kh; ++r) tail[r] = rows[r] + j;
  reference::Custom16(tail, out + j, count - j, step, w, kw, kh, divisor);
}

}  // namespace
}  // namespace wide
}  // namespace convolve
