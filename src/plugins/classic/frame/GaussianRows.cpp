// The integer rows of the Gaussian byte pass (SSE2 everywhere, AVX2 on the Linux host). The
// reference GaussianLine stays the definition: these rows are used only for kernels on which their
// integer sum provably equals the reference's double sum, which MakeExactPlan checks per kernel.
//
// Why integers can reproduce the doubles. A nonzero single-precision weight is M * 2^x, M an
// integer below 2^24. With K at least every -x, each weight times 2^K is an integer W, so each
// product w * v is a multiple of 2^-K and so is every partial sum of the reference. Those sums lie
// in [0, 255 * sum(w)]; when 255 * sum(W) is below 2^(53 - low + K) (low: the largest -x) every one
// of them is a double, no addition rounds, and the reference byte is floor(sum(W v) / 2^K) clamped
// to 255, whatever order the taps are added in. The integer sum T = sum(W v) is formed with
// pmaddwd on three 15-bit limbs of W (hence W below 2^45: the weights may span at most 45 bits
// from the top bit of the largest to the last bit of the smallest, and K = 45 - that top bit),
// each limb's sum staying below 2^31:
//   T = A 2^30 + B 2^15 + C,  floor(T / 2^30) = A + ((B + (C >> 15)) >> 15),
//   byte = min(255, floor(T / 2^30) >> (K - 30)),
// the shifts being floors of non-negative values. Symmetric kernels (all the Gaussian ones) let
// the taps at j - d and j + d share one multiply: v(j - d) + v(j + d) is at most 510.
//
// Only interior positions, whose taps all lie inside the bounds, take the integer rows. Positions
// near the bounds divide by the kept weights; HorizontalEdges and VerticalEdgeRows repeat the
// reference's own double operations for them (and for the few positions after the last whole
// vector), so they round as it does.
#include "GaussianPass.h"
#include "GaussianRowsSimd.h"

#include <cstring>

