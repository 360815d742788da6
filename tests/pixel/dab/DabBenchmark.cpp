// The dab loops against pixman: a 64 x 64 soft round dab in a solid colour stamped 10,000
// times along a line across a 1920 x 1080 'BGRA' frame, and pixman compositing the same solid
// colour through the same 8-bit dab mask with OVER at the same places, in the same run. Our side
// runs every blend mode under OverRgb (a clip that composites with alpha) and Normal under MixRgb
// too, at whole-pixel places (the tip's bytes are the coverage, as pixman's mask is), and Normal at
// places a quarter pixel off (the bilinear coverage pixman has no counterpart for); the pencil,
// blur and dodge/burn loops run Normal at the same places (the blur over the frame in place, as
// the tool paints), and the sampled loops clone the frame from 40 pixels to the left with both
// sample layouts. Every dab of ours is the whole stroke-buffer pipeline over its rectangle (the
// tip grown by a pixel, but for the pencil).
// After the runs a table gives our time over pixman's. A build without pixman (the Windows ones)
// times our side only.
//
// --dab_rows=reference|sse2|avx2|avx512 caps the rows our side runs (default: the widest this
// processor runs). On a shared machine run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true: the table takes each run's fastest repetition.
#include <benchmark/benchmark.h>
#if defined(VISTREL_DAB_PIXMAN)
#include <pixman.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pixel/dab/DabRecord.h"
#include "tests/pixel/dab/DabBenchmarkSupport.h"

namespace {

using namespace dab;
using namespace dab::bench;

enum class Family {
  kColour,
  kPencil,
  kBlur,
  kDodgeBurn,
  kSourceBgra,
  kSourceArgb,
  kSmudge,
  kBlurOnCopy
};
const char* const kFamilyNames[] = {"ColorDab",     "PencilDab",      "BlurDab",
                                    "DodgeBurnDab", "SourceDab/BGRA", "SourceDab/ARGB",
                                    "SmudgeDab",    "BlurDab/OnCopy"};

// A rising curve for the dodge/burn runs: about twice the input at the dark end.
const uint8_t* DodgeTable() {
  static uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255.0 * std::sqrt(i / 255.0));
  return table;
}

void BM_Dab(benchmark::State& state, Family family, BrushBlendMode mode, PixelStore store,
            double shift) {
  std::vector<uint8_t> dest(kBytes), base = Frame(), buffer(kBytes);
  std::vector<uint8_t> tip = Tip();
  DabRecord r;
  r.destPort = Surface(dest.data(), kWidth, kHeight, 4);
  r.basePort = Surface(base.data(), kWidth, kHeight, 4);
  r.bufferPort = Surface(buffer.data(), kWidth, kHeight, 4);
  r.tipPort = Surface(tip.data(), kTip, kTip, 1);
  r.paintColor = &kColour;
  r.inComposition = true;  // no proxy mapping
  r.storeKind = store;
  r.storePixel = PixelStoreFunction(store);
  r.useDabMatrix = shift != 0.0;
  r.dodgeTable = DodgeTable();
  // The sampled loops clone the frame's base from 40 pixels to the left.
  r.samplePort = r.basePort;
  r.samplePort.mPixelFormat = family == Family::kSourceArgb ? 32 : kDabPixelFormatBgra;
  r.sampleMatrix.SetIdentity();
  r.sampleMatrix.PreTranslate(40, 0);
  // The smudge works on one field, into a working copy, dragging by a pixel a dab.
  std::vector<uint8_t> work = Frame();
  r.workPort = Surface(work.data(), kWidth, kHeight, 4);
  if (family == Family::kSmudge) {
    r.fieldMode = 1;
    r.sampleMatrix.SetIdentity();
    r.sampleMatrix.PreTranslate(1, 0);
  }
  // The blur filters the frame in place, or (as the stroke engine gives it) the frame's copy.
  if (family == Family::kBlur) r.basePort = r.destPort;
  const DabLoopFn loop =
      family == Family::kColour                                  ? ColorDabLoopFor(mode)
      : family == Family::kPencil                                ? PencilDabLoopFor(mode)
      : family == Family::kBlur || family == Family::kBlurOnCopy ? BlurSharpenDabLoopFor(mode)
      : family == Family::kDodgeBurn                             ? DodgeBurnDabLoopFor(mode)
      : family == Family::kSmudge                                ? SmudgeDabLoopFor(mode, true)
                                  : SourceDabLoopFor(mode, family == Family::kSourceBgra);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dest.data(), Frame().data(), kBytes);
    std::memset(buffer.data(), 0, kBytes);
    state.ResumeTiming();
    for (const Place& p : Places()) {
      r.dabMatrix.SetIdentity();
      r.dabMatrix.PreTranslate(p.x + shift, p.y + shift);
      r.tipOffset[0] = -p.x, r.tipOffset[1] = -p.y;
      loop(r);
    }
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDabs);
}

