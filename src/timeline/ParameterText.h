// The text forms the timeline's parameter rows show their values in: a 16.16 number with its
// decimals (as a percentage where the parameter says so), an angle split into whole revolutions
// and degrees, a point's two coordinates.
#pragma once

#include <string>

#include "anim/KeyframedParameter.h"

// word / 65536 (x 100 when percent) in fixed notation with exactly `decimals` digits.
std::string FixedValueText(Fixed word, SInt32 decimals, bool percent);

// d = raw / 65536 degrees; revolutions = d / 360 truncated toward zero; degrees = the remainder
// with the sign of d (-390 degrees: -1 and -30.0).
void SplitAngle(Fixed raw, SInt32* revolutions, float* degrees);
// "<revolutions>x <degrees with one decimal>", the two fields of the angle row side by side.
std::string AngleValueText(Fixed raw);

// "x, y", each with one decimal.
std::string PointValueText(float x, float y);

// The value at t as the parameter's row shows it: by its UI kind (fixed slider, whole number,
// angle, point in pixels of its reference frame ('nilP' for one without an owner node), a popup's
// item text or its number outside the items); an empty text for the kinds drawn instead
// (checkbox, colour).
std::string ParameterValueText(KeyframedParameter& parameter, const Time& t);
