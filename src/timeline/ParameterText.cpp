/*
 * Formats a parameter's value at a given time as the short text its timeline row shows.
 * ParameterValueText reads the value and the UI attributes, picks a form by matching both, and
 * hands the numbers to the smaller formatters. When value class and control kind do not fit any
 * branch, the result is an empty text. The functions keep no state between calls.
 */
#include "timeline/ParameterText.h"

#include <cmath>
#include <cstdio>

#include "anim/ParameterUIAttributes.h"
#include "anim/PointConversions.h"

std::string FixedValueText(Fixed word, SInt32 decimals, bool percent) {
  double r = double(word) * (1.0 / 65536.0);
  if (percent) r *= 100.0;
  // printf takes a negative precision as if none were given and would print six decimals; 0 gives
  // a whole number instead.
  if (decimals < 0) decimals = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), r);
  return text;
}

void SplitAngle(Fixed raw, SInt32* revolutions, float* degrees) {
  const float d = float(raw) * (1.0f / 65536.0f);
  *revolutions = SInt32(d * (1.0f / 360.0f));
  *degrees = std::fmod(d, 360.0f);
}

std::string AngleValueText(Fixed raw) {
  SInt32 revolutions = 0;
  float degrees = 0;
  // For -390 degrees both parts carry the sign, so the text is "-1x -30.0".
  SplitAngle(raw, &revolutions, &degrees);
  char text[64];
  std::snprintf(text, sizeof text, "%dx %.1f", int(revolutions), double(degrees));
  return text;
}

std::string PointValueText(float x, float y) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f, %.1f", double(x), double(y));
  return text;
}

std::string ParameterValueText(KeyframedParameter& parameter, const Time& t) {
  ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui == nullptr) return std::string();
  const ParameterValue& value = parameter.GetValueAt(t);
  // A cast gives null when the value is of another class, so each branch below tests its pointer
  // before using it.
  const auto* word = dynamic_cast<const LongParameterValue*>(&value);
  const auto* point = dynamic_cast<const Point2DFloatParameterValue*>(&value);
  const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui);
  if (fixed && word)
    return FixedValueText(
        word->GetValue(), fixed->GetPrecision(),
        (fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0);
  if (ui->GetControlKind() == kAngleControl && word) return AngleValueText(word->GetValue());
  if (ui->GetControlKind() == kIntegerSliderControl && word)
    return std::to_string(word->GetValue());
  if (const auto* popup = dynamic_cast<const PopupUIAttributes*>(ui); popup && word) {
    const SInt32 item = word->GetValue();
    const std::vector<std::string>& items = popup->GetItems();
    // Popup values count from 1: value 1 reads items[0]. The item >= 1 test comes first, so a zero
    // or negative value never reaches the unsigned conversion.
    return item >= 1 && size_t(item) <= items.size() ? items[size_t(item - 1)]
                                                     : std::to_string(item);
  }
  if (ui->GetControlKind() == kPointControl && point) {
    // Stored as percent of a frame; shown in that frame's pixels.
    Point2D<float> pixels{point->x, point->y};
    // Converts the local copy in place; the parameter's stored value stays in percent.
    PointParameterToPixels(parameter, pixels);
    return PointValueText(pixels.x, pixels.y);
  }
  // A locked pair (a scale) is always shown in percent: 1.0 is 100.
  if (ui->GetControlKind() == kLockedPairControl && point)
    return PointValueText(point->x * 100.0f, point->y * 100.0f);
  return std::string();
}
