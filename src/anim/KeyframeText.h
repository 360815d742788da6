// The keyframe text other compositing programs paste: its fixed-notation numbers and the header
// of its 4.0 layout. The motion tracker's exports and the timeline's copies write it.
#pragma once

#include "base/PtrString.h"

// A number in the texts' fixed notation: the Toolbox decimal conversion, whose rounding is half
// away from zero (value x 10^decimals + 1/2, rounded down); "?" past 80 characters.
void AppendKeyframeNumber(PtrString& text, double value, SInt16 decimals);

// The title line, an empty line, the units per second (three decimals), the source width and
// height (whole numbers), the source and comp pixel aspect ratios (three decimals), each a tab,
// its name, a tab and its value, then an empty line.
void AppendKeyframeDataHeader(PtrString& text, const char* title, double unitsPerSecond,
                              SInt32 width, SInt32 height, double pixelAspect);
