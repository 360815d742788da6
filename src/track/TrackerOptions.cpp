/*
 * Keeps one options object for the process and turns a subpixel choice into a division count.
 */
#include "track/TrackerOptions.h"

namespace {
TrackerOptions gOptions;
}

TrackerOptions& GetTrackerOptions() { return gOptions; }
void ResetTrackerOptions() { gOptions = TrackerOptions{}; }

SInt32 SubpixelDivisions(SInt32 subpixelChoice) {
  // Choice 5 gives 1 << 4 = 16; 0 is clamped to 1 and gives 1.
  const SInt32 k = subpixelChoice < 1 ? 1 : (subpixelChoice > 9 ? 9 : subpixelChoice);
  return SInt32(1) << (k - 1);
}