#if defined(VISTREL_DAB_PIXMAN)
void BM_Pixman(benchmark::State& state) {
  std::vector<uint8_t> dest(kBytes), tip = Tip();
  pixman_image_t* d = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kWidth, kHeight, reinterpret_cast<uint32_t*>(dest.data()), kWidth * 4);
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kTip, kTip,
                                                  reinterpret_cast<uint32_t*>(tip.data()), kTip);
  const pixman_color_t c = {kColour.red, kColour.green, kColour.blue, 0xFFFF};
  pixman_image_t* s = pixman_image_create_solid_fill(&c);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dest.data(), Frame().data(), kBytes);
    state.ResumeTiming();
    for (const Place& p : Places())
      pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, p.x, p.y, kTip, kTip);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(mask);
  pixman_image_unref(d);
  state.SetItemsProcessed(int64_t(state.iterations()) * kDabs);
}
#endif

struct DabRun {
  Family family;
  BrushBlendMode mode;
  PixelStore store;
  double shift;
};

std::vector<DabRun> Runs() {
  std::vector<DabRun> runs;
#define DAB_MODE(value, name) runs.push_back({Family::kColour, value, PixelStore::kOverRgb, 0.0});
#include "pixel/dab/DabModes.inc"
  runs.push_back({Family::kColour, kBrushNormal, PixelStore::kMixRgb, 0.0});
  runs.push_back({Family::kColour, kBrushNormal, PixelStore::kOverRgb, 0.25});
  for (Family f : {Family::kPencil, Family::kBlur, Family::kDodgeBurn, Family::kSourceBgra,
                   Family::kSourceArgb, Family::kSmudge}) {
    runs.push_back({f, kBrushNormal, PixelStore::kOverRgb, 0.0});
    runs.push_back({f, kBrushNormal, PixelStore::kMixRgb, 0.0});
  }
  runs.push_back({Family::kPencil, kBrushMultiply, PixelStore::kOverRgb, 0.0});
  runs.push_back({Family::kBlurOnCopy, kBrushNormal, PixelStore::kOverRgb, 0.0});
  return runs;
}

std::string Name(const DabRun& r) {
  return std::string("BM_") + kFamilyNames[int(r.family)] + "/" + BrushBlendModeName(r.mode) + "/" +
         PixelStoreName(r.store) + (r.shift != 0.0 ? "/Quarter" : "/Whole");
}

void RegisterAll() {
#if defined(VISTREL_DAB_PIXMAN)
  benchmark::RegisterBenchmark("BM_Pixman/OVER", BM_Pixman)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
#endif
  for (const DabRun& r : Runs())
    benchmark::RegisterBenchmark(Name(r).c_str(), BM_Dab, r.family, r.mode, r.store, r.shift)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        const double t = run.GetAdjustedRealTime();
        auto it = mTimes.find(run.run_name.function_name);
        if (it == mTimes.end() || t < it->second) mTimes[run.run_name.function_name] = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    auto it = mTimes.find("BM_Pixman/OVER");
    if (it == mTimes.end()) return;
    const double pixman = it->second;
    std::printf("\n%-48s %10s %10s %8s\n", "loop", "ours ms", "pixman ms", "ratio");
    for (const DabRun& r : Runs()) {
      auto ours = mTimes.find(Name(r));
      if (ours != mTimes.end())
        std::printf("%-48s %10.3f %10.3f %8.2f\n", Name(r).c_str() + 3, ours->second, pixman,
                    ours->second / pixman);
    }
  }

 private:
  std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i], flag = "--dab_rows=";
    if (arg.compare(0, flag.size(), flag) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string set = arg.substr(flag.size());
    const std::map<std::string, DabRowSet> sets = {{"reference", DabRowSet::kReference},
                                                   {"sse2", DabRowSet::kSse2},
                                                   {"avx2", DabRowSet::kAvx2},
                                                   {"avx512", DabRowSet::kAvx512}};
    if (!sets.count(set)) {
      std::fprintf(stderr, "unknown row set %s\n", set.c_str());
      return 1;
    }
    SetDabRowSet(sets.at(set));
  }
  argc = kept;
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
