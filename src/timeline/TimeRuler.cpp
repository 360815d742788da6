/*
 * Works out which frames of a visible window get ticks and labels, and formats frame numbers.
 * CollectRulerMarks takes its two spacings from ChooseRulerSteps and walks the multiples of each,
 * so marks stay on fixed frames as the window scrolls.
 */
#include "timeline/TimeRuler.h"

#include <cstdio>

namespace {
constexpr SInt32 kSteps[] = {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000};
constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

// The first multiple of step at or after frame (frames may be negative).
SInt32 FirstMultiple(SInt32 frame, SInt32 step) {
  // Division truncates toward zero, which already rounds a negative frame up: -7 with step 5 gives
  // -5. A positive one needs the increment: 7 gives 5, then 10.
  SInt32 q = frame / step;
  if (q * step < frame) ++q;
  return q * step;
}
}  // namespace

RulerSteps ChooseRulerSteps(SInt32 windowStart, SInt32 windowEnd) {
  // Subtracted in 64 bits, since the distance between two 32-bit frames can overflow 32.
  const SInt64 span = windowEnd > windowStart ? SInt64(windowEnd) - windowStart : 0;
  size_t chosen = kStepCount - 1;
  for (size_t i = 0; i < kStepCount; ++i) {
    if (span / kSteps[i] <= 10) {
      chosen = i;
      break;
    }
  }
  // A span of 120 gives 12 intervals at 10 and 4 at 25, so ticks stand every 25 frames and labels
  // every 50.
  const SInt64 intervals = span / kSteps[chosen];
  const bool up = chosen + 1 < kStepCount && intervals > 3;
  return RulerSteps{kSteps[chosen], up ? kSteps[chosen + 1] : kSteps[chosen]};
}

void CollectRulerMarks(SInt32 windowStart, SInt32 windowEnd, std::vector<SInt32>& ticks,
                       std::vector<SInt32>& labels) {
  const RulerSteps steps = ChooseRulerSteps(windowStart, windowEnd);
  // The 64-bit counter can step past a windowEnd near the 32-bit maximum and end the loop. Marks
  // are appended; the vectors are not cleared here.
  for (SInt64 f = FirstMultiple(windowStart, steps.tick); f <= windowEnd; f += steps.tick)
    ticks.push_back(SInt32(f));
  for (SInt64 f = FirstMultiple(windowStart, steps.label); f < windowEnd; f += steps.label)
    labels.push_back(SInt32(f));
}

std::string RulerLabelText(SInt32 frame) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", int(frame));
  return text;
}

std::string ThumbLabelText(SInt32 frame) { return RulerLabelText(frame).substr(0, 4); }
