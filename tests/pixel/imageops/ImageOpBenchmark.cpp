// A lookup table over a 1920 x 1080 'BGRA' frame: our in-place colour lookup (bytes 0 to 2, byte 3
// kept) and the three-table form, beside OpenCV's cv::LUT over the same pixels (all four bytes, a
// new destination), in one run. OpenCV is held to one thread, as our loops run on one. Also the
// write-back through a matte and the fill, reference rows beside vector rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "pixel/imageops/ImageOpRows.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Frame {
  Frame() : pixels(size_t(kWidth) * kHeight * 4), table(768) {
    std::mt19937 rng(1);
    for (uint8_t& b : pixels) b = uint8_t(rng());
    for (int i = 0; i < 768; ++i) table[i] = uint8_t(255 - (i & 255));
  }
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> table;
};

Frame& TheFrame() {
  static Frame frame;
  return frame;
}

void RunOurs(benchmark::State& state, imageops::ImageOp op) {
  Frame& f = TheFrame();
  imageops::ImageOpPlanes planes;
  planes.source = f.pixels.data();
  planes.destination = f.pixels.data();
  planes.sourceStride = planes.destinationStride = kWidth * 4;
  planes.width = kWidth;
  imageops::ImageOpParams params;
  params.table = f.table.data();
  for (auto _ : state) {
    imageops::RunImageOpRows(op, planes, 0, kHeight, params);
    benchmark::DoNotOptimize(f.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_ImageOp_LookupColour_Bgra32(benchmark::State& state) {
  RunOurs(state, imageops::ImageOp::kLookupColour);
}
void BM_ImageOp_LookupRgb_Bgra32(benchmark::State& state) {
  RunOurs(state, imageops::ImageOp::kLookupRgb);
}

void BM_OpenCV_LUT_8UC4(benchmark::State& state) {
  cv::setNumThreads(1);
  Frame& f = TheFrame();
  cv::Mat src(kHeight, kWidth, CV_8UC4, f.pixels.data());
  cv::Mat lut(1, 256, CV_8UC1, f.table.data());
  cv::Mat dst(kHeight, kWidth, CV_8UC4);
  for (auto _ : state) {
    cv::LUT(src, lut, dst);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

// The write-back through a matte and the fill, reference rows beside the vector rows.
void RunMatte(benchmark::State& state, imageops::ImageOp op, bool reference) {
  Frame& f = TheFrame();
  static std::vector<uint8_t> matte, copy;
  if (matte.empty()) {
    matte.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < matte.size(); ++i) matte[i] = uint8_t(i * 7);
    copy = f.pixels;
  }
  imageops::ImageOpPlanes planes;
  planes.source = copy.data();
  planes.destination = f.pixels.data();
  planes.sourceStride = planes.destinationStride = kWidth * 4;
  planes.matte = matte.data();
  planes.matteStride = kWidth;
  planes.width = kWidth;
  imageops::ImageOpParams params;
  params.colour[0] = 10, params.colour[1] = 20, params.colour[2] = 30, params.colour[3] = 255;
  params.protect = 0xFF000000u;
  imageops::SetImageOpReferenceRows(reference);
  for (auto _ : state) {
    imageops::RunImageOpRows(op, planes, 0, kHeight, params);
    benchmark::DoNotOptimize(f.pixels.data());
    benchmark::ClobberMemory();
  }
  imageops::SetImageOpReferenceRows(false);
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_ImageOp_MatteWrite32_Bgra32_Reference(benchmark::State& state) {
  RunMatte(state, imageops::ImageOp::kMatteWrite32, true);
}
void BM_ImageOp_MatteWrite32_Bgra32(benchmark::State& state) {
  RunMatte(state, imageops::ImageOp::kMatteWrite32, false);
}
void BM_ImageOp_FillMatte32_Bgra32_Reference(benchmark::State& state) {
  RunMatte(state, imageops::ImageOp::kFillMatte32, true);
}
void BM_ImageOp_FillMatte32_Bgra32(benchmark::State& state) {
  RunMatte(state, imageops::ImageOp::kFillMatte32, false);
}

}  // namespace

BENCHMARK(BM_ImageOp_MatteWrite32_Bgra32_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageOp_MatteWrite32_Bgra32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageOp_FillMatte32_Bgra32_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageOp_FillMatte32_Bgra32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageOp_LookupColour_Bgra32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageOp_LookupRgb_Bgra32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCV_LUT_8UC4)->Unit(benchmark::kMicrosecond);
