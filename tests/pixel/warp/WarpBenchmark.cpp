// The transform blit on 1920x1080 'BGRA' frames: the copy (201) at 1:1 against
// memcpy of the same bytes (target <= 1.5), and Normal (1) at zoom 2 from a
// 960x540 source against pixman's nearest scaling with OVER (target <= 1.0), on
// an opaque source and on one with random alpha. The ns/px counters give the
// ratios. Built on host, run by hand from a Release build.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "pixel/warp/TransformBlit.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct Frame {
  std::vector<uint8_t> bytes;
  TransformSurface surface;
  Frame(int w, int h, std::mt19937& rng, bool opaque) : bytes(size_t(w) * h * 4) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(rng());
    if (opaque)
      for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    surface = TransformSurface{bytes.data(), w * 4, kTransformFormatBGRA, 32,
                               Rect{0, 0, int16_t(h), int16_t(w)}};
  }
};

// Nanoseconds per destination pixel, so the lines compare directly.
void Record(benchmark::State& state) {
  state.counters["ns/px"] = benchmark::Counter(
      double(kW) * kH, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Transform_Copy_1to1(benchmark::State& state) {
  std::mt19937 rng(1);
  Frame src(kW, kH, rng, false), dst(kW, kH, rng, false);
  const Rect r{0, 0, kH, kW};
  for (auto _ : state) {
    TransformBlit(&src.surface, &dst.surface, &r, &r, 0, 201);
    benchmark::ClobberMemory();
  }
  Record(state);
}

void BM_Memcpy_1to1(benchmark::State& state) {
  std::mt19937 rng(1);
  Frame src(kW, kH, rng, false), dst(kW, kH, rng, false);
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), src.bytes.size());
    benchmark::ClobberMemory();
  }
  Record(state);
}

void BM_Transform_Normal_Zoom2(benchmark::State& state) {
  std::mt19937 rng(2);
  Frame src(kW / 2, kH / 2, rng, state.range(0) != 0), dst(kW, kH, rng, true);
  const Rect s{0, 0, kH / 2, kW / 2}, d{0, 0, kH, kW};
  for (auto _ : state) {
    TransformBlit(&src.surface, &dst.surface, &s, &d, 0, 1);
    benchmark::ClobberMemory();
  }
  Record(state);
}

void BM_Pixman_Over_Nearest_Zoom2(benchmark::State& state) {
  std::mt19937 rng(2);
  Frame src(kW / 2, kH / 2, rng, state.range(0) != 0), dst(kW, kH, rng, true);
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kW / 2, kH / 2, reinterpret_cast<uint32_t*>(src.bytes.data()), kW / 2 * 4);
  pixman_image_t* d = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.bytes.data()), kW * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  Record(state);
}

BENCHMARK(BM_Transform_Copy_1to1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_1to1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Transform_Normal_Zoom2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman_Over_Nearest_Zoom2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
