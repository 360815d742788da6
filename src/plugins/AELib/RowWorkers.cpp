#include "plugins/AELib/RowWorkers.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/frame/PlugInWorkers.h"

#include <exception>
#include <mutex>

namespace aelib {

void RowTally::RowDone() {
  const int32_t done = mDone.fetch_add(1, std::memory_order_relaxed) + 1;
  if (!mCaller) return;
  PollAbort();
  if (done > mReported) {
    mProgress.Advance((done - mReported) * mSteps);
    mReported = done;
  }
}

void RunRowBands(int32_t rows, int32_t minRows, int32_t stepsPerRow, ProportionalValue& progress,
                 const std::function<void(int32_t, int32_t, RowTally&)>& band) {
  if (rows <= 0) return;
  std::atomic<int32_t> done{0};
  int32_t reported = 0;
  // A worker may not throw out of its band: what it throws (out of memory) waits for the end.
  std::mutex held;
  std::exception_ptr thrown;
  frame::PlugInWorkers().Run(rows, minRows, [&](int32_t first, int32_t last) {
    const bool caller = !pixel::RowBands::OnWorker();
    RowTally tally(done, reported, stepsPerRow, progress, caller);
    if (caller) return band(first, last, tally);
    try {
      band(first, last, tally);
    } catch (...) {
      std::lock_guard<std::mutex> lock(held);
      if (!thrown) thrown = std::current_exception();
    }
  });
  if (thrown) std::rethrow_exception(thrown);
  if (rows > reported) progress.Advance((rows - reported) * stepsPerRow);
}

}  // namespace aelib
