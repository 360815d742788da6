/*
 * Copies the active curve's source entries into its target points, turning each float time into a
 * whole frame on the way.
 */
#include "ui/curves/TimeCurves.h"

#include <cmath>

static_assert(sizeof(TimeCurvePoint) == 12, "a target point is three 32-bit words");
static_assert(sizeof(TimeCurveSource) == 16, "a source entry is four 32-bit words");

TimeCurves::TimeCurves(const SPaneInfo& info) : MultiCurveView(info) { mCurveCount = 0; }

SInt32 TimeCurves::TruncateTime(float time) {
  if (std::isnan(time)) return 0;
  // 2147483648 is the first float above the SInt32 range, and converting it would be undefined.
  // Within range 12.9 gives 12 and -12.9 gives -12.
  if (time >= 2147483648.0f) return 0x7FFFFFFF;
  if (time <= -2147483648.0f) return SInt32(-0x7FFFFFFF - 1);
  return SInt32(time);
}

void TimeCurves::UpdateCurves() {
  if (mActiveCurve == 0 || mTargets == nullptr || mSources == nullptr) return;
  LArray* target = nullptr;
  LArray* source = nullptr;
  mTargets->FetchItemAt(mActiveCurve, target);
  mSources->FetchItemAt(mActiveCurve, source);
  if (target == nullptr || source == nullptr) return;
  // The items are fetched untyped into fixed structs, so lists with another item size are refused
  // before anything is copied.
  if (target->GetItemSize() != sizeof(TimeCurvePoint) ||
      source->GetItemSize() != sizeof(TimeCurveSource))
    return;
  const ArrayIndexT n = target->GetCount();
  if (n <= 1) return;
  for (ArrayIndexT i = 1; i <= n; ++i) {
    TimeCurvePoint point{};
    TimeCurveSource entry{};
    target->FetchItemAt(i, &point);
    if (!source->FetchItemAt(i, &entry)) continue;
    point.frame = TruncateTime(entry.time);
    point.value = entry.value;
    point.slope = entry.slope;
    target->AssignItemsAt(1, i, &point);
  }
}
