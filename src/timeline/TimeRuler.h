// The time ruler's scale: which frames of the visible window get a tick and which a "%04d" label,
// and the text of the current-time thumb.
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

struct RulerSteps {
  SInt32 tick;   // frames between ticks
  SInt32 label;  // frames between labels
};

// The first of 1, 2, 5, 10, 25, 50, 100, 250, 500, 1000 that cuts the window into at most ten
// intervals (1000 when none does); labels take the next step up when that cut gives more than
// three intervals. A window of no frames (or an inverted one) counts as one of none.
RulerSteps ChooseRulerSteps(SInt32 windowStart, SInt32 windowEnd);

// The multiples of the steps within the window: ticks at start..end, labels at start..end - 1.
void CollectRulerMarks(SInt32 windowStart, SInt32 windowEnd, std::vector<SInt32>& ticks,
                       std::vector<SInt32>& labels);

// A frame as the ruler labels it ("%04d"), and as the thumb shows it: the first four characters.
std::string RulerLabelText(SInt32 frame);
std::string ThumbLabelText(SInt32 frame);
