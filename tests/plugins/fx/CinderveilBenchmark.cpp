// "Cinder Veil" rendering a 1920 x 1080 frame through its entry on the test host: the defaults
// with the producer at (50 %, 75 %) after a full lifetime of 10 s, about a hundred particles, at
// "Better" (each particle a sprite placed through a matrix) and "Faster" (drawn in place). Beside
// it OpenCV blending the same particles (the simulation's own positions, radii and rim feathers)
// as soft discs onto a frame of the same size, single-threaded both: per particle the disc's
// alpha from its distance map, then blendLinear of its colour over the frame. Prints ours over
// OpenCV's after the runs. Without OpenCV (the Windows builds) only our side runs.
#include "plugins/fx/Cinderveil/ParticleSimulation.h"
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
#include <map>
#include <string>
#include <vector>

using namespace pftest;
namespace cinder = cinderveil;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrame = 240;
constexpr int kQuality = 1, kFaster = 2, kBetter = 3;

void Setup(TestHost& host, TestWorld& input) {
  UseDeliverablePiPL("Cinderveil");
  host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
  host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
  host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP);
  input.Fill(Px(255, 30, 60, 90));
  host.BuildParams(input);
  for (int index : {int(cinder::kProducer), int(cinder::kInfluencer)}) {
    host.Param(index).u.td.x_value = PF_Fixed(0.5 * 65536);
    host.Param(index).u.td.y_value = PF_Fixed((index == cinder::kProducer ? 0.75 : 0.1) * 65536);
  }
  host.InData().current_time = 128 * kFrame;
}

void Render(benchmark::State& state, int quality) {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  Setup(host, input);
  host.SetPopup(kQuality, quality);
  for (auto _ : state) {
    host.Call(EffectMain, PF_Cmd_RENDER, output.World());
    benchmark::DoNotOptimize(output.World()->data);
  }
}
void BM_Cinderveil_Better(benchmark::State& state) { Render(state, kBetter); }
void BM_Cinderveil_Faster(benchmark::State& state) { Render(state, kFaster); }
BENCHMARK(BM_Cinderveil_Better)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cinderveil_Faster)->Unit(benchmark::kMillisecond);

#if defined(VISTREL_BENCH_OPENCV)
// The particles the render draws, as the simulation gives them.
std::vector<cinder::Particle> Simulated() {
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  Setup(host, input);
  FrameworkScope scope(host, output.World());
  const cinder::Particles p =
      cinder::SimulateParticles(cinder::SimulationInput{1, 10, 1, false, 0, kWidth, kHeight});
  std::vector<cinder::Particle> out;
  if (p.handle) {
    const auto* all = static_cast<const cinder::Particle*>(*p.handle);
    out.assign(all, all + p.count);
    host.DisposeHeld(p.handle);
  }
  return out;
}

void BM_OpenCV_SoftDiscs(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<cinder::Particle> particles = Simulated();
  state.counters["particles"] = double(particles.size());
  cv::Mat frame(kHeight, kWidth, CV_8UC4, cv::Scalar(30, 60, 90, 255)), work;
  // x and y offsets from a disc's centre over the largest box any particle needs.
  int reach = 1;
  for (const cinder::Particle& p : particles) reach = std::max(reach, int(std::ceil(p.radius)) + 1);
  cv::Mat ramp(1, 2 * reach + 1, CV_32F);
  for (int i = 0; i <= 2 * reach; ++i) ramp.at<float>(0, i) = float(i - reach);
  cv::Mat dx, dy;
  cv::repeat(ramp, 2 * reach + 1, 1, dx);
  dy = dx.t();
  for (auto _ : state) {
    frame.copyTo(work);
    for (const cinder::Particle& p : particles) {
      const int l = int(std::ceil(p.radius)), X = int(p.x), Y = int(p.y);
      const cv::Rect box =
          cv::Rect(X - l, Y - l, 2 * l + 1, 2 * l + 1) & cv::Rect(0, 0, kWidth, kHeight);
      if (box.empty() || !(p.radius > 0)) continue;
      const cv::Rect at(box.x - (X - reach), box.y - (Y - reach), box.width, box.height);
      cv::Mat dist, alpha, rest;
      cv::magnitude(dx(at), dy(at), dist);
      // 1 inside the inner radius, falling to 0 at the rim.
      const double inner = p.radius * (1 - double(p.rimFeather)),
                   rim = std::max(p.radius - inner, 0.01);
      dist.convertTo(alpha, CV_32F, -1 / rim, p.radius / rim);
      cv::min(cv::max(alpha, 0.0), 1.0, alpha);
      cv::subtract(1.0, alpha, rest);
      cv::Mat roi = work(box);
      const cv::Mat colour(box.size(), CV_8UC4, cv::Scalar(40, 120, 255, 255));
      cv::blendLinear(colour, roi, alpha, rest, roi);
    }
    benchmark::DoNotOptimize(work.data);
  }
}
BENCHMARK(BM_OpenCV_SoftDiscs)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_Cinderveil_Better", "BM_OpenCV_SoftDiscs");
  reporter.PrintRatio("BM_Cinderveil_Faster", "BM_OpenCV_SoftDiscs");
  benchmark::Shutdown();
  return 0;
}
