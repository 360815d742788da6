// The FX-brush engine's two pixel stages: a stroke of a 20-pixel brush across a 512 x 512 canvas
// (ribbon geometry, grains and their deposit), and the composite of a fully painted 256 x 256
// area in every blend mode (the argument) over an opaque base.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"

namespace {

constexpr int32_t kSide = 512, kArea = 256;

void Stroke() {
  FXInputPoint p{20, 20, 1, 0, 0, 0};
  FXEngineBeginStroke(&p, 1);
  for (int i = 1; i <= 40; ++i) {
    p.x = 20.0f + i * 11.0f;
    p.y = 20.0f + i * 9.0f;
    FXEngineAddPoint(&p);
  }
  FXEngineEndStroke(&p, 1);
}

void BM_FXStroke(benchmark::State& state) {
  FXEngineStartup();
  FXEngineSetCanvasSize(kSide, kSide);
  FXEngineSetSize(20, 0);
  for (auto _ : state) {
    FXEngineClearCanvas();
    Stroke();
  }
  FXEngineShutdown();
}
BENCHMARK(BM_FXStroke)->Unit(benchmark::kMicrosecond);

void BM_FXComposite(benchmark::State& state) {
  FXEngineStartup();
  FXEngineSetCanvasSize(kSide, kSide);
  for (int32_t y = 0; y < kArea; ++y)
    for (int32_t x = 0; x < kArea; ++x) {
      FXCell* c = FXEngine().canvas.CellForWriting(x, y);
      c->count = uint8_t(16 + (x + y) % 49);
      c->alpha = uint8_t(128 + x % 128);
      c->red = int16_t(x * 63);
      c->green = int16_t(y * 63);
      c->blue = 8000;
    }
  std::vector<uint8_t> base(size_t(kArea) * kArea * 4, 0x80), dest(base.size());
  FXPixelMap baseMap{kArea * 4, base.data(), 1}, destMap{kArea * 4, dest.data(), 1};
  const FXRect area{0, 0, kArea, kArea};
  const int32_t mode = int32_t(state.range(0));
  for (auto _ : state) {
    FXEngineCompositeRect(&area, &destMap, 0, 0, 0xFFFFFFFF, &baseMap, nullptr, nullptr, nullptr, 0,
                          0, 256, 0, mode, 0, 0);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kArea * kArea);
  FXEngineShutdown();
}
BENCHMARK(BM_FXComposite)->DenseRange(0, 17)->Unit(benchmark::kMicrosecond);

}  // namespace
