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
// pmaddwd on three limbs of W of 15 bits and a sign (hence W below 2^45: the weights may span at
// most 45 bits from the top bit of the largest to the last bit of the smallest, and K = 45 - that
// top bit), each limb's sum staying below 2^31 in magnitude:
//   T = A 2^30 + B 2^15 + C,  floor(T / 2^30) = A + ((B + (C >> 15)) >> 15),
//   byte = min(255, floor(T / 2^30) >> (K - 30)),
// the shifts being floors (arithmetic shifts; only the mid limb, B, may be negative). Symmetric
// kernels (all the Gaussian ones) let the taps at j - d and j + d share one multiply:
// v(j - d) + v(j + d) is at most 510. The mid and low limbs move floor(T / 2^30) from A by a
// bounded amount either way, so they change the byte only where A's low bits lie that close to
// a multiple of 2^(K - 30): the SSE2 rows form A first and the other limbs only for the few
// vectors with a lane there (ExactPlan::topFirst).
//
// Positions near the bounds divide by the kept weights. For them (and for the few positions after
// the last whole vector) HorizontalEdges and VerticalEdgeRows stage zeros for the taps outside,
// form the same limb sums, recombine them into the reference's exact double sum over the kept
// taps, and then divide as the reference does, by its kept weights summed in its order.
#include "plugins/frame/GaussianPass.h"
#include "plugins/frame/GaussianRowsSimd.h"
#include "plugins/frame/PlugInWorkers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace classic {

GaussianRowSet gGaussianRowCap = GaussianRowSet::kAvx2;

using namespace gaussian_rows;

namespace {

// The weight as M * 2^x, M an odd integer below 2^24 (or 0); false for NaN, infinity or a negative
// sign.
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
  // W = top 2^30 + mid 2^15 + low: top is W / 2^30 rounded to the nearest (down where that would
  // reach 2^15), low W's last 15 bits, mid the whole 2^15s left, negative where top was rounded
  // up (at least -2^14 then). The rows' shifts are arithmetic, so the floors below hold for a
  // negative mid sum too. Rounding halves how far the mid and low limbs can move the sum from
  // the top limb's, and so how often the top limb alone leaves a byte in doubt (topFirst).
  int32_t limbs[kLimbs][2 * kMaxFastRadius + 1];
  uint64_t total = 0, limbSum[kLimbs] = {0, 0, 0};
  for (int t = 0; t < n; ++t) {
    W[t] = mantissa[t] ? uint64_t(mantissa[t]) << (K + exponent[t]) : 0;
    total += W[t];
    int64_t topLimb = int64_t((W[t] + (uint64_t(1) << 29)) >> 30);
    if (topLimb > 0x7FFF) topLimb = int64_t(W[t] >> 30);
    const int64_t rest = int64_t(W[t]) - topLimb * (int64_t(1) << 30);
    const int64_t lowLimb = int64_t(W[t] & 0x7FFF);
    limbs[0][t] = int32_t(topLimb);
    limbs[1][t] = int32_t((rest - lowLimb) / 32768);
    limbs[2][t] = int32_t(lowLimb);
    for (int l = 0; l < kLimbs; ++l) limbSum[l] += uint64_t(std::abs(limbs[l][t]));
  }
  // Limb sums of bytes (each tap at most 255) and the carries between limbs stay below 2^31 in
  // magnitude.
  for (int l = 0; l < kLimbs; ++l)
    if (255 * limbSum[l] > 0x7FFE0000u) return false;
  // Every partial sum of the reference a double: 255 * total below 2^(53 - low + K).
  const int exactBits = 53 - low + K;
  if (exactBits < 63 && 255 * total >= (uint64_t(1) << exactBits)) return false;

