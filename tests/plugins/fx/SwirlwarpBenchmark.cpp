// "Swirl Warp" rendering a 1920 x 1080 frame through its entry on the test host, at best quality
// (the host's bilinear sampler), at draft and in the field view (the noise alone, no sampling),
// beside OpenCV's remap (bilinear) of the same displacement, single-threaded: once with the
// displacement given to remap ready-made, so the ratio sets our whole render against resampling
// alone, and once with the peer working its map every frame too.
// Prints ours over OpenCV's after the runs. Without OpenCV (the win64 build) only our side runs.
#include "pixel/common/RowBands.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"
#include "tests/plugins/fx/FastestReporter.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace pftest;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kView = 20;

void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int, int) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return PF_Pixel{uint8_t(s | 1), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

void Render(benchmark::State& state, PF_Quality quality, bool field) {
  UseDeliverablePiPL("Swirlwarp");
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
  host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
  host.SetQuality(quality);
  for (auto _ : state) {
    host.BuildParams(input);
    if (field) host.SetPopup(kView, 2);
    host.Call(EffectMain, PF_Cmd_RENDER, output.World());
    benchmark::DoNotOptimize(output.World()->data);
  }
}
void BM_Swirlwarp_Best(benchmark::State& state) { Render(state, PF_Quality_HI, false); }
void BM_Swirlwarp_Draft(benchmark::State& state) { Render(state, PF_Quality_LO, false); }
void BM_Swirlwarp_Field(benchmark::State& state) { Render(state, PF_Quality_HI, true); }
BENCHMARK(BM_Swirlwarp_Best)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swirlwarp_Draft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swirlwarp_Field)->Unit(benchmark::kMillisecond);
// Best quality with the displacement on four row workers (the host's sampler stays on one).
void BM_Swirlwarp_Best4Threads(benchmark::State& state) {
  pixel::SetRowThreads(4);
  Render(state, PF_Quality_HI, false);
  pixel::SetRowThreads(1);
}
BENCHMARK(BM_Swirlwarp_Best4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(VISTREL_BENCH_OPENCV)
// The default settings' displacement at time 0 (both evolutions 0, both positions at 0), each
// axis from its own group, as the effect computes it.
void Displacement(cv::Mat& mapX, cv::Mat& mapY) {
  const fx::SwirlOctaves o = fx::MakeSwirlOctaves(0.5, 0, false);
  const double H = kHeight;
  auto at = [&](double X, double Y, double sx, double sy, double sz) {
    double sum = 0, f = o.frequency;
    for (int32_t i = 0; i < o.count; ++i, f *= 2.0)
      sum += o.weights[i] * aelib::PerlinNoise3(f * X + sx, f * Y + sy, sz);
    return sum * o.norm * 0.5 * 2.0;
  };
  mapX.create(kHeight, kWidth, CV_32FC1);
  mapY.create(kHeight, kWidth, CV_32FC1);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double X = x / H, Y = 1.0 - y / H;
      mapY.at<float>(y, x) = float(y + H * at(X, Y, 0, 0, 0));
      mapX.at<float>(y, x) = float(x + H * at(X, Y, 37.2, 65.232, 47.1234));
    }
}

void BM_OpenCV_Remap(benchmark::State& state) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat src(kHeight, kWidth, CV_8UC4, input.World()->data, size_t(input.World()->rowbytes)), dst;
  cv::Mat mapX, mapY;
  Displacement(mapX, mapY);
  for (auto _ : state) {
    cv::remap(src, dst, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_OpenCV_Remap)->Unit(benchmark::kMillisecond);

// The peer's whole frame: the map worked a pixel at a time (OpenCV has no noise of its own; the
// same PerlinNoise3, as a caller of remap would write it), then remap.
void BM_OpenCV_MapAndRemap(benchmark::State& state) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat src(kHeight, kWidth, CV_8UC4, input.World()->data, size_t(input.World()->rowbytes)), dst;
  cv::Mat mapX, mapY;
  for (auto _ : state) {
    Displacement(mapX, mapY);
    cv::remap(src, dst, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_OpenCV_MapAndRemap)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_Swirlwarp_Best", "BM_OpenCV_Remap");
  reporter.PrintRatio("BM_Swirlwarp_Draft", "BM_OpenCV_Remap");
  reporter.PrintRatio("BM_Swirlwarp_Field", "BM_OpenCV_Remap");
  reporter.PrintRatio("BM_Swirlwarp_Best4Threads", "BM_OpenCV_Remap");
  reporter.PrintRatio("BM_Swirlwarp_Best", "BM_OpenCV_MapAndRemap");
  benchmark::Shutdown();
  return 0;
}
