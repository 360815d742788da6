// The correlation search of one tracker (a 41 x 41 pattern in a 71 x 71 search box, the sizes of a
// new tracker) beside OpenCV's matchTemplate with TM_CCOEFF_NORMED on the same search: the
// luminance of the search box as floats, the pattern taken from the reference frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "track/CorrelationSearch.h"

namespace {

constexpr int kFrame = 256;

struct Scene {
  Scene() : reference(size_t(kFrame) * kFrame * 4), frame(size_t(kFrame) * kFrame * 4) {
    std::mt19937 random(5);
    for (auto& b : reference) b = uint8_t(random());
    // The frame is the reference moved (3, -2).
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        const int sx = (x - 3 + kFrame) % kFrame, sy = (y + 2) % kFrame;
        for (int c = 0; c < 4; ++c)
          frame[(size_t(y) * kFrame + x) * 4 + c] = reference[(size_t(sy) * kFrame + sx) * 4 + c];
      }
  }
  CorrelationSurface Surface(const std::vector<uint8_t>& bytes) const {
    CorrelationSurface s;
    s.base = bytes.data();
    s.rowBytes = kFrame * 4;
    s.bounds = Rect{0, 0, kFrame, kFrame};
    return s;
  }
  std::vector<uint8_t> reference, frame;
};

CorrelationRect Box(int left, int top, int w, int h) {
  CorrelationRect r;
  r.left = left;
  r.top = top;
  r.right = left + w - 1;
  r.bottom = top + h - 1;
  return r;
}

void BM_CorrelationSearch(benchmark::State& state) {
  const Scene scene;
  CorrelationSetupParams params;
  params.pattern = Box(100, 100, 41, 41);
  params.search = Box(85, 85, 71, 71);
  params.step = 1.0f / float(state.range(0));
  SetCorrelationRowSet(CorrelationRowSet(state.range(1)));
  if (CorrelationRowSetInUse() != CorrelationRowSet(state.range(1))) {
    state.SkipWithError("row set not run by this processor");
    return;
  }
  std::vector<uint8_t> arena(size_t(CorrelationArenaSize(params.search, 0)) + 16);
  params.arena = arena.data();
  TrackerCorrelator c;
  CorrelationSearchSetup(c, scene.Surface(scene.reference), params);
  for (auto _ : state) {
    CorrelationMatch m = CorrelationSearchRun(c, params.search, scene.Surface(scene.frame));
    benchmark::DoNotOptimize(m);
  }
}
// Arguments: subdivisions per pixel (1 the integer search alone, 16 the default refinement), then
// the row set (0 reference, 1 SSE2, 2 AVX2).
BENCHMARK(BM_CorrelationSearch)
    ->ArgsProduct({{1, 16}, {0, 1, 2}})
    ->ArgNames({"sub", "rows"})
    ->Unit(benchmark::kMicrosecond);

cv::Mat Luminance(const std::vector<uint8_t>& bytes, int left, int top, int w, int h) {
  cv::Mat out(h, w, CV_32F);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bytes[(size_t(top + y) * kFrame + size_t(left + x)) * 4];
      out.at<float>(y, x) = float(p[0] + p[1] + p[2]) - 382.5f;
    }
  return out;
}

void BM_MatchTemplate(benchmark::State& state) {
  const Scene scene;
  const cv::Mat pattern = Luminance(scene.reference, 100, 100, 41, 41);
  cv::Mat result;
  for (auto _ : state) {
    const cv::Mat search = Luminance(scene.frame, 85, 85, 71, 71);
    cv::matchTemplate(search, pattern, result, cv::TM_CCOEFF_NORMED);
    double best;
    cv::Point at;
    cv::minMaxLoc(result, nullptr, &best, nullptr, &at);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_MatchTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
