// The framework's world blurs (tent and box, radius 10) on a 1920 x 1080 frame, beside OpenCV's
// blur (box) and GaussianBlur of the same size (21 taps: the tent of radius 10 reaches 10 pixels
// each side; the Gaussian's sigma is the tent's, 11 / sqrt 6), single-threaded both. Prints ours
// over OpenCV's after the runs. Without OpenCV (the win64 build) only our side runs.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/FastestReporter.h"
#include "tests/plugins/host/TestHost.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace pftest;

// The framework's library finds its module by the plug-in's entry on Windows; the benchmark's
// blurs are called directly, so the entry does nothing.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_EffectWorld*,
                                     void*) {
  return PF_Err_NONE;
}

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int, int) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return PF_Pixel{uint8_t(s | 1), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

void Framework(benchmark::State& state, bool box) {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  aelib::AEPlugin scope(&host.InData(), &host.OutData(), host.Params(), output.World(), nullptr);
  aelib::FrameBuffer out(*output.World());
  for (auto _ : state) {
    scope.Progress().Init(kWidth + kHeight);
    if (box)
      out.BoxBlur(10 << 16, input.World());
    else
      out.TentBlur(10 << 16, input.World());
    benchmark::DoNotOptimize(output.World()->data);
  }
}
void BM_Tent(benchmark::State& state) { Framework(state, false); }
void BM_Box(benchmark::State& state) { Framework(state, true); }
BENCHMARK(BM_Tent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box)->Unit(benchmark::kMillisecond);

#if defined(VISTREL_BENCH_OPENCV)
void OpenCV(benchmark::State& state, bool box) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat src(kHeight, kWidth, CV_8UC4, input.World()->data, size_t(input.World()->rowbytes)), dst;
  const double sigma = 11.0 / std::sqrt(6.0);
  for (auto _ : state) {
    if (box)
      cv::blur(src, dst, cv::Size(21, 21), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    else
      cv::GaussianBlur(src, dst, cv::Size(21, 21), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
void BM_OpenCV_GaussianBlur(benchmark::State& state) { OpenCV(state, false); }
void BM_OpenCV_Blur(benchmark::State& state) { OpenCV(state, true); }
BENCHMARK(BM_OpenCV_GaussianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_Blur)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_Tent", "BM_OpenCV_GaussianBlur");
  reporter.PrintRatio("BM_Box", "BM_OpenCV_Blur");
  benchmark::Shutdown();
  return 0;
}
