// Histograms of a B,G,R,A image: luminance (0.58 red, 0.31 green, 0.11 blue), red, green, blue
// and matte, each with its median, mean, deviation, cumulative fractions and the count the bars
// are scaled by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colour {

struct HistogramChannel {
  uint32_t counts[256];
  float cumulative[256];  // fraction of the pixels at or below each level
  int32_t total;
  int16_t median;
  float mean;
  float deviation;
  int32_t scaleCount;  // nine tenths of the way from the smallest non-zero count to the largest
};

// Channels in order: luminance, red, green, blue, matte.
constexpr int kHistogramChannels = 5;
void ComputeHistogram(const uint8_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                      HistogramChannel (&channels)[kHistogramChannels]);
void ComputeHistogramStatistics(HistogramChannel& channel);
// The bar of a level in a pane height high: a level at the scale count reaches a third.
int32_t HistogramBarHeight(const HistogramChannel& channel, int32_t level, int32_t height);

}  // namespace colour