namespace classic {

GaussianRowSet gGaussianRowCap = GaussianRowSet::kAvx2;

using namespace gaussian_rows;

namespace {

// The weight as M * 2^x, M an odd integer below 2^24 (or 0); false for NaN, infinity or a negative sign.
bool SplitFloat(float w, uint32_t& mantissa, int& exponent) {
  uint32_t bits;
  std::memcpy(&bits, &w, 4);
  if (bits == 0x80000000u) bits = 0;  // -0 adds nothing, as +0
  if (bits >> 31) return false;
  const uint32_t e = bits >> 23;
  if (e == 0xFF) return false;
  mantissa = e ? (bits & 0x7FFFFFu) | 0x800000u : bits;
  exponent = e ? int(e) - 150 : -149;
  // Trailing zeros carry no bits: 1.0 is 1 * 2^0, not 2^23 * 2^-23.
  while (mantissa && !(mantissa & 1u)) mantissa >>= 1, ++exponent;
  return true;
}

int BitLength(uint32_t v) {
  int n = 0;
  while (v) ++n, v >>= 1;
  return n;
}

// The static check: true (and the plan filled) only when the integer rows give the reference's
// bytes for every input, by the argument at the top of this file.
bool MakeExactPlan(const BlurKernel& kernel, ExactPlan* plan) {
  const int n = kernel.length, c = kernel.radius;
  if (!kernel.weights || n < 1 || n != 2 * c + 1 || c > kMaxFastRadius) return false;
  uint32_t mantissa[2 * kMaxFastRadius + 1];
  int exponent[2 * kMaxFastRadius + 1];
  int top = -1000, low = -1000;
  for (int t = 0; t < n; ++t) {
    if (!SplitFloat(kernel.weights[t], mantissa[t], exponent[t])) return false;
    if (kernel.weights[t] != kernel.weights[n - 1 - t]) return false;
    if (mantissa[t] == 0) continue;
    top = std::max(top, BitLength(mantissa[t]) + exponent[t]);
    low = std::max(low, -exponent[t]);
  }
  if (top == -1000 || low + top > kLimbs * kLimbBits) return false;
  const int K = kLimbs * kLimbBits - top;  // >= low, and >= 44 as no weight reaches 2
  uint64_t W[2 * kMaxFastRadius + 1];
  uint64_t total = 0, limbSum[kLimbs] = {0, 0, 0};
  for (int t = 0; t < n; ++t) {
    W[t] = mantissa[t] ? uint64_t(mantissa[t]) << (K + exponent[t]) : 0;
    total += W[t];
    for (int l = 0; l < kLimbs; ++l) limbSum[l] += (W[t] >> (kLimbBits * (kLimbs - 1 - l))) & 0x7FFF;
  }
  // Limb sums of bytes (each tap at most 255) and the carries between limbs stay below 2^31.
  for (int l = 0; l < kLimbs; ++l)
    if (255 * limbSum[l] > 0x7FFE0000u) return false;
  // Every partial sum of the reference a double: 255 * total below 2^(53 - low + K).
  const int exactBits = 53 - low + K;
  if (exactBits < 63 && 255 * total >= (uint64_t(1) << exactBits)) return false;

  plan->radius = c;
  plan->pairs = (c + 2) / 2;
  plan->shift = K - 2 * kLimbBits;
  plan->topEnd = 0;
  plan->lowBegin = plan->pairs;
  for (int p = 0; p < plan->pairs; ++p) {
    bool top = false, lowLimb = false;
    for (int l = 0; l < kLimbs; ++l)
      for (int half = 0; half < 2; ++half) {
        const int d = 2 * p + half;
        const uint64_t w = d <= c ? W[c + d] : 0;
        const int16_t v = int16_t((w >> (kLimbBits * (kLimbs - 1 - l))) & 0x7FFF);
        for (int i = 0; i < 8; ++i) plan->limb[l][p][2 * i + half] = v;
        if (v && l == 0) top = true;
        if (v && l == kLimbs - 1) lowLimb = true;
      }
    if (top) plan->topEnd = p + 1;
    if (lowLimb && plan->lowBegin == plan->pairs) plan->lowBegin = p;
  }
  return true;
}

// Rows [j0, j1) of the strip from x that lie near the bounds, row by row across the strip. Each
// byte is found by the reference's own operations in its own order (the products summed from 0.0
// over the kept taps, the division by the kept weights summed the same way), so it rounds as the
// reference does; only the walk differs, which the reference's results do not depend on.
void VerticalEdgeRows(const BlurKernel& kernel, const RowMerge& merge, const uint8_t* src, intptr_t srcRowbytes,
                      uint8_t* dst, intptr_t dstRowbytes, int x, int j0, int j1, int B0, int B1) {
  constexpr int kLine = kStripPixels * 4;
  const float* w = kernel.weights;
  const int n = kernel.length, c = kernel.radius;
  src += intptr_t(x) * 4;
  dst += intptr_t(x) * 4;
  for (int j = j0; j < j1; ++j) {
    const int first = j - c;
    const int t0 = std::max(0, B0 - first), t1 = std::min(n, B1 - first);
    double s[kLine] = {};
    for (int t = t0; t < t1; ++t) {
      const double wt = w[t];
      const uint8_t* p = src + intptr_t(first + t) * srcRowbytes;
      for (int i = 0; i < kLine; ++i) s[i] += wt * p[i];
    }
    const bool whole = t0 == 0 && t1 == n;
    double kept = 0.0;
    for (int t = t0; t < t1; ++t) kept += w[t];
    const uint8_t* sp = src + intptr_t(j) * srcRowbytes;
    uint8_t* dp = dst + intptr_t(j) * dstRowbytes;
    for (int i = 0; i < kLine; ++i) {
      if (merge.keep >> (8 * (i & 3)) & 1u)
        dp[i] = whole ? gaussian_detail::TruncateByte(s[i])
                      : kept > 0.0 ? gaussian_detail::TruncateByte(s[i] / kept) : 0;
      else if (merge.copyOthers)
        dp[i] = sp[i];
    }
  }
}

// Positions [p0, p1) of one row near the bounds (or too few for a vector), up to 16 at a time.
// Each sum runs over all n taps in order from 0.0, the taps outside the bounds reading staged
// zeros: adding w * 0 = +0 (or -0 for a weight of -0) to a sum that is +0 or positive leaves it as
// it was, so every sum is bit for bit the reference's over the kept taps, while the positions and
// channels side by side make independent chains the compiler can run as vectors. The division
// is the reference's, by its kept weights summed in its order.
void HorizontalEdges(const BlurKernel& kernel, const RowMerge& merge, const uint8_t* src, uint8_t* dst, int p0,
                     int p1, int B0, int B1) {
  constexpr int kChunk = 16;
  const float* w = kernel.weights;
  const int n = kernel.length, c = kernel.radius;
  uint8_t stage[(kChunk + 2 * kMaxFastRadius) * 4];
  for (int p = p0; p < p1; p += kChunk) {
    const int m = std::min(kChunk, p1 - p);
    const int lo = p - c, count = m + 2 * c;
    for (int q = 0; q < count; ++q) {
      const bool inside = lo + q >= B0 && lo + q < B1;
      for (int b = 0; b < 4; ++b) stage[4 * q + b] = inside ? src[intptr_t(lo + q) * 4 + b] : 0;
    }
    double sum[kChunk * 4] = {};
    for (int t = 0; t < n; ++t) {
      const double wt = w[t];
      const uint8_t* v = stage + 4 * t;
      for (int i = 0; i < m * 4; ++i) sum[i] += wt * v[i];
    }
    for (int k = 0; k < m; ++k) {
      const int j = p + k, first = j - c;
      const int t0 = std::max(0, B0 - first), t1 = std::min(n, B1 - first);
      const bool whole = t0 == 0 && t1 == n;
      double kept = 0.0;
      for (int t = t0; t < t1; ++t) kept += w[t];
      for (int b = 0; b < 4; ++b) {
        uint8_t& out = dst[intptr_t(j) * 4 + b];
        const double v = sum[4 * k + b];
        if (merge.keep >> (8 * b) & 1u)
          out = whole ? gaussian_detail::TruncateByte(v) : kept > 0.0 ? gaussian_detail::TruncateByte(v / kept) : 0;
        else if (merge.copyOthers)
          out = src[intptr_t(j) * 4 + b];
      }
    }
  }
}

}  // namespace

bool HasAvx2GaussianRows() {
#if defined(VISTREL_GAUSSIAN_AVX2)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

bool IsExactGaussianKernel(const BlurKernel& kernel) {
  ExactPlan plan;
  return MakeExactPlan(kernel, &plan);
}

// 32-bit Windows callers may hand over a stack aligned to 4 only; the vectors spilled here need 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
bool ExactGaussianPass(PassDirection direction, const uint8_t* src, uint8_t* dst, int32_t srcRowbytes,
                       int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area, const BlurKernel& kernel,
                       unsigned mask, bool copyOthers, GaussianReferenceLine reference, FilterStatus& status) {
  if (gGaussianRowCap == GaussianRowSet::kReference) return false;
  ExactPlan plan;
  if (!MakeExactPlan(kernel, &plan)) return false;
  const uint32_t keep = (mask & 1u ? 0xFFu : 0u) | (mask & 2u ? 0xFF00u : 0u) | (mask & 4u ? 0xFF0000u : 0u) |
                        (mask & 8u ? 0xFF000000u : 0u);
  const RowMerge merge{keep, (mask & kSetRGBA) == kSetRGBA, copyOthers};
  const bool avx2 = gGaussianRowCap == GaussianRowSet::kAvx2 && HasAvx2GaussianRows();
  HorizontalRowsFn horizontalRows = &Rows<Sse2Ops>::Horizontal;
  VerticalStripFn verticalStrip = &Rows<Sse2Ops>::VerticalStrip;
#if defined(VISTREL_GAUSSIAN_AVX2)
  if (avx2) {
    horizontalRows = &HorizontalRowsAvx2;
    verticalStrip = &VerticalStripAvx2;
  }
#else
  (void)avx2;
#endif
  const int c = plan.radius;
  if (direction == PassDirection::kHorizontal) {
    const int S = area.left, E = area.right;
    const int js = std::max<int>(S, bounds.left + c);
    const int count = std::max(0, std::min<int>(E, bounds.right - c) - js) & ~3;
    for (int y = area.top; y < area.bottom; ++y) {
      if (CheckAbort(status)) return true;
      const uint8_t* s = src + intptr_t(y) * srcRowbytes;
      uint8_t* d = dst + intptr_t(y) * dstRowbytes;
      if (count == 0) {
        HorizontalEdges(kernel, merge, s, d, S, E, bounds.left, bounds.right);
        continue;
      }
      HorizontalEdges(kernel, merge, s, d, S, js, bounds.left, bounds.right);
      horizontalRows(plan, merge, s, d, js, js + count);
      HorizontalEdges(kernel, merge, s, d, js + count, E, bounds.left, bounds.right);
    }
    return true;
  }
  const int S = area.top, E = area.bottom;
  const int js = std::max<int>(S, bounds.top + c);
  const int je = std::max(js, std::min<int>(E, bounds.bottom - c));
  int x = area.left;
  // Whole strips: the abort of each of their columns first, in column order, so a cancel leaves
  // exactly the columns before it done, as the column-by-column walk would.
  for (; je > js && x + kStripPixels <= area.right; x += kStripPixels) {
    for (int i = 0; i < kStripPixels; ++i) {
      if (!CheckAbort(status)) continue;
      for (int k = 0; k < i; ++k)
        reference(src + intptr_t(x + k) * 4, srcRowbytes, dst + intptr_t(x + k) * 4, dstRowbytes, S, E, bounds.top,
                  bounds.bottom, kernel);
      return true;
    }
    VerticalEdgeRows(kernel, merge, src, srcRowbytes, dst, dstRowbytes, x, S, js, bounds.top, bounds.bottom);
    VerticalEdgeRows(kernel, merge, src, srcRowbytes, dst, dstRowbytes, x, je, E, bounds.top, bounds.bottom);
    verticalStrip(plan, merge, src, srcRowbytes, dst, dstRowbytes, x, js, je);
  }
  for (; x < area.right; ++x) {
    if (CheckAbort(status)) return true;
    reference(src + intptr_t(x) * 4, srcRowbytes, dst + intptr_t(x) * 4, dstRowbytes, S, E, bounds.top, bounds.bottom,
              kernel);
  }
  return true;
}

}  // namespace classic
