#include "anim/ValueDialogRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "anim/Parameter.h"
#include "anim/PointConversions.h"
#include "platform/classlib/LException.h"

float ReadDecimalNumber(const std::string& text) {
  return float(std::strtod(text.c_str(), nullptr));
}

bool ScanFloat(const std::string& text, float* out) {
  return std::sscanf(text.c_str(), "%f", out) == 1;
}

bool AcceptIntegerText(const std::string& text, SInt32 minimum, SInt32 maximum, SInt32* value) {
  SInt32 n = TruncateToLong(std::strtod(text.c_str(), nullptr));
  if (n > maximum || n < minimum) return false;
  *value = n;
  return true;
}

Fixed FixedFromDouble(double d) { return TruncateToLong(std::round(d * 65536.0)); }

SInt32 FixedRoundToInteger(Fixed f) { return TruncateToLong(std::round(f / 65536.0)); }

FixedDialogTexts ShowFixedDialog(Fixed minimum, Fixed maximum, Fixed value, int digits,
                                 bool percent) {
  FixedDialogTexts texts;
  if (percent) {
    texts.showPercent = true;
    digits -= 2;
    value = FixedFromDouble(value / 65536.0 * 100.0);
    minimum = FixedFromDouble(minimum / 65536.0 * 100.0);
    maximum = FixedFromDouble(maximum / 65536.0 * 100.0);
  }
  texts.value = FormatFixed(value, digits);
  texts.minimum = FormatFixed(minimum, 2);
  texts.maximum = FormatFixed(maximum, 2);
  return texts;
}

bool AcceptFixedTexts(const FixedDialogTexts& typed, bool percent, Fixed* value) {
  float number = ReadDecimalNumber(typed.value);
  float maximum = ReadDecimalNumber(typed.maximum);
  float minimum = ReadDecimalNumber(typed.minimum);
  if (number > maximum || number < minimum) return false;
  if (percent) number = number * 0.01f;
  *value = DoubleToFixed(number);
  return true;
}

AngleDialogTexts ShowAngleDialog(Fixed degrees, int digits) {
  SInt32 revolutions = FixedRoundToInteger(degrees) / 360;
  AngleDialogTexts texts;
  texts.revolutions = std::to_string(revolutions);
  texts.degrees = FormatFixed(SInt32(UInt32(degrees) - UInt32(revolutions * 360) * 65536u), digits);
  return texts;
}

Fixed AcceptAngleTexts(const AngleDialogTexts& typed) {
  float revolutions = ReadDecimalNumber(typed.revolutions);
  float degrees = ReadDecimalNumber(typed.degrees);
  return FixedFromDouble(double(revolutions) * 360.0 + degrees);
}

namespace {

bool UsesOwnerFrame(const Parameter& parameter) {
  auto* ui = dynamic_cast<PointUIAttributes*>(parameter.GetUIAttributes());
  if (ui == nullptr) ThrowLException(kNilPointerError, "point dialog: not a point control");
  return ui->UsesOwnerFrame();
}

}  // namespace

Point2D<float> PointToDisplayUnits(const Parameter& parameter, const DialogFrames& f, SInt32 unit,
                                   Point2D<float> p) {
  const bool ownerFrame = UsesOwnerFrame(parameter);
  const float cw = float(f.comp.Width()), ch = float(f.comp.Height());
  const float sw = float(f.source.Width()), sh = float(f.source.Height());
  switch (unit) {
    case kPixelUnits:
      PointParameterToPixels(parameter, p);
      return p;
    case kPercentOfSource:
      if (ownerFrame) return p;
      return {(p.x * cw * 0.01f - f.sourceOrigin.x) / sw * 100.0f,
              (p.y * ch * 0.01f - f.sourceOrigin.y) / sh * 100.0f};
    case kPercentOfComp:
      if (!ownerFrame) return p;
      return {(p.x * sw * 0.01f + f.sourceOrigin.x) / cw * 100.0f,
              (p.y * sh * 0.01f + f.sourceOrigin.y) / ch * 100.0f};
    default:
      ThrowLException(kGenericError, "point dialog: unit {}, 1 to 3 allowed", unit);
  }
}

Point2D<float> PointFromDisplayUnits(const Parameter& parameter, const DialogFrames& f, SInt32 unit,
                                     Point2D<float> p) {
  const bool ownerFrame = UsesOwnerFrame(parameter);
  const float cw = float(f.comp.Width()), ch = float(f.comp.Height());
  const float sw = float(f.source.Width()), sh = float(f.source.Height());
  switch (unit) {
    case kPixelUnits:
      PointParameterFromPixels(parameter, p);
      return p;
    case kPercentOfSource:
      if (ownerFrame) return p;
      return {(p.x * sw * 0.01f + f.sourceOrigin.x) / cw * 100.0f,
              (p.y * sh * 0.01f + f.sourceOrigin.y) / ch * 100.0f};
    case kPercentOfComp:
      if (!ownerFrame) return p;
      return {(p.x * cw * 0.01f - f.sourceOrigin.x) / sw * 100.0f,
              (p.y * ch * 0.01f - f.sourceOrigin.y) / sh * 100.0f};
    default:
      ThrowLException(kGenericError, "point dialog: unit {}, 1 to 3 allowed", unit);
  }
}

Point2D<float> ScaleToDisplayUnits(const DialogFrames& f, SInt32 unit, Point2D<float> s) {
  const float cw = float(f.comp.Width()), ch = float(f.comp.Height());
  const float sw = float(f.source.Width()), sh = float(f.source.Height());
  switch (unit) {
    case kPixelUnits:
      return {s.x * sw, s.y * sh};
    case kPercentOfSource:
      return {s.x * 100.0f, s.y * 100.0f};
    case kPercentOfComp:
      return {s.x / (cw / sw) * 100.0f, s.y / (ch / sh) * 100.0f};
    default:
      ThrowLException(kGenericError, "scale dialog: unit {}, 1 to 3 allowed", unit);
  }
}

Point2D<float> ScaleFromDisplayUnits(const DialogFrames& f, SInt32 unit, Point2D<float> s) {
  const float cw = float(f.comp.Width()), ch = float(f.comp.Height());
  const float sw = float(f.source.Width()), sh = float(f.source.Height());
  switch (unit) {
    case kPixelUnits:
      return {s.x / sw, s.y / sh};
    case kPercentOfSource:
      return {s.x * 0.01f, s.y * 0.01f};
    case kPercentOfComp:
      return {s.x * (cw / sw) * 0.01f, s.y * (ch / sh) * 0.01f};
    default:
      ThrowLException(kGenericError, "scale dialog: unit {}, 1 to 3 allowed", unit);
  }
}

std::string PairFieldText(float coordinate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", double(coordinate));
  return text;
}