  // The largest low limb sum: the centre's byte once, every other tap's folded pair of bytes.
  uint64_t lowMost = 255 * (W[c] & 0x7FFF);
  for (int d = 1; d <= c; ++d) lowMost += 510 * (W[c + d] & 0x7FFF);
  plan->lowCarriesOne = (lowMost >> kLimbBits) < 0x8000;
  plan->lowCarry = plan->lowCarriesOne ? int32_t(lowMost >> kLimbBits) : 0x7FFF;
  plan->radius = c;
  plan->pairs = (c + 2) / 2;
  plan->shift = K - 2 * kLimbBits;
  // floor(T / 2^30) - A = (B + (C >> 15)) >> 15, a floor, between the floors for B at its least
  // (the negative mids' taps at their largest, C 0) and at its most (the positive mids' taps and
  // C at their largest). On varied bytes a lane's top limb then leaves its byte in doubt about
  // (topCarry + topBorrow) / 2^shift of the time (1 in 110 for the size-10 Gaussian, 1 in 64
  // with the top limbs rounded down); above 1 in 16 the doubt would cost more than the mid limb
  // saves.
  int64_t midMost = 255 * int64_t(std::max(limbs[1][c], 0));
  int64_t midLeast = 255 * int64_t(std::min(limbs[1][c], 0));
  for (int d = 1; d <= c; ++d) {
    midMost += 510 * int64_t(std::max(limbs[1][c + d], 0));
    midLeast += 510 * int64_t(std::min(limbs[1][c + d], 0));
  }
  const int64_t carryMost = (midMost + int64_t(lowMost >> kLimbBits)) >> kLimbBits;
  const int64_t borrowMost = (-midLeast + 0x7FFF) >> kLimbBits;  // -floor(midLeast / 2^15)
  plan->topFirst = plan->shift < 31 && (carryMost + borrowMost) * 16 < (int64_t(1) << plan->shift);
  plan->topCarry = plan->topFirst ? int32_t(carryMost) : 0;
  plan->topBorrow = plan->topFirst ? int32_t(borrowMost) : 0;
  plan->topEnd = 0;
  plan->lowBegin = plan->pairs;
  for (int p = 0; p < plan->pairs; ++p) {
    bool top = false, lowLimb = false;
    for (int l = 0; l < kLimbs; ++l)
      for (int half = 0; half < 2; ++half) {
        const int d = 2 * p + half;
        const int16_t v = int16_t(d <= c ? limbs[l][c + d] : 0);
        for (int i = 0; i < 8; ++i) plan->limb[l][p][2 * i + half] = v;
        if (v && l == 0) top = true;
        if (v && l == kLimbs - 1) lowLimb = true;
      }
    if (top) plan->topEnd = p + 1;
    if (lowLimb && plan->lowBegin == plan->pairs) plan->lowBegin = p;
  }
  return true;
}

// The sums of two pixels (eight lanes) of a staged line, zeros outside the bounds, as the doubles
// the reference forms over the kept taps. The reference's sums are exact (the plan's check), so
// each is T / 2^K with T the integer sum of the kept taps. The limb sums A, B, C are below 2^31
// and T = (A 2^15 + B) 2^15 + C rounds nowhere: A 2^15 + B is an integer below 2^47, times 2^15
// it keeps its bits, and T itself is a double (a multiple of 2^(K - low) below 2^(53 + K - low)),
// so the last addition is exact too; the power of two `scale` then makes it T / 2^K.
void ExactPairSums(const ExactPlan& plan, const int16_t* centre, intptr_t step, double scale,
                   double* out) {
  const Rows<Sse2>::Sums s = Rows<Sse2>::DotSums(LinearTaps<Sse2>{centre, step}, plan);
  int32_t a[6][4];
  const Sse2::R limbs[6] = {s.a0l, s.a1l, s.a2l, s.a0h, s.a1h, s.a2h};
  for (int l = 0; l < 6; ++l) Sse2::Store(reinterpret_cast<uint8_t*>(a[l]), limbs[l]);
  for (int i = 0; i < 4; ++i) {
    out[i] = ((double(a[0][i]) * 32768.0 + double(a[1][i])) * 32768.0 + double(a[2][i])) * scale;
    out[4 + i] =
        ((double(a[3][i]) * 32768.0 + double(a[4][i])) * 32768.0 + double(a[5][i])) * scale;
  }
}

// 2^-K, the weight of one unit of T.
double UnitScale(const ExactPlan& plan) { return std::ldexp(1.0, -(plan.shift + 2 * kLimbBits)); }

