// Fixed-point helpers of the framework and its effects.
#pragma once

#include <cstdint>

namespace aelib {

// a x b / c with a 64-bit product, rounded to nearest with halves away from zero; -1 when c is 0
// or the result does not fit (the system's MulDiv).
constexpr int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const uint64_t ap = uint64_t(p < 0 ? -p : p), ac = uint64_t(c < 0 ? -int64_t(c) : int64_t(c));
  const uint64_t q = (ap + ac / 2) / ac;
  if (q > uint64_t(INT32_MAX) + (negative ? 1 : 0)) return -1;
  return negative ? int32_t(-int64_t(q)) : int32_t(q);
}

// v truncated toward zero and held to lo..hi, whatever v is: beyond int's range, infinite or not a
// number (then lo), as a table index must be.
constexpr int32_t ClampedTrunc(double v, int32_t lo, int32_t hi) {
  if (!(v > double(lo))) return lo;
  if (!(v < double(hi))) return hi;
  return int32_t(v);
}

// A 16.16 product truncated toward zero.
constexpr int32_t FixMul(int32_t a, int32_t fraction) {
  return int32_t(int64_t(a) * fraction / 65536);
}

}  // namespace aelib
