// The vector text of the convolution rows, once over a lane type V (SSE2 or AVX2 registers); the
// including file instantiates it for its width. Each lane holds one output and sees the
// reference's operations in the reference's order; the tail goes through the reference. The
// Gaussian's byte rows (ByteTapsRow) are written over pixel/common's lane types instead.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/common/Lanes.h"
#include "pixel/convolve/ConvolveLanes.h"
#include "pixel/convolve/ConvolveReference.h"
#include "pixel/convolve/ConvolveRows.h"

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

// The byte rows of ByteTaps over the lanes L of pixel/common (a block is L::kPixels x 4 bytes).
// tap(t) is the line tap t reads: its byte j is the one output j takes. Lanes whose estimate is
// not decided wait in a short list and get the reference's sum by eights, so that eight chains
// of additions run side by side.
template <class L, bool kAlongLine, class Tap>
void ByteTapsRow(const Tap& tap, uint8_t* out, int32_t count, const ByteTaps& k) {
  using R = typename L::R;
  constexpr int32_t n = L::kPixels * 4;
  const int32_t taps = k.taps, centre = taps / 2;
  const double* w = k.weights;
  auto exact = [&](int32_t j) {
    double sum = 0.0;
    for (int32_t t = 0; t < taps; ++t) sum = sum + w[t] * double(tap(t)[j]);
    return k.round ? reference::StoreRounded(sum) : reference::StoreTruncated(sum);
  };
  if (count < n) {
    for (int32_t j = 0; j < count; ++j) out[j] = exact(j);
    return;
  }

  constexpr int32_t kBatch = 8, kWaiting = 128;
  int32_t waiting[kWaiting + kBatch];
  int32_t waits = 0;
  auto settle = [&] {
    for (int32_t i = waits; i % kBatch != 0; ++i) waiting[i] = waiting[waits - 1];
    for (int32_t g = 0; g < waits; g += kBatch) {
      double sum[kBatch] = {};
      const int32_t* at = waiting + g;
      for (int32_t t = 0; t < taps; ++t) {
        const uint8_t* line = tap(t);
        const double wt = w[t];
        for (int32_t i = 0; i < kBatch; ++i) sum[i] = sum[i] + wt * double(line[at[i]]);
      }
      for (int32_t i = 0; i < kBatch; ++i)
        out[at[i]] = k.round ? reference::StoreRounded(sum[i]) : reference::StoreTruncated(sum[i]);
    }
    waits = 0;
  };

  // The folded line i < centre: x + x' of taps i and taps - 1 - i.
  auto folded = [&](int32_t i, int32_t j, R& lo, R& hi) PIXEL_LANES_INLINE_LAMBDA {
    const R a = L::Load(tap(i) + j), b = L::Load(tap(taps - 1 - i) + j);
    lo = L::Add16(L::Lo8(a), L::Lo8(b)), hi = L::Add16(L::Hi8(a), L::Hi8(b));
  };
  const R addLow = L::Set32(uint32_t(k.addLow)), addHigh = L::Set32(uint32_t(k.addHigh));
  auto put = [&](int32_t j, int32_t from, R v) PIXEL_LANES_INLINE_LAMBDA {
    if (from == 0) {
      L::Store(out + j, v);
      return;
    }
    uint8_t bytes[n];
    L::Store(bytes, v);
    std::memcpy(out + j + from, bytes + from, size_t(n - from));
  };
  // A block whose every window repeats one byte takes the table; flat areas come in runs, so
  // after one the next block is asked first, and the bytes a run repeats keep their answer.
  bool flatBefore = false;
  int32_t flatAt = -1;  // the last block found flat
  R flatKey = L::Zero(), flatAnswer = L::Zero();
  bool haveFlat = false;
  auto spreadOf = [&](int32_t j, R c) {
    R differs = L::Zero();
    for (int32_t t = 0; t < taps; ++t) differs = L::Or(differs, L::Xor(L::Load(tap(t) + j), c));
    return differs;
  };
  auto renew = [&](R c) {
    uint8_t mid[n], answer[n];
    L::Store(mid, c);
    for (int32_t i = 0; i < n; ++i) answer[i] = k.flat[mid[i]];
    flatKey = c, flatAnswer = L::Load(answer), haveFlat = true;
  };
  auto storeFlat = [&](int32_t j, int32_t from, R c) {
    if (!haveFlat || !L::Equal(c, flatKey)) renew(c);
    put(j, from, flatAnswer);
  };
  // Bytes from..n - 1 of the block at j are new; the ones before it the block before wrote.
  // Inlined into the walk: a call per block cost about 15 % of the rows' time.
  auto block = [&](int32_t j, int32_t from) PIXEL_LANES_INLINE_LAMBDA {
    if (flatBefore) {
      const R c = L::Load(tap(centre) + j);
      // Along a line (tap t at t x step) the flat block just before leaves n new bytes to ask.
      const bool flat = kAlongLine && from == 0 && flatAt == j - n
                            ? L::Equal(L::Load(tap(taps - 1) + j), L::Load(tap(taps - 2) + j))
                            : L::Equal(spreadOf(j, c), L::Zero());
      if (flat) {
        flatAt = j;
        storeFlat(j, from, c);
        return;
      }
      flatBefore = false;
    }
    R s0 = L::Zero(), s1 = L::Zero(), s2 = L::Zero(), s3 = L::Zero();
    auto add = [&](R aLo, R aHi, R bLo, R bHi, int32_t p) PIXEL_LANES_INLINE_LAMBDA {
      const R q = L::Set32(uint32_t(k.pairWeights[p]));
      s0 = L::Add32(s0, L::Madd16(L::Zip16Lo(aLo, bLo), q));
      s1 = L::Add32(s1, L::Madd16(L::Zip16Hi(aLo, bLo), q));
      s2 = L::Add32(s2, L::Madd16(L::Zip16Lo(aHi, bHi), q));
      s3 = L::Add32(s3, L::Madd16(L::Zip16Hi(aHi, bHi), q));
    };
    // Pairs of two folded sums, then the centre with the last sum or alone.
    const int32_t whole = centre / 2;
    for (int32_t p = 0; p < whole; ++p) {
      R aLo, aHi, bLo, bHi;
      folded(2 * p, j, aLo, aHi);
      folded(2 * p + 1, j, bLo, bHi);
      add(aLo, aHi, bLo, bHi, p);
    }
    const R c = L::Load(tap(centre) + j);
    if (centre % 2 != 0) {
      R aLo, aHi;
      folded(centre - 1, j, aLo, aHi);
      add(aLo, aHi, L::Lo8(c), L::Hi8(c), whole);
    } else {
      add(L::Lo8(c), L::Hi8(c), L::Zero(), L::Zero(), whole);
    }
    auto end = [&](R add) {
      const R lo =
          L::Pack32(L::Sra32By(L::Add32(s0, add), k.shift), L::Sra32By(L::Add32(s1, add), k.shift));
      const R hi =
          L::Pack32(L::Sra32By(L::Add32(s2, add), k.shift), L::Sra32By(L::Add32(s3, add), k.shift));
      return L::PackBytes(lo, hi);
    };
    const R low = end(addLow), high = end(addHigh);
    put(j, from, low);
    if (L::Equal(low, high)) return;

    // Most open blocks are noise: where the outer taps already differ from the centre in every
    // lane, no window is flat and the waiting list takes the open lanes.
    const R zero = L::Zero();
    const R outer = L::Or(L::Xor(L::Load(tap(0) + j), c), L::Xor(L::Load(tap(taps - 1) + j), c));
    const R differs = EqualByteBits(outer, zero) == 0 ? outer : spreadOf(j, c);
    if (L::Equal(differs, zero)) {
      storeFlat(j, from, c);
      flatBefore = true;
      flatAt = j;
      return;
    }
    // Open flat lanes take the table through the answer kept for the bytes last asked, renewed
    // where one of them differs; the others wait for the double sum.
    constexpr uint32_t kAll = uint32_t((uint64_t(1) << n) - 1);
    const uint32_t flats = EqualByteBits(differs, zero);
    uint32_t open = ~EqualByteBits(low, high) & (kAll << from) & kAll;
    if ((open & flats) != 0) {
      const R ones = EqualBytes(zero, zero);
      const R need = L::And(L::Xor(EqualBytes(low, high), ones), EqualBytes(differs, zero));
      if (!haveFlat || !L::Equal(L::And(L::Xor(c, flatKey), need), zero)) renew(c);
      put(j, from, L::Select(need, flatAnswer, low));
      open &= ~flats;
    }
    while (open != 0) {
      waiting[waits++] = j + __builtin_ctz(open);
      open &= open - 1;
      if (waits == kWaiting) settle();
    }
  };

  int32_t j = 0;
  for (; j + n <= count; j += n) block(j, 0);
  if (j < count) block(count - n, n - (count - j));
  if (waits > 0) settle();
}

template <class L>
void TapsStep(const uint8_t* in, uint8_t* out, int32_t count, int32_t step, const ByteTaps& k) {
  ByteTapsRow<L, true>([&](int32_t t) { return in + t * step; }, out, count, k);
}

template <class L>
void TapsColumn(const uint8_t* const* rows, uint8_t* out, int32_t count, const ByteTaps& k) {
  ByteTapsRow<L, false>([&](int32_t t) { return rows[t]; }, out, count, k);
}

}  // namespace
}  // namespace wide
}  // namespace convolve
