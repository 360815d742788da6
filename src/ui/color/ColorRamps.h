// The colour strips above the colour palette's sliders: for each channel, the colours the slider
// would give from the channel at 0 to the channel full, recorded as pictures the sliders draw.
//
// A ramp is a one-pixel frame around columns of colour. The columns advance by (b - a) / W with W
// the inner width plus one, so the rightmost column stops two steps short of b: a 92-pixel inner
// strip from 0 to 65535 ends at 91 x 65535 / 93 = 64125. The sliders are laid out for that look.
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"
#include "ui/color/ColorConversion.h"

// Component values of the inner columns left to right (columns = inner width), from a toward b.
std::vector<RGBColor> RampColumns(const RGBColor& a, const RGBColor& b, SInt16 columns);
std::vector<RGBColor> RampColumns(const HSVColor& a, const HSVColor& b, SInt16 columns);

// Draw a framed ramp from a (left) toward b (right) into the port; its colours and pen are kept.
void DrawRGBRamp(const GrPortPtr& port, const Rect& rect, const RGBColor& a, const RGBColor& b);
void DrawHSVRamp(const GrPortPtr& port, const Rect& rect, const HSVColor& a, const HSVColor& b);

// A picture of the ramp at the rectangle's size (the caller disposes of it); null for an empty
// rectangle, which allocates nothing.
PicHandle MakeRGBRampPicture(const Rect& rect, const RGBColor& low, const RGBColor& high);
PicHandle MakeHSVRampPicture(const Rect& rect, const HSVColor& low, const HSVColor& high);

// The three channel ramps of a colour: each with that channel from 0 to 65535, the others held.
void BuildRGBRamps(const Rect& rect, const RGBColor& color, PicHandle& red, PicHandle& green,
                   PicHandle& blue);
void BuildHSVRamps(const Rect& rect, const HSVColor& color, PicHandle& hue, PicHandle& saturation,
                   PicHandle& value);
