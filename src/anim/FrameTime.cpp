#include "anim/FrameTime.h"

#include <limits>

namespace {

constexpr SInt64 kMinTime = std::numeric_limits<SInt64>::min();
constexpr SInt64 kMaxTime = std::numeric_limits<SInt64>::max();

}  // namespace

Time MinusInfinity(const Time& base) { return Time(kMinTime, base); }

Time PlusInfinity(const Time& base) { return Time(kMaxTime, base); }

SInt32 TimeToFrame(const Time& t, const Time& compBase) {
  if (t.GetValue() == kMinTime) return std::numeric_limits<SInt32>::min();
  if (t.GetValue() == kMaxTime) return std::numeric_limits<SInt32>::max();
  Time inBase = t;
  if (!t.HasSameBase(compBase)) inBase.ConvertTo(compBase);
  SInt64 frame = TruncatingDivide(inBase.GetValue(), inBase.GetFrameDuration());
  if (frame >= std::numeric_limits<SInt32>::max()) return std::numeric_limits<SInt32>::max();
  if (frame < SInt64(std::numeric_limits<SInt32>::min()) - 1)
    return std::numeric_limits<SInt32>::min();
  return SInt32(frame + 1);
}

Time FrameToTime(SInt32 frame, const Time& compBase) {
  return Time(WrappingMultiply(SInt64(frame) - 1, compBase.GetFrameDuration()), compBase);
}
