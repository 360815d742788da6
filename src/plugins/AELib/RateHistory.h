// The history of rate parameters, for effects whose picture is the integral of a rate over time:
// no state is kept between frames, so every render samples the rates again from time 0 and a
// frame comes out the same in whatever order frames are rendered.
#pragma once

#include "plugins/AELib/AEPlugin.h"

#include <cstdint>

namespace aelib {

// The 16.16 value of a fixed or percent parameter at a time, checked out with the given time step
// and the render's time scale and checked in at once; a host error is thrown.
PF_Fixed FixedParamAt(PF_ParamIndex index, int32_t time, int32_t step);

// Visits t = 0, s, 2s, ... while t < current_time (s = |local_time_step|), calling visit(t, s).
// A zero step visits nothing, as the walk would never end. Returns the last time visited, 0 when
// none was.
template <class Visit>
int32_t WalkRateHistory(Visit visit) {
  const PF_InData* in = InData();
  const int64_t s = in->local_time_step < 0 ? -int64_t(in->local_time_step) : in->local_time_step;
  int32_t last = 0;
  if (s == 0) return last;
  for (int64_t t = 0; t < in->current_time; t += s) {
    last = int32_t(t);
    visit(last, int32_t(s));
  }
  return last;
}

}  // namespace aelib
