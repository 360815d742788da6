// The effect benchmarks' reporter: it keeps the fastest repetition of each benchmark (the others
// measure a busy machine's neighbours) and prints ours over the peer's after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pftest {

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        const std::string name = run.run_name.function_name;
        const double t = run.GetAdjustedRealTime();
        if (!mTimes.count(name) || t < mTimes[name]) mTimes[name] = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // "label  ours ms, peer  theirs ms: ratio"; the label is ours unless given.
  void PrintRatio(const char* ours, const char* peer, const char* label = nullptr) const {
    if (!mTimes.count(ours) || !mTimes.count(peer)) return;
    std::printf("%-24s %8.2f ms, %-22s %8.2f ms: ratio %.2f\n", label ? label : ours,
                mTimes.at(ours), peer, mTimes.at(peer), mTimes.at(ours) / mTimes.at(peer));
  }

 private:
  std::map<std::string, double> mTimes;
};

}  // namespace pftest
