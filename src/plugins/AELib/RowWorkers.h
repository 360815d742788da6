// The framework's row loops on several threads: a render's rows split into bands across the
// plug-in workers (the program's row workers when linked into it, the DLL's own pool, one a core,
// when loaded as its own module). Only the calling thread calls the host: between its rows it asks
// the abort and reports the progress of every thread's finished rows. A band must depend on its
// own rows' input alone, so the bytes are the same at any count; an effect whose rows depend on
// earlier rows keeps its loop serial.
#pragma once

#include "plugins/AELib/ProportionalValue.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace aelib {

// What a band tells the loop as it goes.
class RowTally {
 public:
  RowTally(std::atomic<int32_t>& done, int32_t& reported, int32_t steps, ProportionalValue& p,
           bool caller)
      : mDone(done), mReported(reported), mSteps(steps), mProgress(p), mCaller(caller) {}
  // After each row: on the calling thread the abort is asked (a cancel is thrown) and the rows
  // finished since the last report advance the progress.
  void RowDone();

 private:
  std::atomic<int32_t>& mDone;
  int32_t& mReported;
  const int32_t mSteps;
  ProportionalValue& mProgress;
  const bool mCaller;
};

// band(first, last, tally) over rows [0, rows), each row's work counted as stepsPerRow progress
// steps, bands of at least minRows rows; returns once every band has run (or, after a cancel, the
// bands already taken), with every row's steps reported.
void RunRowBands(int32_t rows, int32_t minRows, int32_t stepsPerRow, ProportionalValue& progress,
                 const std::function<void(int32_t first, int32_t last, RowTally& tally)>& band);

}  // namespace aelib
