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

// The median of nine by the 19-exchange network (Paeth); only the middle is kept.
template <class V>
void Median3(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step) {
  int32_t j = 0;
  for (; j + V::kBytes <= count; j += V::kBytes) {
    typename V::R p[9];
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t i = 0; i < 3; ++i) p[r * 3 + i] = V::Load(rows[r] + j + i * step);
    auto sort = [&](int a, int b) {
      const typename V::R lo = V::Min(p[a], p[b]);
      p[b] = V::Max(p[a], p[b]);
      p[a] = lo;
    };
    sort(1, 2);
    sort(4, 5);
    sort(7, 8);
    sort(0, 1);
    sort(3, 4);
    sort(6, 7);
    sort(1, 2);
    sort(4, 5);
    sort(7, 8);
    sort(0, 3);
    sort(5, 8);
    sort(4, 7);
    sort(3, 6);
    sort(1, 4);
    sort(2, 5);
    sort(4, 7);
    sort(4, 2);
    sort(6, 4);
    sort(4, 2);
    V::Store(out + j, p[4]);
  }
  const uint8_t* tail[3] = {rows[0] + j, rows[1] + j, rows[2] + j};
  reference::Median3(tail, out + j, count - j, step);
}

}  // namespace
}  // namespace wide
}  // namespace rank
