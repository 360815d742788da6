// The resampling engine against pixman's affine transform on the same pixels: a 1920x1080 'BGRA'
// frame rotated by 10 degrees and scaled by 0.7 about its centre, nearest and bilinear, the same
// destination rectangle for both. Prints ours / pixman per filter (target <= 1.0). Built on host,
// run by hand from a Release build.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pixel/resample/ResampleBlit.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int32_t kRowBytes = kWidth * 4;

// Input shared by both engines, so they read the same pixels through the same matrix. The
// constructor works in order: the placement is inverted into toSource, and drawRect is then
// derived from toSource.
struct Frames {
  std::vector<uint8_t> src, dst;
  Matrix3x3d toSource;  // destination to source
  Rect drawRect;

  Frames() : src(size_t(kRowBytes) * kHeight), dst(size_t(kRowBytes) * kHeight) {
    // A fixed seed gives the same noise in each run, which keeps timings comparable.
    std::mt19937 rng(1);
    for (uint8_t& b : src) b = uint8_t(rng());
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double a = 10.0 * 3.14159265358979323846 / 180.0;
    Matrix3x3d placement;  // source to destination
    // Each step acts after the ones before it: the centre moves to the origin, the image is scaled
    // and turned there, and the centre moves back. Without the first move, the frame would turn
    // about its top left corner.
    placement.SetIdentity();
    placement.PreTranslate(-cx, -cy);
    placement.PreScale(0.7, 0.7);
    Matrix3x3d rotation;
    rotation[0].Set(std::cos(a), -std::sin(a), 0);
    rotation[1].Set(std::sin(a), std::cos(a), 0);
    rotation[2].Set(0, 0, 1);
    // The result replaces the right operand, so placement becomes rotation times placement and the
    // turn follows the scale.
    rotation.Multiply(placement, placement);
    placement.PreTranslate(cx, cy);
    placement.Invert(toSource);
    const Rect reach = ResampleDestBounds(Rect{0, 0, kHeight, kWidth}, &toSource, 1);
    // Limits the rectangle to the frame. With these constants the image covers about 1455 by 978
    // pixels and already fits, so the limits matter only if the scale or angle is changed.
    drawRect =
        Rect{std::max<int16_t>(reach.top, 0), std::max<int16_t>(reach.left, 0),
             std::min<int16_t>(reach.bottom, kHeight), std::min<int16_t>(reach.right, kWidth)};
  }
  // Describes the vector's memory without owning it, so the vector must outlive the surface and
  // must not be resized meanwhile.
  ResampleSurface Surface(std::vector<uint8_t>& bytes) {
    return ResampleSurface{bytes.data(), kRowBytes, kResampleFormatBGRA, 32,
                           Rect{0, 0, kHeight, kWidth}};
  }
};

// Built on the first call, which both benchmarks make before their timed loops, so filling the
// buffers is not measured.
Frames& TheFrames() {
  static Frames frames;
  return frames;
}

void BM_Resample(benchmark::State& state, int32_t samplerKind) {
  Frames& f = TheFrames();
  ResampleSurface src = f.Surface(f.src), dst = f.Surface(f.dst);
  for (auto _ : state) {
    ResampleBlit(src, dst, samplerKind, &f.toSource, 1, &f.drawRect, 255, 0, 0, 1, nullptr, 0, 0.0,
                 201);
    benchmark::DoNotOptimize(f.dst.data());
  }
  // Counts destination pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * (f.drawRect.bottom - f.drawRect.top) *
                          (f.drawRect.right - f.drawRect.left));
}

void BM_Pixman(benchmark::State& state, pixman_filter_t filter) {
  Frames& f = TheFrames();
  // 'BGRA' bytes are a8r8g8b8 words on a little-endian host.
  pixman_image_t* src = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(f.src.data()), kRowBytes);
  pixman_image_t* dst = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(f.dst.data()), kRowBytes);
  pixman_transform_t t;
  const Matrix3x3d& m = f.toSource;
  // pixman's transform also leads from destination to source, so toSource is used as it is, with
  // each element converted to 16.16 fixed point.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.matrix[r][c] = pixman_double_to_fixed(m[r][c]);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, filter, nullptr, 0);
  // Positions outside the source read as transparent black, which matches the outside pixel of 0
  // given to ResampleBlit.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  const Rect& d = f.drawRect;
  for (auto _ : state) {
    // The source origin equals the destination origin, so the transform receives frame
    // coordinates. With 0, 0 there, the image would be shifted by the rectangle's corner.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, d.left, d.top, 0, 0, d.left, d.top,
                             d.right - d.left, d.bottom - d.top);
    benchmark::DoNotOptimize(f.dst.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (d.bottom - d.top) * (d.right - d.left));
  // Frees the image objects only; the pixels belong to Frames.
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

BENCHMARK_CAPTURE(BM_Resample, Copy / Nearest / Bgra32 / Bgra32, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pixman, Nearest, PIXMAN_FILTER_NEAREST)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resample, Copy / Bilinear / Bgra32 / Bgra32, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pixman, Bilinear, PIXMAN_FILTER_BILINEAR)->Unit(benchmark::kMillisecond);

// Console output as usual, plus every run's time kept for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Only measured runs are kept, not aggregates such as a mean. When a benchmark is repeated,
    // its last run replaces the earlier ones.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const char* filters[2] = {"Nearest", "Bilinear"};
    for (const char* filter : filters) {
      const auto ours = mTimes.find(std::string("BM_Resample/Copy/") + filter + "/Bgra32/Bgra32");
      const auto theirs = mTimes.find(std::string("BM_Pixman/") + filter);
      if (ours == mTimes.end() || theirs == mTimes.end()) continue;
      std::printf("%-9s ours %8.3f ms  pixman %8.3f ms  ratio %.3f (target <= 1.0)\n", filter,
                  ours->second, theirs->second, ours->second / theirs->second);
    }
  }

 private:
  std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Reads times that ReportRuns stored during the run, so it has to come after it.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