// The reference's bytes of one position from their sums: undivided where every tap [t0, t1) was
// kept, else divided by the kept weights summed in its order.
struct EdgeDivisor {
  bool whole = true;
  double kept = 0.0;
  EdgeDivisor() = default;
  EdgeDivisor(const BlurKernel& kernel, int t0, int t1)
      : whole(t0 == 0 && t1 == kernel.length), kept(0.0) {
    if (!whole)
      for (int t = t0; t < t1; ++t) kept += kernel.weights[t];
  }
  uint8_t Byte(double sum) const {
    if (whole) return gaussian_detail::TruncateByte(sum);
    return kept > 0.0 ? gaussian_detail::TruncateByte(sum / kept) : 0;
  }
};

// The divisors of the positions [first, end) of a line over [B0, B1): the same for every line of a
// pass, so summed once per pass rather than once per line (each a chain of up to 2 c + 1
// additions). Runs longer than the table (an area reaching far outside the bounds) are summed
// where asked for.
struct EdgeDivisors {
  static constexpr int kTable = 2 * kMaxFastRadius + 8;
  const BlurKernel& kernel;
  int first, end, B0, B1;
  EdgeDivisor table[kTable];
  EdgeDivisors(const BlurKernel& k, int first, int end, int B0, int B1)
      : kernel(k), first(first), end(end), B0(B0), B1(B1) {
    if (end - first > kTable) return;
    for (int j = first; j < end; ++j) table[j - first] = Sum(j);
  }
  EdgeDivisor operator[](int j) const { return end - first > kTable ? Sum(j) : table[j - first]; }

 private:
  EdgeDivisor Sum(int j) const {
    const int first = j - kernel.radius;
    return EdgeDivisor(kernel, std::max(0, B0 - first), std::min(kernel.length, B1 - first));
  }
};

// Rows [j0, j1) of the strip from x that lie near the bounds, up to kEdgeRows at a time: the rows
// staged with zero rows outside the bounds, the sums from the integer limbs (ExactPairSums), the
// division the reference's.
void VerticalEdgeRows(const BlurKernel& kernel, const ExactPlan& plan, const RowMerge& merge,
                      const EdgeDivisors& divisors, const uint8_t* src, intptr_t srcRowbytes,
                      uint8_t* dst, intptr_t dstRowbytes, int x, int j0, int j1, int B0, int B1) {
  constexpr int kLine = kStripPixels * 4;
  constexpr int kEdgeRows = 32;
  const int c = kernel.radius;
  const double scale = UnitScale(plan);
  // One zero row above and below the staged rows, as the strip's own staging has.
  alignas(16) int16_t stage[(kEdgeRows + 2 * kMaxFastRadius + 2) * kLine];
  src += intptr_t(x) * 4;
  dst += intptr_t(x) * 4;
  for (; j0 < j1; j0 += kEdgeRows) {
    const int m = std::min(kEdgeRows, j1 - j0);
    const int staged = m + 2 * c;
    for (int r = 0; r < staged; ++r) {
      const int row = j0 - c + r;
      int16_t* line = stage + (r + 1) * kLine;
      if (row >= B0 && row < B1)
        Rows<Sse2>::Widen(src + intptr_t(row) * srcRowbytes, line, kLine);
      else
        std::memset(line, 0, sizeof(int16_t) * kLine);
    }
    std::memset(stage, 0, sizeof(int16_t) * kLine);
    std::memset(stage + (staged + 1) * kLine, 0, sizeof(int16_t) * kLine);
    for (int k = 0; k < m; ++k) {
      const int j = j0 + k;
      const EdgeDivisor divisor = divisors[j];
      double s[kLine];
      const int16_t* centre = stage + (k + c + 1) * kLine;
      for (int i = 0; i < kLine; i += 8) ExactPairSums(plan, centre + i, kLine, scale, s + i);
      const uint8_t* sp = src + intptr_t(j) * srcRowbytes;
      uint8_t* dp = dst + intptr_t(j) * dstRowbytes;
      for (int i = 0; i < kLine; ++i) {
        if (merge.keep >> (8 * (i & 3)) & 1u)
          dp[i] = divisor.Byte(s[i]);
        else if (merge.copyOthers)
          dp[i] = sp[i];
      }
    }
  }
}

