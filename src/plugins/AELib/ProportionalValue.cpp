#include "plugins/AELib/ProportionalValue.h"

#include "plugins/AELib/AEPlugin.h"

namespace aelib {

void ProportionalValue::Rebase(int32_t span) {
  if (mTotal > 0) mCurrent = int32_t(int64_t(mCurrent) * span / mTotal);
  mTotal = mCurrent + span;
}

void ProportionalValue::Advance(int32_t steps) {
  if (mSuppressed) return;
  mCurrent += steps;
  if (steps <= 32 && mCurrent % 32 != 0 && mTotal >= 240) return;
  PF_InData* in = InData();
  ThrowIf(in->inter.progress(in->effect_ref, mCurrent, mTotal));
}

void ProportionalValue::SetTotal(int32_t total) {
  if (mTotal > 0) mCurrent = int32_t(int64_t(total) * mCurrent / mTotal);
  mTotal = total;
}

}  // namespace aelib
