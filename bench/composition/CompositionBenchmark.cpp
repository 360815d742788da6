// A whole composition rendered by the host libraries, no UI: two layers of the composition's size,
// the bottom one under the "Blur" effect (Gaussian, size 10, all four channels), the top one under
// Multiply at 70 % with a keyframed move (about 6 pixels a frame right, 3 down), over the
// background. Built as composition_lenssoften_benchmark, the bottom layer's effect is Lens Soften
// instead (radius 10, round iris), the same composition otherwise; built as
// composition_chromavel_benchmark, the bottom clip is a green-screen shot (a warm block with a
// soft edge over a noisy green) keyed by the Chromavel Keyer, its key picked on the screen as the
// composition window's drags would.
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
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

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
#if defined(VISTREL_BENCH_CHROMAVEL)
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);
#endif

using namespace comptest;

namespace {

constexpr SInt32 kFrames = 10;
enum { kType = 1, kChannels, kLink, kHorizontal, kVertical };

#if !defined(VISTREL_BENCH_CHROMAVEL)
void Bottom(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 3 + frame * 5);
  p[1] = UInt8(y * 2);
  p[2] = UInt8((x ^ y) + 40);
  p[3] = 255;
}
#endif

#if defined(VISTREL_BENCH_CHROMAVEL)
// BGRA: a warm block (a soft edge of mixed colours round it) over a green screen with noise.
void Shot(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  uint32_t s = uint32_t(x) * 2654435761u ^ uint32_t(y + frame) * 40503u;
  s ^= s >> 13;
  const bool fg = x >= 600 && x < 1300 && y >= 200 && y < 900;
  const bool edge = !fg && x >= 590 && x < 1310 && y >= 190 && y < 910;
  if (fg) {
    p[0] = UInt8(100), p[1] = UInt8(130 + s % 15), p[2] = UInt8(190 + s % 20);
  } else if (edge) {
    p[0] = 70, p[1] = 160, p[2] = 110;
  } else {
    p[0] = UInt8(35 + s % 10), p[1] = UInt8(175 + s % 20), p[2] = UInt8(25 + s % 10);
  }
  p[3] = 255;
}

// A pick of the keyer's current operation over the composition's points (x, y): the click, a drag
// over each point, the last one the release, and the values the keyer changed written back, as
// the composition window's overlay sends them.
void Pick(CompEffectNode& keyer, std::initializer_list<std::pair<int, int>> points) {
  PF_ContextRecord context{};
  context.w_type = PF_Window_COMP;
  PF_ContextRecord* pointer = &context;
  PF_EventExtra e{};
  e.contextH = &pointer;
  e.e_type = PF_Event_DO_CLICK;
  e.u.do_click.screen_point =
      PF_Point{int16_t(points.begin()->second), int16_t(points.begin()->first)};
  keyer.SendEvent(e, Frames(0));
  size_t i = 0;
  for (const auto& p : points) {
    const PF_DoClickEventInfo click = e.u.do_click;
    e = PF_EventExtra{};
    e.contextH = &pointer;
    e.e_type = PF_Event_DRAG;
    e.u.do_click = click;
    e.u.do_click.screen_point = PF_Point{int16_t(p.second), int16_t(p.first)};
    e.u.do_click.last_time = ++i == points.size();
    keyer.SendEvent(e, Frames(0));
  }
  keyer.WriteBackChangedValues(Frames(0));
}
#endif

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
#elif defined(VISTREL_BENCH_CHROMAVEL)
    if (effect) {
      auto keyer = std::make_unique<CompEffectNode>("Chromavel Keyer");
      keyer->Bind(EffectMain);
      CompEffectNode& node = *keyer;
      under.InsertEffect(std::move(keyer));
      // The screen picked (Select BG Color, the first operation) where the picks read it: the
      // input copy a first render leaves.
      store.PrepareForFrame(true);
      CompRect out;
      graph.GetFrame(Frames(0), &out);
      auto at = [&](double x, double y) { return std::pair<int, int>{int(x * w), int(y * h)}; };
      Pick(node, {at(0.02, 0.04), at(0.15, 0.1), at(0.8, 0.65), at(0.94, 0.93), at(0.05, 0.93)});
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
  IdGraph graph{ids, &services, &store};
#if defined(VISTREL_BENCH_CHROMAVEL)
  PatternClip bottom{{5, 1}, width, height, Shot};
#else
  PatternClip bottom{{5, 1}, width, height, Bottom};
#endif
  PatternClip top{{5, 2}, width, height, Top};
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
