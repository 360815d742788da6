// The three-layer composition at 1920 x 1080, ten frames: through the graph uncached, through the
// graph from the cache, and the same engine calls made by hand (the pixel work alone). Then a
// paint stroke of 64 x 64 pixels on the middle of three layers at 1920 x 1080: the frame drawn
// again in that area alone, against the whole frame drawn again.
#include <benchmark/benchmark.h>

#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

constexpr SInt32 kWidth = 1920, kHeight = 1080, kFrames = 10;

std::unique_ptr<ThreeLayers> MakeComp() {
  auto comp = std::make_unique<ThreeLayers>(kWidth, kHeight);
  // Fetching all ten frames of each clip here, with keep set, leaves the making of the patterns
  // out of the timed loops.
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
      // Runs inside the timed loop, so its own cost counts towards each frame.
      comp->store.PrepareForFrame(true);
      benchmark::DoNotOptimize(comp->Frame(n));
    }
  }
  // An iteration covers ten frames: the time shown is for all ten, while the item rate is per
  // frame.
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(CompUncached)->Unit(benchmark::kMillisecond);

void CompCached(benchmark::State& state) {
  auto comp = MakeComp();
  // Stores the frame before timing starts, so the loop measures requests for a finished frame.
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

// Columns 0 to 99 have alpha 120 and need real blending; the others are opaque. The colour values
// wrap at 256 and so repeat across the frame.
void Opaque(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x);
  p[1] = UInt8(y);
  p[2] = UInt8(x + y);
  p[3] = UInt8(x < 100 ? 120 : 255);
}

struct PaintedComp {
  PaintedComp() {
    graph.SetCompRect({0, 0, kHeight, kWidth});
    for (PatternClip* clip : {&bottom, &painted, &top}) {
      clip->keep = true;
      clip->GetClipFrame(0);
    }
    graph.AddLayer(std::make_unique<CompLayer>(&bottom));
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&painted));
    CompLayer& over = graph.AddLayer(std::make_unique<CompLayer>(&top));
    layer->GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(40000), Frames(0));
    over.GetCombineNode().SetTransferMode(kCompositeOpScreen);
    // Draws the frame before timing, so the first timed area redraw already has one to draw into.
    graph.GetFrame(Frames(0));
  }
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip bottom{{8, 1}, kWidth, kHeight, Opaque}, painted{{8, 2}, kWidth, kHeight, Opaque},
      top{{8, 3}, kWidth, kHeight, Opaque};
  CompLayer* layer = nullptr;
};

void PaintedAreaRedrawn(benchmark::State& state) {
  PaintedComp comp;
  for (auto _ : state) {
    // Marked in each iteration, because the request below uses the mark up and would otherwise
    // return the stored frame. The area is 4096 of 2,073,600 pixels, about 0.2 percent. No clip
    // pixel changes, so painting itself is not timed.
    comp.layer->GetInputNode().MarkAreaChangedAt(Frames(0), {900, 500, 964, 564});
    benchmark::DoNotOptimize(comp.graph.GetFrame(Frames(0)));
  }
}
BENCHMARK(PaintedAreaRedrawn)->Unit(benchmark::kMicrosecond);

void PaintedWholeRedrawn(benchmark::State& state) {
  PaintedComp comp;
  for (auto _ : state) {
    // Uses the same composition as the area benchmark, so the two times compare directly. Here one
    // iteration is one frame, not ten.
    comp.layer->GetInputNode().InvalidateAt(Frames(0));
    benchmark::DoNotOptimize(comp.graph.GetFrame(Frames(0)));
  }
}
BENCHMARK(PaintedWholeRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