// Positions [p0, p1) of one row near the bounds (or too few for a vector), up to 16 at a time:
// the pixels staged with zeros outside the bounds, the sums from the integer limbs
// (ExactPairSums), two positions at a time, the division the reference's.
void HorizontalEdges(const BlurKernel& kernel, const ExactPlan& plan, const RowMerge& merge,
                     const EdgeDivisors& divisors, const uint8_t* src, uint8_t* dst, int p0, int p1,
                     int B0, int B1) {
  constexpr int kChunk = 16;
  const int c = kernel.radius;
  const double scale = UnitScale(plan);
  // One zero pixel either side of the staged ones.
  alignas(16) int16_t stage[(kChunk + 2 * kMaxFastRadius + 2) * 4];
  for (int p = p0; p < p1; p += kChunk) {
    const int m = std::min(kChunk, p1 - p);
    const int even = (m + 1) & ~1;  // positions computed, two at a time
    const int lo = p - c, count = even + 2 * c;
    for (int q = 0; q < count; ++q) {
      const bool inside = lo + q >= B0 && lo + q < B1;
      for (int b = 0; b < 4; ++b)
        stage[4 * (q + 1) + b] = inside ? src[intptr_t(lo + q) * 4 + b] : 0;
    }
    for (int b = 0; b < 4; ++b) stage[b] = stage[4 * (count + 1) + b] = 0;
    double sum[kChunk * 4];
    for (int k = 0; k < even; k += 2)
      ExactPairSums(plan, stage + 4 * (k + c + 1), 4, scale, sum + 4 * k);
    for (int k = 0; k < m; ++k) {
      const int j = p + k;
      const EdgeDivisor divisor = divisors[j];
      for (int b = 0; b < 4; ++b) {
        uint8_t& out = dst[intptr_t(j) * 4 + b];
        if (merge.keep >> (8 * b) & 1u)
          out = divisor.Byte(sum[4 * k + b]);
        else if (merge.copyOthers)
          out = src[intptr_t(j) * 4 + b];
      }
    }
  }
}

// A band of lines on a worker: 32-bit Windows threads may start on a stack aligned to 4 only, as
// the host's calls may, and the vectors spilled below need 16.
template <typename Fn>
#if defined(__i386__)
__attribute__((force_align_arg_pointer, noinline))
#endif
void RunBand(const Fn& fn, int32_t first, int32_t last) {
  fn(first, last);
}

}  // namespace

