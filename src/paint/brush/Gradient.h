// The gradient tool's colour ramp between two points, and the radial ramp a round tip's soft
// edge is drawn from.
#pragma once

#include "graphics/GraphicPort.h"

// Which bytes a gradient writes (the paint channel).
enum GradientChannelMode : SInt32 {
  kGradientRGB = 0,
  kGradientRGBA = 1,
  kGradientAlphaRamp = 2,
  kGradientRed = 3,
  kGradientGreen = 4,
  kGradientBlue = 5,
  kGradientAlphaGrey = 6,
};

// 0.299 red + 0.587 green + 0.114 blue of 16-bit channels, truncated.
UInt16 ColorLuminance(UInt16 red, UInt16 green, UInt16 blue);
// The high byte of the colour's luminance.
UInt8 ColorGreyLevel(const RGBColor& color);

// Overwrites every pixel of a 32-bit port; points in its pixel coordinates. A zero-length drag
// gives t = 0 everywhere when linear and t = 1 when radial.
void RenderGradient(const GrPortPtr& port, Point start, Point end, SInt32 mode, bool linear,
                    const RGBColor& colour1, const RGBColor& colour2);

// The coverage distance in an 8-bit port's rectangle: 0 at its centre, 255 from the radius of
// the inscribed disc outwards. Nothing when the rectangle is not inside the port.
void RadialRamp(const GrPortPtr& port, const Rect& r);
