#include "pixel/convolve/ConvolveRows.h"

#include <algorithm>
#include <cmath>

#include "pixel/convolve/ConvolveLanes.h"
#include "pixel/convolve/ConvolveReference.h"
#include "pixel/convolve/ConvolveWideRows.h"

namespace convolve {

namespace {

ConvolveRowSet gRowSet = ConvolveRowSet::kAvx2;  // the widest the processor runs

const ConvolveRowFns kReference = {&reference::FirStep, &reference::FirColumn, &reference::Custom16,
                                   nullptr, nullptr};
const ConvolveRowFns kSse2 = {&wide::FirStep<Sse2Lanes>, &wide::FirColumn<Sse2Lanes>,
                              &wide::Custom16<Sse2Lanes>, &wide::TapsStep<pixel::lanes::Sse2>,
                              &wide::TapsColumn<pixel::lanes::Sse2>};

bool Avx2Runs() {
#if defined(VISTREL_CONVOLVE_AVX2)
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
#else
  return false;
#endif
}

}  // namespace

bool PrepareByteTaps(const double* weights, int32_t taps, bool round, ByteTaps& out) {
  if (taps < 3 || taps % 2 == 0 || taps > kMaxRowTaps) return false;
  const int32_t centre = taps / 2;
  double most = 0.0, total = 0.0;
  for (int32_t t = 0; t < taps; ++t) {
    const double v = weights[t];
    if (!(v >= 0.0) || !std::isfinite(v) || v != weights[taps - 1 - t]) return false;
    most = std::max(most, v);
    total += v;
  }
  if (!(most > 0.0)) return false;
  // The widest weights that stay 16-bit; sums of 255 x q then stay far below 2^31.
  int32_t shift = 22;
  auto fits = [&](int32_t s) {
    return std::ldexp(most, s) <= 32767.0 && std::ldexp(total, s) <= 4.0e6;
  };
  while (shift > 8 && !fits(shift)) --shift;
  if (!fits(shift)) return false;

  int32_t q[kMaxRowTaps / 2 + 2] = {};
  double below = 0.0, above = 0.0;  // in units of 2^-shift, over all taps
  for (int32_t i = 0; i <= centre; ++i) {
    const double scaled = std::ldexp(weights[i], shift);  // exact
    q[i] = int32_t(std::lround(scaled));
    const double d = (scaled - q[i]) * (i < centre ? 2 : 1);  // the difference is exact too
    if (d > 0)
      above += d;
    else
      below -= d;
  }
  // The double sum of products of bytes and weights is within (taps + 1) x 2^-53 of its terms'
  // total, at most 255 x total: doubled here. The 2^-40 covers the rounded store's d + 0.5.
  const double drift =
      std::ldexp(double(taps + 1) * 255.0 * total, shift - 52) + std::ldexp(1.0, shift - 40);
  const int32_t bias = round ? 1 << (shift - 1) : 0;
  out.weights = weights;
  out.taps = taps;
  out.round = round;
  out.shift = shift;
  out.addLow = bias - (int32_t(std::ceil(255.0 * below + drift)) + 1);
  out.addHigh = bias + int32_t(std::ceil(255.0 * above + drift)) + 1;
  out.pairs = (centre + 2) / 2;
  for (int32_t p = 0; p < out.pairs; ++p)
    out.pairWeights[p] = int32_t(uint32_t(q[2 * p]) | uint32_t(q[2 * p + 1]) << 16);
  for (int32_t v = 0; v < 256; ++v) {
    double sum = 0.0;
    for (int32_t t = 0; t < taps; ++t) sum = sum + weights[t] * double(v);
    out.flat[v] = round ? reference::StoreRounded(sum) : reference::StoreTruncated(sum);
  }
  return true;
}

#if !defined(VISTREL_CONVOLVE_AVX2)
namespace detail {
const ConvolveRowFns* Avx2Rows() { return nullptr; }
}  // namespace detail
#endif

ConvolveRowSet ConvolveWidestRowSet() {
  return Avx2Runs() ? ConvolveRowSet::kAvx2 : ConvolveRowSet::kSse2;
}
void SetConvolveRowSet(ConvolveRowSet widest) { gRowSet = widest; }
ConvolveRowSet ConvolveRowSetInUse() {
  const ConvolveRowSet widest = ConvolveWidestRowSet();
  return int(gRowSet) < int(widest) ? gRowSet : widest;
}

const ConvolveRowFns& ConvolveRowsOf(ConvolveRowSet set) {
  const ConvolveRowSet widest = ConvolveWidestRowSet();
  if (int(set) > int(widest)) set = widest;
  if (set == ConvolveRowSet::kAvx2) return *detail::Avx2Rows();
  if (set == ConvolveRowSet::kSse2) return kSse2;
  return kReference;
}
const ConvolveRowFns& ConvolveRows() { return ConvolveRowsOf(ConvolveRowSetInUse()); }

}  // namespace convolve
