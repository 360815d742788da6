// The progress counter every effect object carries: current of total, reported to the host's
// progress callback, whose cancel (or any error) is thrown.
#pragma once

#include <cstdint>

namespace aelib {

class ProportionalValue {
 public:
  void Init(int32_t total) {
    mCurrent = 0;
    mTotal = total;
  }
  // Keeps the fraction done and makes room for span more steps.
  void Rebase(int32_t span);
  // Long jobs (total 240 and more) report every 32 steps, short ones every step.
  void Advance(int32_t steps);
  // Keeps current / total while the total changes.
  void SetTotal(int32_t total);
  void AddToTotal(int32_t n) { SetTotal(mTotal + n); }
  void Suppress(bool on) { mSuppressed = on; }

  int32_t Current() const { return mCurrent; }
  int32_t Total() const { return mTotal; }

 private:
  int32_t mCurrent = 0;
  int32_t mTotal = 1;
  bool mSuppressed = false;
};

}  // namespace aelib