bool HasAvx2GaussianRows() {
#if defined(VISTREL_GAUSSIAN_AVX2)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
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
  const uint32_t keep = (mask & 1u ? 0xFFu : 0u) | (mask & 2u ? 0xFF00u : 0u) |
                        (mask & 4u ? 0xFF0000u : 0u) | (mask & 8u ? 0xFF000000u : 0u);
  const RowMerge merge{keep, (mask & kSetRGBA) == kSetRGBA, copyOthers};
  const bool avx2 = gGaussianRowCap == GaussianRowSet::kAvx2 && HasAvx2GaussianRows();
  HorizontalRowsFn horizontalRows = &PairedRows::Horizontal;
  VerticalStripFn verticalStrip = &Rows<Sse2>::VerticalStrip;
#if defined(VISTREL_GAUSSIAN_AVX2)
  if (avx2) {
    horizontalRows = &HorizontalRowsAvx2;
    verticalStrip = &VerticalStripAvx2;
  }
#else
  (void)avx2;
#endif
  const int c = plan.radius;
  // The lines go in chunks: the host's abort polled for each line of a chunk, in line order, on
  // this thread, then the lines polled clear computed, split across the workers. At one thread a
  // chunk is one line (a tile of columns in the vertical pass), the walk before the workers; with
  // workers it is the whole pass, whose workers then wake once (on a busy machine each wake can
  // wait on the scheduler), and a pass takes milliseconds, so a cancel waits no longer than that.
  pixel::RowBands& workers = frame::PlugInWorkers();
  const int threads = workers.Threads();
  if (direction == PassDirection::kHorizontal) {
    const int S = area.left, E = area.right;
    const int js = std::max<int>(S, bounds.left + c);
    const int count = std::max(0, std::min<int>(E, bounds.right - c) - js) & ~3;
    const int B0 = bounds.left, B1 = bounds.right;
    const EdgeDivisors lead(kernel, S, count == 0 ? E : js, B0, B1),
        trail(kernel, count == 0 ? E : js + count, E, B0, B1);
    auto row = [&](int y) {
      const uint8_t* s = src + intptr_t(y) * srcRowbytes;
      uint8_t* d = dst + intptr_t(y) * dstRowbytes;
      if (count == 0) {
        HorizontalEdges(kernel, plan, merge, lead, s, d, S, E, B0, B1);
        return;
      }
      HorizontalEdges(kernel, plan, merge, lead, s, d, S, js, B0, B1);
      horizontalRows(plan, merge, s, d, js, js + count);
      HorizontalEdges(kernel, plan, merge, trail, s, d, js + count, E, B0, B1);
    };
    const int chunk = threads > 1 ? std::max(1, area.bottom - area.top) : 1;
    for (int y0 = area.top; y0 < area.bottom; y0 += chunk) {
      const int y1 = std::min<int>(area.bottom, y0 + chunk);
      int clear = y0;
      while (clear < y1 && !CheckAbort(status)) ++clear;
      const auto rows = [&](int32_t first, int32_t last) {
        for (int y = y0 + first; y < y0 + last; ++y) row(y);
      };
      workers.Run(clear - y0, 8, [&](int32_t first, int32_t last) { RunBand(rows, first, last); });
      if (clear < y1) return true;
    }
    return true;
  }
  const int S = area.top, E = area.bottom;
  const int js = std::max<int>(S, bounds.top + c);
  const int je = std::max(js, std::min<int>(E, bounds.bottom - c));
  int x = area.left;
  // Whole strips, up to kTileStrips side by side: their edge rows, then their interior rows
  // kTileRows at a time across the strips, so the source rows of a tile are read from memory once
  // and the strips sharing a cache line or page use it while it is near, rather than one strip
  // walking the whole column before the next.
  constexpr int kTileStrips = 16, kTileRows = 64;
  const EdgeDivisors lead(kernel, S, js, bounds.top, bounds.bottom),
      trail(kernel, je, E, bounds.top, bounds.bottom);
  auto tile = [&](int xt, int strips) {
    for (int t = 0; t < strips; ++t) {
      const int xs = xt + t * kStripPixels;
      VerticalEdgeRows(kernel, plan, merge, lead, src, srcRowbytes, dst, dstRowbytes, xs, S, js,
                       bounds.top, bounds.bottom);
      VerticalEdgeRows(kernel, plan, merge, trail, src, srcRowbytes, dst, dstRowbytes, xs, je, E,
                       bounds.top, bounds.bottom);
    }
    for (int j = js; j < je; j += kTileRows)
      for (int t = 0; t < strips; ++t)
        verticalStrip(plan, merge, src, srcRowbytes, dst, dstRowbytes, xt + t * kStripPixels, j,
                      std::min(je, j + kTileRows));
  };
  // A chunk of strips: every column's abort first, in column order, so a cancel leaves exactly
  // the columns before it done, as the column-by-column walk would; then its tiles, split across
  // the workers by strips.
  const int chunkStrips =
      threads > 1 ? std::max(1, (area.right - area.left) / kStripPixels) : kTileStrips;
  while (je > js && x + kStripPixels <= area.right) {
    const int strips = std::min(chunkStrips, (area.right - x) / kStripPixels);
    int clear = 0;
    while (clear < strips * kStripPixels && !CheckAbort(status)) ++clear;
    // The whole strips polled clear on the workers; a cancel's part strip by the reference.
    const auto tiles = [&](int32_t first, int32_t last) {
      for (int t = first; t < last; t += kTileStrips)
        tile(x + t * kStripPixels, std::min<int>(kTileStrips, last - t));
    };
    workers.Run(clear / kStripPixels, 2,
                [&](int32_t first, int32_t last) { RunBand(tiles, first, last); });
    if (clear < strips * kStripPixels) {
      for (int k = clear / kStripPixels * kStripPixels; k < clear; ++k)
        reference(src + intptr_t(x + k) * 4, srcRowbytes, dst + intptr_t(x + k) * 4, dstRowbytes, S,
                  E, bounds.top, bounds.bottom, kernel);
      return true;
    }
    x += strips * kStripPixels;
  }
  for (; x < area.right; ++x) {
    if (CheckAbort(status)) return true;
    reference(src + intptr_t(x) * 4, srcRowbytes, dst + intptr_t(x) * 4, dstRowbytes, S, E,
              bounds.top, bounds.bottom, kernel);
  }
  return true;
}

}  // namespace classic
