// Frame numbers of a composition: 1-based, frame n starting at (n - 1) x frame duration in the
// composition's base. The open ends of time (the extreme 64-bit values) map to the extreme
// 32-bit frame numbers without division.
#pragma once

#include "anim/Time.h"

// Minus and plus infinity in the base of `base`.
Time MinusInfinity(const Time& base);
Time PlusInfinity(const Time& base);

// A time of another base is first converted into the composition's base by time scale only.
// Frame numbers beyond 32 bits saturate.
SInt32 TimeToFrame(const Time& t, const Time& compBase);
Time FrameToTime(SInt32 frame, const Time& compBase);
