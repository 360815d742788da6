// The three-layer composition at 1920 x 1080, ten frames: through the graph uncached, through the
// graph from the cache, and the same engine calls made by hand (the pixel work alone).
#include <benchmark/benchmark.h>

#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

constexpr SInt32 kWidth = 1920, kHeight = 1080, kFrames = 10;

std::unique_ptr<ThreeLayers> MakeComp() {
  auto comp = std::make_unique<ThreeLayers>(kWidth, kHeight);
  for (PatternClip* clip : {&comp->moving, &comp->multiplied, &comp->matteClip}) {
    clip->keep = true;
    for (SInt32 n = 0; n < kFrames; ++n) clip->GetClipFrame(n);
  }
  return comp;
}

void CompUncached(benchmark::State& state) {
  auto comp = MakeComp();
  for (auto _ : state) {
    for (SInt32 n = 0; n < kFrames; ++n) {
      comp->store.PrepareForFrame(true);
      benchmark::DoNotOptimize(comp->Frame(n));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(CompUncached)->Unit(benchmark::kMillisecond);

void CompCached(benchmark::State& state) {
  auto comp = MakeComp();
  comp->Frame(3);
  for (auto _ : state) {
    for (SInt32 n = 0; n < kFrames; ++n) benchmark::DoNotOptimize(comp->Frame(3));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(CompCached)->Unit(benchmark::kMicrosecond);

void EngineCallsByHand(benchmark::State& state) {
  auto comp = MakeComp();
  for (auto _ : state) {
    for (SInt32 n = 0; n < kFrames; ++n) benchmark::DoNotOptimize(ByHand(*comp, n));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(EngineCallsByHand)->Unit(benchmark::kMillisecond);

}  // namespace
