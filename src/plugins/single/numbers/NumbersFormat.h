// The text Numbers writes: a number with a number of decimals, the same with its integer part
// zero-padded to five digits, or the current time as a timecode at a nominal rate.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstddef>
#include <cstdint>

namespace numbers {

struct Timecode {
  int32_t hours, minutes, seconds, frames;
};

// The time in seconds (current_time / time_scale) split at the rate; frames round to the nearest
// and stay below the rate; hours wrap at 24.
Timecode SecondsToTimecode(PF_InData* in_data, int32_t rate);

// format is the "Format" popup's value (1 number, 2 number+zeros, 3-5 timecode 30, 25, 24 fps;
// anything else as 1). Formatted with the host's sprintf into dest (capacity bytes).
void FormatNumbers(PF_InData* in_data, int32_t format, double x, int32_t decimals, char* dest,
                   size_t capacity);

}  // namespace numbers
