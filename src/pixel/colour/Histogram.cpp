/*
 * Counts a four-byte-per-pixel image into five 256-level channels in one pass, then derives each
 * channel's statistics from its counts. The statistics step reads only counts and total, so both
 * must be set before it runs. Bar heights in turn rely on the scale count it leaves.
 */
#include "pixel/colour/Histogram.h"

#include <cmath>
#include <cstring>

namespace colour {

void ComputeHistogram(const uint8_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                      HistogramChannel (&channels)[kHistogramChannels]) {
  for (HistogramChannel& c : channels) {
    std::memset(c.counts, 0, sizeof c.counts);
    c.total = 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = pixels + y * stride;
    for (int32_t x = 0; x < width; ++x, p += 4) {
      // Red weighs 0.58 and green 0.31, summed in this order.
      const int32_t luminance = int32_t((0.31 * p[1] + 0.11 * p[0]) + 0.58 * p[2]);
      ++channels[0].counts[luminance];
      ++channels[1].counts[p[2]];
      ++channels[2].counts[p[1]];
      ++channels[3].counts[p[0]];
      ++channels[4].counts[p[3]];
    }
  }
  for (HistogramChannel& c : channels) {
    c.total = width > 0 && height > 0 ? width * height : 0;
    ComputeHistogramStatistics(c);
  }
}

void ComputeHistogramStatistics(HistogramChannel& c) {
  // The median is the first level where the running count exceeds half the total: two pixels at 10
  // and two at 20 give 20. With no pixels it stays 0.
  int32_t half = c.total / 2;
  c.median = 0;
  for (int level = 0; level < 256; ++level) {
    half -= int32_t(c.counts[level]);
    if (half < 0) {
      c.median = int16_t(level);
      break;
    }
  }
  double running = 0.0, weighted = 0.0;
  for (int level = 0; level < 256; ++level) {
    running += c.counts[level];
    c.cumulative[level] = c.total ? float(running / c.total) : 0.0f;
    weighted += double(level) * c.counts[level];
  }
  c.mean = c.total ? float(weighted / c.total) : 0.0f;
  double squares = 0.0;
  for (int level = 0; level < 256; ++level)
    squares += c.counts[level] * (double(c.mean) - level) * (double(c.mean) - level);
  c.deviation = c.total ? float(std::sqrt(squares / c.total)) : 0.0f;

  // The counts in ascending order, equal counts keeping their levels' order.
  uint32_t order[256];
  // Sorts a copy, since counts must stay indexed by level.
  std::memcpy(order, c.counts, sizeof order);
  for (int i = 1; i < 256; ++i)
    for (int j = i; j > 0 && order[j - 1] > order[j]; --j) {
      const uint32_t t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  int32_t zeros = 0;
  while (zeros < 256 && order[zeros] == 0) ++zeros;
  // This is zeros + 0.9 (255 - zeros) in integers: 156 empty levels give 2451 / 10 = 245.
  const int32_t position = (zeros + 2295) / 10;
  c.scaleCount = int32_t(order[position > 255 ? 255 : position]);
}

int32_t HistogramBarHeight(const HistogramChannel& c, int32_t level, int32_t height) {
  // An empty channel has scale count 0, which would divide by zero below.
  if (c.scaleCount == 0) return 0;
  const float factor = float(height * 0.3333333333333333 / c.scaleCount);
  // Counts above scaleCount pass a third, unclamped: height 300 and scaleCount 50 turn 100 into
  // 200.
  return int32_t(c.counts[level] * double(factor));
}

}  // namespace colour
