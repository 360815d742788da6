#include "pixel/rank/RankFilter.h"

#include <cstring>
#include <vector>

#include "pixel/common/RowBands.h"
#include "pixel/rank/RankRows.h"

namespace rank {

using convolve::ChannelPick;
using convolve::Plane;
using convolve::Variant;

namespace {

struct Bytes {
  int32_t size, count, offset[4];
};
Bytes BytesOf(const ChannelPick& pick) {
  switch (pick.variant) {
    case Variant::kByte:
      return {1, 1, {0}};
    case Variant::kRgb:
      return {4, 3, {0, 1, 2}};
    case Variant::kOneChannel:
      return {4, 1, {pick.byteOffset}};
    case Variant::kRgba:
      return {4, 4, {0, 1, 2, 3}};
  }
  return {1, 0, {0}};
}

// Output rows [first, last) a band, on the row workers (pixel/common/RowBands.h): every output row
// reads the padded copy alone, so the bands' bytes are the one thread's.
template <class Band>
void InBands(int32_t rows, Band&& band) {
  constexpr int32_t kMinBandRows = 16;  // fewer rows a thread are not worth the hand-over
  pixel::RowBands::Get().Run(rows, kMinBandRows, band);
}

// The RGB minimum and maximum make every written pixel opaque.
void StoreRow(uint8_t* d, const uint8_t* result, int32_t width, const ChannelPick& pick,
              bool opaque) {
  convolve::MergeRow(d, result, width, pick, opaque ? 0xFF000000u : 0);
}

// Row extremes of the window's rows, kept in a ring of h so a step down computes one new row.
void Extremes(const Plane& padded, const Plane& dst, int32_t w, int32_t h, const Bytes& bytes,
              const ChannelPick& pick, bool isMax, bool opaque) {
  const RankRowFns& rows = RankRows();
  const ExtremeStepFn along = isMax ? rows.maxStep : rows.minStep;
  const ExtremeColumnFn down = isMax ? rows.maxColumn : rows.minColumn;
  const int32_t n = dst.width * bytes.size;
  // Each band fills its own ring from its first row's window on.
  InBands(dst.height, [&](int32_t first, int32_t last) {
    std::vector<uint8_t> ring(size_t(h) * size_t(n)), result(static_cast<size_t>(n));
    std::vector<const uint8_t*> window(static_cast<size_t>(h));
    for (int32_t r = first; r < first + h - 1; ++r)
      along(padded.pixels + r * padded.stride, &ring[size_t(r % h) * size_t(n)], n, bytes.size, w);
    for (int32_t y = first; y < last; ++y) {
      const int32_t r = y + h - 1;
      along(padded.pixels + r * padded.stride, &ring[size_t(r % h) * size_t(n)], n, bytes.size, w);
      for (int32_t t = 0; t < h; ++t) window[size_t(t)] = &ring[size_t((y + t) % h) * size_t(n)];
      down(window.data(), result.data(), n, h);
      StoreRow(dst.pixels + y * dst.stride, result.data(), dst.width, pick, opaque);
    }
  });
}

// The median of a larger window: a 256-count histogram per channel slides along each row, taking
// out the column that leaves and adding the one that enters, and the median moves from where it
// was by the count of values below it.
void SlidingMedian(const Plane& padded, const Plane& dst, int32_t w, int32_t h,
                   const Bytes& bytes) {
  const int32_t th = (w * h - 1) / 2, step = bytes.size;
  InBands(dst.height, [&](int32_t first, int32_t last) {
    for (int32_t y = first; y < last; ++y) {
      uint8_t* d = dst.pixels + y * dst.stride;
      for (int32_t b = 0; b < bytes.count; ++b) {
        const int32_t o = bytes.offset[b];
        int32_t histogram[256] = {};
        for (int32_t r = 0; r < h; ++r) {
          const uint8_t* s = padded.pixels + (y + r) * padded.stride + o;
          for (int32_t i = 0; i < w; ++i) ++histogram[s[i * step]];
        }
        int32_t m = 0, below = 0;
        while (below + histogram[m] <= th) below += histogram[m++];
        d[o] = uint8_t(m);
        for (int32_t x = 1; x < dst.width; ++x) {
          for (int32_t r = 0; r < h; ++r) {
            const uint8_t* s = padded.pixels + (y + r) * padded.stride + o;
            const uint8_t out = s[(x - 1) * step], in = s[(x + w - 1) * step];
            --histogram[out];
            if (out < m) --below;
            ++histogram[in];
            if (in < m) ++below;
          }
          while (below > th) below -= histogram[--m];
          while (below + histogram[m] <= th) below += histogram[m++];
          d[x * step + o] = uint8_t(m);
        }
      }
    }
  });
}

}  // namespace

void RankFilterPlane(const Plane& padded, const Plane& destination, int32_t w, int32_t h,
                     const ChannelPick& pick, RankFilterMode mode) {
  if (destination.width <= 0 || destination.height <= 0 || w < 1 || h < 1) return;
  const Bytes bytes = BytesOf(pick);
  const bool rgb = pick.variant == Variant::kRgb;
  if (mode == kMinimum || mode == kMaximum) {
    Extremes(padded, destination, w, h, bytes, pick, mode == kMaximum, rgb);
    return;
  }
  if (w == 3 && h == 3) {
    const int32_t n = destination.width * bytes.size;
    const Median3Fn median = RankRows().median3;
    InBands(destination.height, [&](int32_t first, int32_t last) {
      std::vector<uint8_t> result(static_cast<size_t>(n));
      for (int32_t y = first; y < last; ++y) {
        const uint8_t* rows[3] = {padded.pixels + y * padded.stride,
                                  padded.pixels + (y + 1) * padded.stride,
                                  padded.pixels + (y + 2) * padded.stride};
        median(rows, result.data(), n, bytes.size);
        StoreRow(destination.pixels + y * destination.stride, result.data(), destination.width,
                 pick, false);
      }
    });
    return;
  }
  SlidingMedian(padded, destination, w, h, bytes);
}

}  // namespace rank
