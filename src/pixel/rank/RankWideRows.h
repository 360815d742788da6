// The vector text of the rank rows over a byte-register type V; the tail goes through the
// reference.
#pragma once

#include <cstdint>

#include "pixel/rank/RankReference.h"

namespace rank {
namespace wide {
namespace {

template <class V, bool kMax>
typename V::R Pick(typename V::R a, typename V::R b) {
  return kMax ? V::Max(a, b) : V::Min(a, b);
}

template <class V, bool kMax>
void ExtremeStep(const uint8_t* in, uint8_t* out, int32_t count, int32_t step, int32_t taps) {
  int32_t j = 0;
  for (; j + V::kBytes <= count; j += V::kBytes) {
    typename V::R e = V::Load(in + j);
    for (int32_t t = 1; t < taps; ++t) e = Pick<V, kMax>(e, V::Load(in + j + t * step));
    V::Store(out + j, e);
  }
  reference::ExtremeStep<kMax>(in + j, out + j, count - j, step, taps);
}

template <class V, bool kMax>
void ExtremeColumn(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t taps) {
  int32_t j = 0;
  for (; j + V::kBytes <= count; j += V::kBytes) {
    typename V::R e = V::Load(rows[0] + j);
    for (int32_t t = 1; t < taps; ++t) e = Pick<V, kMax>(e, V::Load(rows[t] + j));
    V::Store(out + j, e);
  }
  const uint8_t* tail[256];
  for (int32_t t = 0; t < taps && t < 256; ++t) tail[t] = rows[t] + j;
  reference::ExtremeColumn<kMax>(tail, out + j, count - j, taps);
}

template <class V>
typename V::R Median3Of(typename V::R a, typename V::R b, typename V::R c) {
  return V::Max(V::Min(a, b), V::Min(V::Max(a, b), c));
}

// The median of nine from the three columns each sorted once: it is the median of the columns'
// largest low, middle median and smallest high. A column of three is sorted once for the three
// windows that share it, in blocks that stay in the first-level cache.
template <class V>
void Median3(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step) {
  constexpr int32_t kBlock = 512;
  alignas(32) uint8_t lo[kBlock + 64], mid[kBlock + 64], hi[kBlock + 64];
  int32_t j = 0;
  for (; j + V::kBytes <= count;) {
    const int32_t block = ((count - j) / V::kBytes) * V::kBytes < kBlock
                              ? ((count - j) / V::kBytes) * V::kBytes
                              : kBlock;
    // Columns for outputs j .. j + block - 1 reach block + 2 step bytes.
    // The last load ends where the columns end, overlapping the one before, never past the row.
    const int32_t reach = block + 2 * step;
    for (int32_t k = 0; k < reach; k += V::kBytes) {
      if (k + V::kBytes > reach) k = reach - V::kBytes;
      const typename V::R a = V::Load(rows[0] + j + k), b = V::Load(rows[1] + j + k),
                          c = V::Load(rows[2] + j + k);
      const typename V::R l = V::Min(a, b), h = V::Max(a, b);
      V::Store(lo + k, V::Min(l, c));
      V::Store(hi + k, V::Max(h, c));
      V::Store(mid + k, V::Max(l, V::Min(h, c)));
    }
    for (int32_t k = 0; k < block; k += V::kBytes) {
      const typename V::R l =
          V::Max(V::Max(V::Load(lo + k), V::Load(lo + k + step)), V::Load(lo + k + 2 * step));
      const typename V::R h =
          V::Min(V::Min(V::Load(hi + k), V::Load(hi + k + step)), V::Load(hi + k + 2 * step));
      const typename V::R m =
          Median3Of<V>(V::Load(mid + k), V::Load(mid + k + step), V::Load(mid + k + 2 * step));
      V::Store(out + j + k, Median3Of<V>(l, m, h));
    }
    j += block;
  }
  const uint8_t* tail[3] = {rows[0] + j, rows[1] + j, rows[2] + j};
  reference::Median3(tail, out + j, count - j, step);
}

}  // namespace
}  // namespace wide
}  // namespace rank
