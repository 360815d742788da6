// The matte edge effects (Hem Fade, Contour Seek, Contour Seek Quick, Grimewash) rendering a
// 1920 x 1080 frame through their entry on the test host, at their defaults and at a heavier
// setting, one program per effect. Hem Fade's program also times its blur, the framework's
// channel blur, beside OpenCV's blur of the same radius (single-threaded), and prints ours over
// OpenCV's after the runs. Without OpenCV (the win64 build) only our side runs.
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/ChannelRows.h"
#include "tests/plugins/fx/FxTestSupport.h"
#include "tests/plugins/host/PluginUnderTest.h"

#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace pftest;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A soft-edged disc with a ragged rim over noise, so the edge is long and alpha and colours vary.
void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int x, int y) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    const int dx = x - 960, dy = y - 540, d2 = dx * dx + dy * dy + int(s % 4000);
    const uint8_t alpha = d2 < 160000 ? 255 : d2 < 250000 ? uint8_t((250000 - d2) / 353) : 0;
    return PF_Pixel{alpha, uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

void Render(benchmark::State& state, const std::function<void(TestHost&)>& settings) {
  UseDeliverablePiPL(kPluginUnderTest);
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
  host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
  host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP);
  for (auto _ : state) {
    host.BuildParams(input);
    settings(host);
    if (host.Call(EffectMain, PF_Cmd_RENDER, output.World()) != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::DoNotOptimize(output.World()->data);
  }
}

// Each effect's heavier case: a wide feather, a wide border, a strong erosion.
const std::map<std::string, std::pair<const char*, std::function<void(TestHost&)>>> kHeavy = {
    {"Hemfade",
     {"width 20, pre-blur 5",
      [](TestHost& h) {
        h.SetFixed(4, 20);
        h.SetFixed(1, 5);
      }}},
    {"Contourseek",
     {"Composite, width 20",
      [](TestHost& h) {
        h.SetPopup(1, 1);
        h.SetSlider(3, 20);
      }}},
    {"ContourseekQuick", {"width 40", [](TestHost& h) { h.SetFixed(1, 40); }}},
    {"Grimewash",
     {"Sand Blast, amount 1",
      [](TestHost& h) {
        h.SetPopup(1, 2);
        h.SetFixed(2, 1);
      }}},
};

// Grimewash does nothing at its default amount of 0: its light case erodes a little.
void BM_Defaults(benchmark::State& state) {
  Render(state, [](TestHost& h) {
    if (std::string(kPluginUnderTest) == "Grimewash") h.SetFixed(2, 0.1);
  });
}
void BM_Heavy(benchmark::State& state) {
  const auto heavy = kHeavy.find(kPluginUnderTest);
  if (heavy == kHeavy.end()) {
    state.SkipWithError("no heavy case");
    for (auto _ : state) {
    }
    return;
  }
  state.SetLabel(heavy->second.first);
  Render(state, heavy->second.second);
}
BENCHMARK(BM_Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heavy)->Unit(benchmark::kMillisecond);

// The blur Hem Fade runs before and after its stamps, on the frame's alpha, by a radius in pixels.
void BM_ChannelBlur(benchmark::State& state) {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.BuildParams(input);
  FrameworkScope scope(host, output.World());
  aelib::ChannelBuffer alpha(kWidth, kHeight), work(kWidth, kHeight);
  alpha.CopyFromAlpha(input.World());
  for (auto _ : state) {
    state.PauseTiming();
    work = alpha;
    aelib::CurrentProgress().Init(kWidth + kHeight);
    state.ResumeTiming();
    work.Blur(PF_Fixed(state.range(0) << 16));
    benchmark::DoNotOptimize(work.Data());
  }
}

#if defined(VISTREL_BENCH_OPENCV)
void BM_OpenCV_Blur(benchmark::State& state) {
  cv::setNumThreads(1);
  TestWorld input(kWidth, kHeight);
  FillFrame(input);
  cv::Mat alpha(kHeight, kWidth, CV_8UC1), dst;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) alpha.at<uint8_t>(y, x) = input.At(x, y).alpha;
  const int taps = 2 * int(state.range(0)) + 1;
  for (auto _ : state) {
    cv::blur(alpha, dst, cv::Size(taps, taps), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    benchmark::DoNotOptimize(dst.data);
  }
}
#endif

void RegisterBlurs() {
  if (std::string(kPluginUnderTest) != "Hemfade") return;
  for (int r : {1, 5, 20}) {
    benchmark::RegisterBenchmark("BM_ChannelBlur", BM_ChannelBlur)
        ->Arg(r)
        ->Unit(benchmark::kMillisecond);
#if defined(VISTREL_BENCH_OPENCV)
    benchmark::RegisterBenchmark("BM_OpenCV_Blur", BM_OpenCV_Blur)
        ->Arg(r)
        ->Unit(benchmark::kMillisecond);
#endif
  }
}

// Keeps the fastest repetition of each (the others measure a busy machine's neighbours).
class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const std::string name = run.benchmark_name();
        const double t = run.GetAdjustedRealTime();
        if (!mTimes.count(name) || t < mTimes[name]) mTimes[name] = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const std::string& ours, const std::string& peer) const {
    if (!mTimes.count(ours) || !mTimes.count(peer)) return;
    std::printf("%-22s %8.2f ms, %-22s %8.2f ms: ratio %.2f\n", ours.c_str(), mTimes.at(ours),
                peer.c_str(), mTimes.at(peer), mTimes.at(ours) / mTimes.at(peer));
  }

 private:
  std::map<std::string, double> mTimes;
};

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
  RegisterBlurs();
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* r : {"1", "5", "20"})
    reporter.PrintRatio(std::string("BM_ChannelBlur/") + r, std::string("BM_OpenCV_Blur/") + r);
  benchmark::Shutdown();
  return 0;
}
