// A lens blur effect rendered through its entry on a 1920 x 1080 frame at a radius of 10 pixels
// (Lens Soften: a round iris; Depth Pull: no control layer, so every pixel takes the full radius),
// beside OpenCV's filter2D with the same disc kernel as Lens Soften's and its box blur of the same
// radius, single-threaded both. One program per effect, as each links its own EffectMain; prints
// ours over OpenCV's after the runs. Without OpenCV (the win64 build) only our side runs.
#include "pixel/common/RowBands.h"
#include "plugins/frame/EffectFrame.h"
#include "plugins/fx/Lenssoften/IrisShape.h"
#include "tests/plugins/fx/FastestReporter.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace pftest;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kRadius = 10;
const bool kLens = std::strcmp(VISTREL_BENCH_EFFECT, "Lenssoften") == 0;

void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int, int) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return PF_Pixel{uint8_t(s | 1), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

// The effect set up as a node sets it up, at the benchmark's radius.
struct Effect {
  TestHost host{kWidth, kHeight};
  TestWorld input{kWidth, kHeight}, output{kWidth, kHeight};
  Effect() {
    UseDeliverablePiPL(VISTREL_BENCH_EFFECT);
    host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
    host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
    FillFrame(input);
    host.BuildParams(input);
    if (kLens) {
      host.SetFixed(2, kRadius);
      host.SetPopup(5, 11);  // round
    } else {
      host.SetFixed(1, kRadius);
    }
  }
  void Render() { host.Call(EffectMain, PF_Cmd_RENDER, output.World()); }
};

void BM_Effect(benchmark::State& state) {
  Effect e;
  for (auto _ : state) {
    e.Render();
    benchmark::DoNotOptimize(e.output.World()->data);
  }
}
BENCHMARK(BM_Effect)->Unit(benchmark::kMillisecond);

// The same on the row workers, four threads.
void BM_Effect4Threads(benchmark::State& state) {
  pixel::SetRowThreads(4);
  BM_Effect(state);
  pixel::SetRowThreads(1);
}
BENCHMARK(BM_Effect4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(VISTREL_BENCH_OPENCV)
// Lens Soften's round iris at this radius: 4 x 4 subsamples strictly inside a circle of 10.5
// pixels about the middle of a 23 x 23 kernel.
cv::Mat DiscKernel() {
  const int side = 2 * int(kRadius + 1) + 1;
  const fx::IrisShape disc(0, 0, side / 2.0, side / 2.0, kRadius + 0.5, kRadius + 0.5, false);
  cv::Mat k = cv::Mat::zeros(side, side, CV_32F);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      int n = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) n += disc.Inside(x + i / 4.0, y + j / 4.0, true);
      k.at<float>(y, x) = float(n);
    }
  return k / cv::sum(k)[0];
}

void OpenCV(benchmark::State& state, bool box) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat src(kHeight, kWidth, CV_8UC4, input.World()->data, size_t(input.World()->rowbytes)), dst;
  const cv::Mat disc = DiscKernel();
  const int side = 2 * int(kRadius) + 1;
  for (auto _ : state) {
    if (box)
      cv::blur(src, dst, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    else
      cv::filter2D(src, dst, -1, disc, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
void BM_OpenCV_Filter2D(benchmark::State& state) { OpenCV(state, false); }
void BM_OpenCV_Blur(benchmark::State& state) { OpenCV(state, true); }
BENCHMARK(BM_OpenCV_Filter2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Blur)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_Effect", "BM_OpenCV_Filter2D", VISTREL_BENCH_EFFECT);
  reporter.PrintRatio("BM_Effect", "BM_Effect4Threads", VISTREL_BENCH_EFFECT);
  reporter.PrintRatio("BM_Effect", "BM_OpenCV_Blur", VISTREL_BENCH_EFFECT);
  benchmark::Shutdown();
  return 0;
}
