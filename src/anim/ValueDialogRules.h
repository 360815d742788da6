// What the numeric value dialogs compute, apart from their windows: the texts they show, how they
// read what was typed, and the unit conversions of points and scales. The dialogs' windows fill
// their fields from these and act on the answers.
#pragma once

#include <string>

#include "anim/ParameterValue.h"
#include "platform/toolbox/MacTypes.h"

class Parameter;

// Units of the point and scale dialogs' pop-up (menu items 1 to 3).
enum ValueDialogUnit : SInt32 { kPixelUnits = 1, kPercentOfSource = 2, kPercentOfComp = 3 };

// Right left of left: width and height 0.
struct DialogRect {
  SInt32 left = 0, top = 0, right = 0, bottom = 0;
  SInt32 Width() const { return right < left ? 0 : right - left; }
  SInt32 Height() const { return right < left ? 0 : bottom - top; }
};

// The composition's frame, the layer source's frame, and where the source lies in composition
// pixels.
struct DialogFrames {
  DialogRect comp;
  DialogRect source;
  Point2D<float> sourceOrigin;
};

// Leading blanks, a sign, digits with a point and an exponent; the first character that does
// not fit ends the number; no number reads as 0.
float ReadDecimalNumber(const std::string& text);
// "%f" at the start of the text; false when it does not begin with a number.
bool ScanFloat(const std::string& text, float* out);

// Integer dialog: the typed text (empty is 0) within the limits, else false (the dialog beeps).
bool AcceptIntegerText(const std::string& text, SInt32 minimum, SInt32 maximum, SInt32* value);

// The Toolbox's 16.16 rules, rounding to nearest (halves away from zero).
Fixed FixedFromDouble(double d);
SInt32 FixedRoundToInteger(Fixed f);

struct FixedDialogTexts {
  std::string value, minimum, maximum;
  bool showPercent = false;
};
// With percent, the numbers are shown x 100 with two decimals fewer.
FixedDialogTexts ShowFixedDialog(Fixed minimum, Fixed maximum, Fixed value, int digits,
                                 bool percent);
// The limits compared are the texts shown; false when out of them (the dialog beeps).
bool AcceptFixedTexts(const FixedDialogTexts& typed, bool percent, Fixed* value);

struct AngleDialogTexts {
  std::string revolutions, degrees;
};
AngleDialogTexts ShowAngleDialog(Fixed degrees, int digits);
// Any numbers are taken: revolutions x 360 + degrees.
Fixed AcceptAngleTexts(const AngleDialogTexts& typed);

// Points: stored percent of the frame the attributes' owner-frame flag selects, shown in a unit.
Point2D<float> PointToDisplayUnits(const Parameter& parameter, const DialogFrames& frames,
                                   SInt32 unit, Point2D<float> stored);
Point2D<float> PointFromDisplayUnits(const Parameter& parameter, const DialogFrames& frames,
                                     SInt32 unit, Point2D<float> shown);
// Scales: stored factors (1.0 = 100 %), shown in a unit; all in 32-bit floats.
Point2D<float> ScaleToDisplayUnits(const DialogFrames& frames, SInt32 unit, Point2D<float> stored);
Point2D<float> ScaleFromDisplayUnits(const DialogFrames& frames, SInt32 unit, Point2D<float> shown);
// The "%.2f" text of a shown coordinate.
std::string PairFieldText(float coordinate);
