// The clone-style and smudge loops at their row sets: the dab benchmark's stroke (64 x 64 soft
// round dabs stamped 10,000 times along a line across a 1920 x 1080 'BGRA' frame, at whole-pixel
// places), cloning the frame from 40 pixels to the left in both sample layouts, and smudging one
// field by a pixel a dab, each at the reference rows, SSE2 and the widest rows the processor runs,
// in the same run. After the runs a table gives each fast set's time over its reference's.
//
// On a shared machine run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true: the table takes each run's fastest repetition.
#include <benchmark/benchmark.h>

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

enum class Loop { kSourceBgra, kSourceArgb, kSmudge };
const char* const kLoopNames[] = {"SourceDab/BGRA", "SourceDab/ARGB", "SmudgeDab"};

const char* SetName(DabRowSet set) {
  return set == DabRowSet::kAvx512 ? "avx512"
         : set == DabRowSet::kAvx2 ? "avx2"
         : set == DabRowSet::kSse2 ? "sse2"
                                   : "reference";
}

struct SampledRun {
  Loop loop;
  BrushBlendMode mode;
  PixelStore store;
};

std::vector<SampledRun> Runs() {
  std::vector<SampledRun> runs;
  for (Loop loop : {Loop::kSourceBgra, Loop::kSourceArgb, Loop::kSmudge}) {
    for (BrushBlendMode mode : {kBrushNormal, kBrushMultiply, kBrushHue})
      runs.push_back({loop, mode, PixelStore::kOverRgb});
    runs.push_back({loop, kBrushNormal, PixelStore::kMixRgb});
  }
  return runs;
}

std::vector<DabRowSet> Sets() {
  std::vector<DabRowSet> sets = {DabRowSet::kReference, DabRowSet::kSse2};
  if (DabWidestRowSet() > DabRowSet::kSse2) sets.push_back(DabWidestRowSet());
  return sets;
}

std::string Name(const SampledRun& r) {
  return std::string("BM_") + kLoopNames[int(r.loop)] + "/" + BrushBlendModeName(r.mode) + "/" +
         PixelStoreName(r.store);
}

void BM_Sampled(benchmark::State& state, SampledRun run, DabRowSet set) {
  std::vector<uint8_t> dest(kBytes), base = Frame(), buffer(kBytes), work = Frame();
  std::vector<uint8_t> tip = Tip();
  DabRecord r;
  r.destPort = Surface(dest.data(), kWidth, kHeight, 4);
  r.basePort = Surface(base.data(), kWidth, kHeight, 4);
  r.bufferPort = Surface(buffer.data(), kWidth, kHeight, 4);
  r.tipPort = Surface(tip.data(), kTip, kTip, 1);
  r.paintColor = &kColour;
  r.inComposition = true;  // no proxy mapping
  r.blendMode = run.mode;
  r.storeKind = run.store;
  r.storePixel = PixelStoreFunction(run.store);
  r.alphaCompositing = run.store == PixelStore::kOverRgb;
  // The clone reads the frame's base from 40 pixels to the left; the smudge drags one field of a
  // working copy by a pixel a dab, from the frame as the stroke began.
  r.samplePort = r.basePort;
  r.samplePort.mPixelFormat = run.loop == Loop::kSourceArgb ? 32 : kDabPixelFormatBgra;
  r.sampleMatrix.SetIdentity();
  r.sampleMatrix.PreTranslate(run.loop == Loop::kSmudge ? 1 : 40, 0);
  r.workPort = Surface(work.data(), kWidth, kHeight, 4);
  if (run.loop == Loop::kSmudge) r.fieldMode = 1;
  const DabLoopFn loop = run.loop == Loop::kSmudge
                             ? SmudgeDabLoopFor(run.mode, true)
                             : SourceDabLoopFor(run.mode, run.loop == Loop::kSourceBgra);
  SetDabRowSet(set);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dest.data(), Frame().data(), kBytes);
    std::memcpy(work.data(), Frame().data(), kBytes);
    std::memset(buffer.data(), 0, kBytes);
    state.ResumeTiming();
    for (const Place& p : Places()) {
      r.dabMatrix.SetIdentity();
      r.dabMatrix.PreTranslate(p.x, p.y);
      loop(r);
    }
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  SetDabRowSet(DabRowSet::kAvx512);
  state.SetItemsProcessed(int64_t(state.iterations()) * kDabs);
}

void RegisterAll() {
  for (const SampledRun& r : Runs())
    for (DabRowSet set : Sets())
      benchmark::RegisterBenchmark((Name(r) + "/" + SetName(set)).c_str(), BM_Sampled, r, set)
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
    std::printf("\n%-36s %10s %10s %10s %8s\n", "loop", "rows", "ms", "ref ms", "ratio");
    for (const SampledRun& r : Runs()) {
      auto ref = mTimes.find(Name(r) + "/reference");
      if (ref == mTimes.end()) continue;
      for (DabRowSet set : Sets()) {
        auto ours = mTimes.find(Name(r) + "/" + SetName(set));
        if (set == DabRowSet::kReference || ours == mTimes.end()) continue;
        std::printf("%-36s %10s %10.3f %10.3f %8.2f\n", Name(r).c_str() + 3, SetName(set),
                    ours->second, ref->second, ours->second / ref->second);
      }
    }
  }

 private:
  std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
