// Umbra Cast's blur on a 1920 x 1080 matte beside OpenCV's of the same radius, single-threaded:
// the framework's pyramid (built, then sampled at radius 10 for every pixel, as the shadow's
// softening does at half the layer's height from the baseline) against OpenCV's box blur and
// Gaussian of 21 taps on the same 8-bit channel; and the whole effect with Softness 10. Run by
// hand; prints ours over OpenCV's box blur. Without OpenCV (the win64 build) only our side runs.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ChannelRows.h"
#include "tests/plugins/fx/FastestReporter.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace pftest;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A soft-edged disc over a noisy alpha.
void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int x, int y) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    const int dx = x - 960, dy = y - 540, d2 = dx * dx + dy * dy;
    const uint8_t alpha = d2 < 160000 ? 255 : d2 < 250000 ? uint8_t((250000 - d2) / 353) : 0;
    return PF_Pixel{uint8_t(alpha ^ (s & 15)), uint8_t(s >> 8), uint8_t(s >> 16), 0};
  });
}

void BM_PyramidBlur(benchmark::State& state) {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  aelib::AEPlugin scope(&host.InData(), &host.OutData(), host.Params(), output.World(), nullptr);
  aelib::ChannelBuffer alpha(kWidth, kHeight), result(kWidth, kHeight);
  alpha.CopyFromAlpha(input.World());
  const std::vector<PF_Fixed> radii(kWidth, 10 << 16);
  for (auto _ : state) {
    const aelib::ChannelPyramid pyramid(alpha);
    for (int y = 0; y < kHeight; ++y)
      pyramid.SampleRow(y, radii.data(), kWidth, result.Data() + intptr_t(y) * kWidth);
    benchmark::DoNotOptimize(result.Data());
  }
}
BENCHMARK(BM_PyramidBlur)->Unit(benchmark::kMillisecond);

// The pyramid's levels alone.
void BM_PyramidBuild(benchmark::State& state) {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  aelib::AEPlugin scope(&host.InData(), &host.OutData(), host.Params(), output.World(), nullptr);
  aelib::ChannelBuffer alpha(kWidth, kHeight);
  alpha.CopyFromAlpha(input.World());
  for (auto _ : state) {
    const aelib::ChannelPyramid pyramid(alpha);
    benchmark::DoNotOptimize(&pyramid);
  }
}
BENCHMARK(BM_PyramidBuild)->Unit(benchmark::kMillisecond);

// The effect itself: its shadow alone, upright, softened by 10 pixels at half the height.
void BM_UmbracastSoftness10(benchmark::State& state) {
  UseDeliverablePiPL("Umbracast");
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
  host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
  host.SetQuality(PF_Quality_HI);
  for (auto _ : state) {
    host.BuildParams(input);
    const double points[3][2] = {{480, 1080}, {1440, 1080}, {960, 540}};
    for (int i = 0; i < 3; ++i) {
      host.Param(5 + i).u.td.x_value = PF_Fixed(points[i][0] * 65536);
      host.Param(5 + i).u.td.y_value = PF_Fixed(points[i][1] * 65536);
    }
    host.SetFixed(3, 10);
    host.SetCheckbox(9, true);
    if (host.Call(EffectMain, PF_Cmd_RENDER, output.World()) != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::DoNotOptimize(output.World()->data);
  }
}
BENCHMARK(BM_UmbracastSoftness10)->Unit(benchmark::kMillisecond);

#if defined(VISTREL_BENCH_OPENCV)
void OpenCV(benchmark::State& state, bool box) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat alpha(kHeight, kWidth, CV_8UC1), dst;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) alpha.at<uint8_t>(y, x) = input.At(x, y).alpha;
  const double sigma = 11.0 / std::sqrt(6.0);
  for (auto _ : state) {
    if (box)
      cv::blur(alpha, dst, cv::Size(21, 21), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    else
      cv::GaussianBlur(alpha, dst, cv::Size(21, 21), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
void BM_OpenCV_Blur(benchmark::State& state) { OpenCV(state, true); }
void BM_OpenCV_GaussianBlur(benchmark::State& state) { OpenCV(state, false); }
BENCHMARK(BM_OpenCV_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCV_GaussianBlur)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  // --rows=sse2 (or reference) caps the channel rows, so the SSE2 floor of the Windows builds can
  // be timed on a machine with AVX2.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows=sse2") == 0)
      aelib::gChannelRowCap = aelib::ChannelRowSet::kSse2;
    else if (std::strcmp(argv[i], "--rows=reference") == 0)
      aelib::gChannelRowCap = aelib::ChannelRowSet::kReference;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  std::printf("Channel rows: %s\n", aelib::ChannelRows() == aelib::ChannelRowSet::kAvx2 ? "AVX2"
                                    : aelib::ChannelRows() == aelib::ChannelRowSet::kSse2
                                        ? "SSE2"
                                        : "reference");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_PyramidBlur", "BM_OpenCV_Blur");
  reporter.PrintRatio("BM_PyramidBlur", "BM_OpenCV_GaussianBlur");
  benchmark::Shutdown();
  return 0;
}
