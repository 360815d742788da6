/*
 * Shades a rectangle column by column from one colour to another, blending either RGB channels or
 * HSV components. Both kinds of colour are first reduced to three plain numbers, so one
 * interpolation serves both, and a flag picks the conversion back to RGB for each column. The same
 * columns can be had as a list, drawn into a port inside a frame, or drawn offscreen and returned
 * as a picture. The slider-style builders call the picture path three times, sweeping one
 * component over its full range while the other two keep the given colour's values.
 */
#include "ui/color/ColorRamps.h"

#include "graphics/StPortChange.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

// Signed 32-bit, so the difference of two 16-bit components can go negative when a ramp rises.
struct Components {
  SInt32 c[3];
};

Components Of(const RGBColor& x) { return {{x.red, x.green, x.blue}}; }
Components Of(const HSVColor& x) { return {{x.hue, x.saturation, x.value}}; }

// Column i of a ramp is a - i x (a - b) / (columns + 1), truncated toward zero.
std::vector<Components> Columns(const Components& a, const Components& b, SInt16 columns) {
  std::vector<Components> out;
  if (columns <= 0) return out;
  // Dividing by one more than the count keeps the last column short of b: from 0 to 65535 in 4
  // columns the step is -13107, giving 0, 13107, 26214 and 39321.
  const double width = double(columns) + 1.0;
  double step[3];
  for (int k = 0; k < 3; ++k) step[k] = double(a.c[k] - b.c[k]) / width;
  out.reserve(size_t(columns));
  for (SInt16 i = 0; i < columns; ++i) {
    Components at{};
    for (int k = 0; k < 3; ++k) at.c[k] = SInt32(double(a.c[k]) - double(i) * step[k]);
    out.push_back(at);
  }
  return out;
}

// The narrowing loses nothing, since a blended value lies between two 16-bit ends.
RGBColor AsRGB(const Components& x) {
  return RGBColor{UInt16(x.c[0]), UInt16(x.c[1]), UInt16(x.c[2])};
}
// Conversion comes after blending, so hue moves straight through the numbers between its ends and
// does not wrap past 65535.
RGBColor HSVAsRGB(const Components& x) {
  return HSVToRGB(HSVColor{UInt16(x.c[0]), UInt16(x.c[1]), UInt16(x.c[2])});
}

void DrawColumns(const GrPortPtr& port, const Rect& rect, bool hsv, const Components& a,
                 const Components& b) {
  StGrColorPenState saved(port);
  StPortChange into(port, kLockWrite);
  EraseRect(&rect);
  MacFrameRect(&rect);
  // The shading stays inside the one-pixel frame, so a 10-pixel-wide rectangle gets 8 columns.
  const Rect inner{SInt16(rect.top + 1), SInt16(rect.left + 1), SInt16(rect.bottom - 1),
                   SInt16(rect.right - 1)};
  const std::vector<Components> columns = Columns(a, b, SInt16(inner.right - inner.left));
  for (size_t i = 0; i < columns.size(); ++i) {
    const RGBColor colour = hsv ? HSVAsRGB(columns[i]) : AsRGB(columns[i]);
    RGBForeColor(&colour);
    const SInt16 x = SInt16(inner.left + SInt16(i));
    MoveTo(x, inner.top);
    MacLineTo(x, SInt16(inner.bottom - 1));
  }
}

bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

PicHandle MakeRampPicture(const Rect& rect, bool hsv, const Components& low,
                          const Components& high) {
  if (IsEmpty(rect)) return nullptr;
  // Moved to the origin: only the size of the caller's rectangle matters here.
  const Rect bounds{0, 0, SInt16(rect.bottom - rect.top), SInt16(rect.right - rect.left)};
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, bounds, kPixelFormatBGRA, 0, 0);
  {
    StPortChange into(port, kLockWrite);
    EraseRect(&bounds);
  }
  DrawColumns(port, bounds, hsv, low, high);
  port->RGBForeColor(RGBColor{0, 0, 0});
  port->RGBBackColor(RGBColor{65535, 65535, 65535});
  return port->MakePicture(&bounds);
}

}  // namespace

std::vector<RGBColor> RampColumns(const RGBColor& a, const RGBColor& b, SInt16 columns) {
  std::vector<RGBColor> out;
  for (const Components& c : Columns(Of(a), Of(b), columns)) out.push_back(AsRGB(c));
  return out;
}

std::vector<RGBColor> RampColumns(const HSVColor& a, const HSVColor& b, SInt16 columns) {
  std::vector<RGBColor> out;
  for (const Components& c : Columns(Of(a), Of(b), columns)) out.push_back(HSVAsRGB(c));
  return out;
}

void DrawRGBRamp(const GrPortPtr& port, const Rect& rect, const RGBColor& a, const RGBColor& b) {
  DrawColumns(port, rect, false, Of(a), Of(b));
}

void DrawHSVRamp(const GrPortPtr& port, const Rect& rect, const HSVColor& a, const HSVColor& b) {
  DrawColumns(port, rect, true, Of(a), Of(b));
}

PicHandle MakeRGBRampPicture(const Rect& rect, const RGBColor& low, const RGBColor& high) {
  return MakeRampPicture(rect, false, Of(low), Of(high));
}

PicHandle MakeHSVRampPicture(const Rect& rect, const HSVColor& low, const HSVColor& high) {
  return MakeRampPicture(rect, true, Of(low), Of(high));
}

void BuildRGBRamps(const Rect& rect, const RGBColor& color, PicHandle& red, PicHandle& green,
                   PicHandle& blue) {
  RGBColor low = color, high = color;
  low.red = 0, high.red = 65535;
  red = MakeRGBRampPicture(rect, low, high);
  // Both ends restart from the given colour; otherwise red's sweep would carry into the green
  // ramp.
  low = high = color;
  low.green = 0, high.green = 65535;
  green = MakeRGBRampPicture(rect, low, high);
  low = high = color;
  low.blue = 0, high.blue = 65535;
  blue = MakeRGBRampPicture(rect, low, high);
}

void BuildHSVRamps(const Rect& rect, const HSVColor& color, PicHandle& hue, PicHandle& saturation,
                   PicHandle& value) {
  HSVColor low = color, high = color;
  low.hue = 0, high.hue = 65535;
  hue = MakeHSVRampPicture(rect, low, high);
  low = high = color;
  low.saturation = 0, high.saturation = 65535;
  saturation = MakeHSVRampPicture(rect, low, high);
  low = high = color;
  low.value = 0, high.value = 65535;
  value = MakeHSVRampPicture(rect, low, high);
}
