// A whole composition rendered by the host libraries, no UI: two layers of the composition's size,
// the bottom one under the "Blur" effect (Gaussian, size 10, all four channels), the top one under
// Multiply at 70 % with a keyframed move (about 6 pixels a frame right, 3 down), over the
// background. Built as composition_lenssoften_benchmark, the bottom layer's effect is Lens Soften
// instead (radius 10, round iris), the same composition otherwise.
// Ten frames of each clip are made once and kept, so the clips' own work is not timed; each frame
// is rendered anew (the store emptied before it).
//
//   composition_benchmark [benchmark flags]
//   composition_benchmark --write_frames=DIR --size=WxH
//
// The second form writes what bench/composition-side-by-side hands ffmpeg's filter graph: the
// clips' frames as raw BGRA (bottom.bgra, top.bgra, ten frames each) and, in offsets.txt, the
// top layer's offset right and down in each frame, rounded to whole pixels, a line a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "anim/EffectParameterFactory.h"
#include "comp/CompLayer.h"
#include "effects/CompEffectNode.h"
#include "graphics/GraphicPort.h"
#include "pixel/common/RowBands.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"
#if defined(VISTREL_BENCH_LENSSOFTEN)
#include "tests/plugins/fx/FxTestSupport.h"
#endif

using namespace comptest;

namespace {

constexpr SInt32 kFrames = 10;
enum { kType = 1, kChannels, kLink, kHorizontal, kVertical };

void Bottom(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 3 + frame * 5);
  p[1] = UInt8(y * 2);
  p[2] = UInt8((x ^ y) + 40);
  p[3] = 255;
}

void Top(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(((x >> 4) + (y >> 4)) & 1 ? 230 : 90);
  p[1] = UInt8(x + frame);
  p[2] = UInt8(255 - y);
  p[3] = 255;
}

struct TwoLayers {
  TwoLayers(SInt32 w, SInt32 h, bool effect) : width(w), height(h) {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetCompRect({0, 0, SInt16(h), SInt16(w)});
    graph.SetBackgroundColor({0x2000, 0x4000, 0x6000});
    for (PatternClip* clip : {&bottom, &top}) {
      clip->keep = true;
      for (SInt32 n = 0; n < kFrames; ++n) clip->GetClipFrame(n);
    }
    CompLayer& under = graph.AddLayer(std::make_unique<CompLayer>(&bottom));
#if defined(VISTREL_BENCH_LENSSOFTEN)
    if (effect) {
      // The framework reads its PiPL, which a program of the host libraries does not carry.
      pftest::UseDeliverablePiPL("Lenssoften");
      auto lens = std::make_unique<CompEffectNode>("Lens Soften");
      lens->Bind(EffectMain);
      CompEffectNode& node = *lens;
      under.InsertEffect(std::move(lens));
      node.GetEffectParameter(2)->SetValue(FixedParameterValue(10 << 16), Frames(0));
      node.GetEffectParameter(5)->SetValue(EnumeratedParameterValue(11), Frames(0));  // round
    }
#else
    if (effect) {
      auto blur = std::make_unique<CompEffectNode>("Blur");
      blur->Bind(EffectMain);
      CompEffectNode& node = *blur;
      under.InsertEffect(std::move(blur));
      node.GetEffectParameter(kType)->SetValue(EnumeratedParameterValue(2), Frames(0));
      node.GetEffectParameter(kChannels)->SetValue(EnumeratedParameterValue(2), Frames(0));
      node.GetEffectParameter(kLink)->SetValue(BoolParameterValue(false), Frames(0));
      for (int k : {kHorizontal, kVertical})
        node.GetEffectParameter(k)->SetValue(FixedParameterValue(10 << 16), Frames(0));
    }
#endif
    CompLayer& over = graph.AddLayer(std::make_unique<CompLayer>(&top));
    over.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
    over.GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(Fixed(0.7 * 65536)),
                                                         Frames(0));
    KeyframedParameter& position = over.GetGeometryNode().GetPositionParameter();
    position.SetKeyframingEnabled(true);
    // From the centre, 6 pixels a frame right and 3 down: between the keys the positions fall
    // between pixels, so the layer is resampled.
    const SInt32 last = kFrames - 1;
    position.AddKeyframe(Point2DFloatParameterValue(50, 50), Frames(0));
    position.AddKeyframe(
        Point2DFloatParameterValue(float(50 + 600.0 * last / w), float(50 + 300.0 * last / h)),
        Frames(last));
    for (SInt32 n = 0; n < kFrames; ++n) {
      const ParameterValue& at = position.GetValueAt(Frames(n));
      offsets[n][0] = SInt32(std::lround(at.GetDimension(0) / 100.0 * w - w / 2));
      offsets[n][1] = SInt32(std::lround(at.GetDimension(1) / 100.0 * h - h / 2));
    }
  }
  CompFramePtr Frame(SInt32 n) {
    store.PrepareForFrame(true);
    CompRect out;
    return graph.GetFrame(Frames(n), &out);
  }

  SInt32 width, height;
  // The top layer's offsets right and down in each frame, rounded to whole pixels (ffmpeg's
  // overlay places by whole pixels).
  SInt32 offsets[kFrames][2] = {};
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  NodeGraph graph{&services, &store};
  PatternClip bottom{{5, 1}, width, height, Bottom}, top{{5, 2}, width, height, Top};
};

// Arguments: width, height, whether the bottom layer has the effect, the row workers' threads.
void BM_Composition(benchmark::State& state) {
  pixel::SetRowThreads(int(state.range(3)));
  TwoLayers comp(SInt32(state.range(0)), SInt32(state.range(1)), state.range(2) != 0);
  if (!comp.Frame(0)) state.SkipWithError("no frame");
  for (auto _ : state)
    for (SInt32 n = 0; n < kFrames; ++n) benchmark::DoNotOptimize(comp.Frame(n));
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["fps"] =
      benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Composition)
    ->ArgsProduct({{854}, {480}, {0, 1}, {1, 4}})
    ->ArgsProduct({{1920}, {1080}, {0, 1}, {1, 4}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}, {1, 4}})
    ->ArgNames({"w", "h", "effect", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int WriteFrames(const std::string& dir, SInt32 w, SInt32 h) {
  TwoLayers comp(w, h, false);
  for (auto [name, clip] : {std::pair{"bottom.bgra", &comp.bottom}, {"top.bgra", &comp.top}}) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return 1;
    for (SInt32 n = 0; n < kFrames; ++n) {
      const CompFramePtr frame = clip->GetClipFrame(n);
      std::fwrite(frame->mPixels.data(), 1, frame->mPixels.size(), f);
    }
    if (std::fclose(f) != 0) return 1;
  }
  std::FILE* f = std::fopen((dir + "/offsets.txt").c_str(), "w");
  if (!f) return 1;
  for (SInt32 n = 0; n < kFrames; ++n)
    std::fprintf(f, "%d %d\n", int(comp.offsets[n][0]), int(comp.offsets[n][1]));
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int w = 0, h = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write_frames=", 15) == 0) dir = argv[i] + 15;
    if (std::sscanf(argv[i], "--size=%dx%d", &w, &h) == 2) continue;
  }
  if (!dir.empty()) {
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
      std::fprintf(stderr, "composition_benchmark: --size=WxH wanted, not %dx%d\n", w, h);
      return 2;
    }
    return WriteFrames(dir, w, h);
  }
  InitPortSystem();  // the effect's worlds are ports, as at the program's start
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
