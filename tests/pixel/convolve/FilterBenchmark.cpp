// The convolution and rank engines on a 1920 x 1080 'BGRA' frame beside OpenCV on the same pixels,
// one run: the radius-10 Gaussian (35 taps, RGBA; 3840 x 2160 too) beside cv::GaussianBlur, the
// 5 x 5 custom kernel
// (RGBA) beside cv::filter2D and the 3 x 3 median (RGBA) beside cv::medianBlur. OpenCV is held to
// one thread, as our loops run on one. Our loops run at each row set (reference, SSE2, AVX2); the
// padded copy the custom kernel and the median read is made inside the timed loop, as the entry
// makes it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "pixel/convolve/Convolve.h"
#include "pixel/convolve/ConvolveRows.h"
#include "pixel/rank/RankFilter.h"
#include "pixel/rank/RankRows.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Buffer {
  std::vector<uint8_t> bytes;
  convolve::Plane plane;
  Buffer(int32_t w, int32_t h) : bytes(size_t(w) * size_t(h) * 4) {
    plane = {bytes.data(), w * 4, w, h, 32};
  }
};

Buffer NoiseFrame(int32_t w, int32_t h) {
  Buffer b(w, h);
  std::mt19937 rng(1);
  for (uint8_t& v : b.bytes) v = uint8_t(rng());
  return b;
}

Buffer& TheFrame() {
  static Buffer frame = NoiseFrame(kWidth, kHeight);
  return frame;
}

convolve::ChannelPick Rgba() {
  convolve::ChannelPick pick;
  convolve::PickChannels(32, convolve::kChannelRgba, nullptr, pick);
  return pick;
}

// Arguments: the row set, the frame's width and height.
void BM_Gaussian_Radius10(benchmark::State& state) {
  convolve::SetConvolveRowSet(convolve::ConvolveRowSet(state.range(0)));
  // Each pass blurs the noise frame afresh, as OpenCV does: blurred again and again in place it
  // would flatten, and flat areas cost the byte rows less than noise.
  const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
  const Buffer f = NoiseFrame(w, h);
  Buffer work(w, h), scratch(w, h);
  convolve::ConvolutionKernel k;
  convolve::BuildGaussianKernel(k, 10, 10, 0, 0, 0, convolve::kGaussian);
  for (auto _ : state) {
    state.PauseTiming();
    work.bytes = f.bytes;
    state.ResumeTiming();
    convolve::ConvolveGaussian(work.plane, scratch.plane, k, Rgba());
    benchmark::ClobberMemory();
  }
  convolve::SetConvolveRowSet(convolve::ConvolveRowSet::kAvx2);
}

void BM_CustomKernel_5x5(benchmark::State& state) {
  convolve::SetConvolveRowSet(convolve::ConvolveRowSet(state.range(0)));
  Buffer& f = TheFrame();
  Buffer padded(kWidth + 4, kHeight + 4);
  convolve::ConvolutionKernel k;
  k.custom = {};
  for (int i = 0; i < 25; ++i) k.custom.weights[i] = int16_t(i % 3 == 0 ? 2 : 1);
  convolve::BuildGaussianKernel(k, 2, 2, 0, 33, 0, convolve::kCustomKernel);
  for (auto _ : state) {
    convolve::FillPadded(f.plane, padded.plane, 2, 2);
    convolve::ConvolveCustomKernel(padded.plane, f.plane, k, Rgba());
    benchmark::ClobberMemory();
  }
  convolve::SetConvolveRowSet(convolve::ConvolveRowSet::kAvx2);
}

void BM_Median_3x3(benchmark::State& state) {
  rank::SetRankRowSet(rank::RankRowSet(state.range(0)));
  Buffer& f = TheFrame();
  Buffer padded(kWidth + 2, kHeight + 2);
  for (auto _ : state) {
    convolve::FillPadded(f.plane, padded.plane, 1, 1);
    rank::RankFilterPlane(padded.plane, f.plane, 3, 3, Rgba(), rank::kMedian);
    benchmark::ClobberMemory();
  }
  rank::SetRankRowSet(rank::RankRowSet::kAvx2);
}

cv::Mat Frame8UC4() {
  Buffer& f = TheFrame();
  return cv::Mat(kHeight, kWidth, CV_8UC4, f.bytes.data());
}

void BM_OpenCV_GaussianBlur_35(benchmark::State& state) {
  cv::setNumThreads(1);
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  Buffer f = NoiseFrame(w, h);
  cv::Mat src(h, w, CV_8UC4, f.bytes.data()), dst;
  for (auto _ : state) {
    cv::GaussianBlur(src, dst, cv::Size(35, 35), 10.0, 10.0, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}

void BM_OpenCV_filter2D_5x5(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat src = Frame8UC4(), dst;
  cv::Mat kernel(5, 5, CV_32F);
  for (int i = 0; i < 25; ++i) kernel.at<float>(i / 5, i % 5) = (i % 3 == 0 ? 2.f : 1.f) / 33.f;
  for (auto _ : state) {
    cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    benchmark::ClobberMemory();
  }
}

void BM_OpenCV_medianBlur_3(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat src = Frame8UC4(), dst;
  for (auto _ : state) {
    cv::medianBlur(src, dst, 3);
    benchmark::ClobberMemory();
  }
}

// Row sets: 0 reference, 1 SSE2, 2 AVX2.
BENCHMARK(BM_Gaussian_Radius10)
    ->ArgsProduct({{0, 1, 2}, {1920}, {1080}})
    ->ArgsProduct({{1, 2}, {3840}, {2160}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_GaussianBlur_35)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomKernel_5x5)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_filter2D_5x5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median_3x3)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_medianBlur_3)->Unit(benchmark::kMillisecond);

}  // namespace
