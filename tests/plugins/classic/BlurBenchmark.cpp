// "Blur" at a size of 10 (Gaussian, sigma 5 in the filter's own terms: 31 weights of
// exp(-d^2 / 25)) on frames of 854 x 480, 1920 x 1080 and 3840 x 2160 through EffectMain, beside
// OpenCV's GaussianBlur of the same kernel (31 taps, standard deviation 5 / sqrt 2, as exp(-d^2 /
// 25) is) on the same pixels, single-threaded both. After the runs it prints our time over OpenCV's
// at the same size, wall-clock and CPU. Without OpenCV (the win64 build) only our side runs;
// bench/side-by-side sets those times beside the host's OpenCV ones.
//
// --rows=sse2 (or reference) caps the Gaussian rows, so the SSE2 floor of the Windows builds can
// be timed on a machine with AVX2; --box=reference times the line-by-line box pass.
#include "plugins/classic/blur/BlurPasses.h"
#include "plugins/frame/FilterPass.h"
#include "plugins/frame/GaussianPass.h"
#include "tests/plugins/host/TestHost.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace pftest;

namespace {

void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int, int) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return PF_Pixel{uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

// Each benchmark takes the frame's width and height as its two arguments.
void BM_Blur_Gaussian_Size10(benchmark::State& state, int channels) {
  const int kWidth = int(state.range(0)), kHeight = int(state.range(1));
  TestHost host(kWidth, kHeight);
  host.SetUp(EffectMain);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  host.SetPopup(2, channels);
  host.SetFixed(4, 10.0);
  for (auto _ : state) {
    if (host.Call(EffectMain, PF_Cmd_RENDER, output.World()) != PF_Err_NONE)
      state.SkipWithError("render failed");
    benchmark::DoNotOptimize(output.World()->data);
  }
}

// The box passes at the same size, for scale (OpenCV is not asked for a box here).
void BM_Blur_Box_Size10(benchmark::State& state) {
  const int kWidth = int(state.range(0)), kHeight = int(state.range(1));
  TestHost host(kWidth, kHeight);
  host.SetUp(EffectMain);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  host.SetPopup(1, 1);
  host.SetPopup(2, 2);
  host.SetFixed(4, 10.0);
  for (auto _ : state) {
    if (host.Call(EffectMain, PF_Cmd_RENDER, output.World()) != PF_Err_NONE)
      state.SkipWithError("render failed");
    benchmark::DoNotOptimize(output.World()->data);
  }
}

// One Gaussian pass of the size-10 kernel alone over a frame and the vertical radius' rows more,
// as the plug-in runs it: which of the two passes costs the time.
void BM_GaussianPass_Size10(benchmark::State& state, classic::PassDirection direction) {
  const int kWidth = int(state.range(0)), kHeight = int(state.range(1));
  TestHost host(kWidth, kHeight);
  classic::gInData = &host.InData();
  classic::BlurKernel kernel;
  if (!classic::MakeGaussianKernel(kernel, 5.0f)) {
    state.SkipWithError("no kernel");
    return;
  }
  const int rows = kHeight + 2 * kernel.radius;
  TestWorld input(kWidth, rows), output(kWidth, rows);
  FillFrame(input);
  const PF_Rect bounds = classic::MakeRect(0, 0, rows, kWidth);
  const PF_Rect area = direction == classic::PassDirection::kHorizontal
                           ? bounds
                           : classic::MakeRect(kernel.radius, 0, kernel.radius + kHeight, kWidth);
  classic::FilterStatus status{PF_Err_NONE, &host.InData()};
  for (auto _ : state) {
    classic::GaussianPass<classic::kSetRGBA, true>(
        direction, reinterpret_cast<const uint8_t*>(input.World()->data),
        reinterpret_cast<uint8_t*>(output.World()->data), input.World()->rowbytes,
        output.World()->rowbytes, bounds, area, kernel, status);
    benchmark::DoNotOptimize(output.World()->data);
  }
  classic::ReleaseKernel(kernel);
}

#if defined(VISTREL_BENCH_OPENCV)
void BM_OpenCV_GaussianBlur_31(benchmark::State& state) {
  const int kWidth = int(state.range(0)), kHeight = int(state.range(1));
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat src(kHeight, kWidth, CV_8UC4, input.World()->data, size_t(input.World()->rowbytes)), dst;
  const double sigma = 5.0 / std::sqrt(2.0);
  for (auto _ : state) {
    cv::GaussianBlur(src, dst, cv::Size(31, 31), sigma, sigma, cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}

#endif

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({854, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_Blur_Gaussian_Size10, RGB, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Blur_Gaussian_Size10, RGBA, 2)->Apply(Sizes);
BENCHMARK(BM_Blur_Box_Size10)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_GaussianPass_Size10, Rows, classic::PassDirection::kHorizontal)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_GaussianPass_Size10, Columns, classic::PassDirection::kVertical)->Apply(Sizes);
#if defined(VISTREL_BENCH_OPENCV)
BENCHMARK(BM_OpenCV_GaussianBlur_31)->Apply(Sizes);
#endif

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        // With --benchmark_repetitions the fastest repetition counts: on a busy machine the
        // others measure the neighbours.
        const std::string name =
            run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
        Keep(mTimes, name, run.GetAdjustedRealTime());
        Keep(mCpuTimes, name, run.GetAdjustedCPUTime());
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Each of ours over OpenCV's of the same size (the names end in "/width/height").
  void PrintRatios() const {
    const std::string kPeer = "BM_OpenCV_GaussianBlur_31";
    for (const auto& [name, time] : mTimes) {
      // The whole effect only: a pass alone is half the work.
      if (name.compare(0, 8, "BM_Blur_") != 0) continue;
      const size_t last = name.rfind('/');
      if (last == std::string::npos || last == 0) continue;
      const size_t size = name.rfind('/', last - 1);
      const auto peer =
          size == std::string::npos ? mTimes.end() : mTimes.find(kPeer + name.substr(size));
      if (peer == mTimes.end()) continue;
      const double cpu = mCpuTimes.at(name), peerCpu = mCpuTimes.at(peer->first);
      std::printf("%-44s %8.2f ms  ratio to OpenCV %.2f  (CPU %.2f ms, ratio %.2f)\n", name.c_str(),
                  time, time / peer->second, cpu, cpu / peerCpu);
    }
  }

 private:
  static void Keep(std::map<std::string, double>& times, const std::string& name, double t) {
    auto it = times.find(name);
    if (it == times.end() || t < it->second) times[name] = t;
  }
  std::map<std::string, double> mTimes, mCpuTimes;
};

}  // namespace

int main(int argc, char** argv) {
  // Our own switches first; what is left goes to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows=sse2") == 0)
      classic::gGaussianRowCap = classic::GaussianRowSet::kSse2;
    else if (std::strcmp(argv[i], "--rows=reference") == 0)
      classic::gGaussianRowCap = classic::GaussianRowSet::kReference;
    else if (std::strcmp(argv[i], "--box=reference") == 0)
      classic::gBoxBlurReferenceOnly = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  std::printf("Gaussian rows: %s; box pass: %s\n",
              classic::gGaussianRowCap == classic::GaussianRowSet::kReference ? "reference"
              : classic::gGaussianRowCap == classic::GaussianRowSet::kSse2 ||
                      !classic::HasAvx2GaussianRows()
                  ? "SSE2"
                  : "AVX2",
              classic::gBoxBlurReferenceOnly ? "reference" : "lines side by side");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
