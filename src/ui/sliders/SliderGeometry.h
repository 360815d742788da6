// The horizontal slider's thumb and value, apart from its pictures and its mouse loop, so that the
// rules the sliders of every palette and dialog share are tested on their own.
//
// The thumb moves inside the track; travel is the track's width less the thumb's (the distance its
// left edge can go). Only horizontal positions count. Both directions of the position-value mapping
// are computed in double and truncated toward zero.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct SliderGeometry {
  Rect track{0, 0, 0, 0};
  Rect thumb{0, 0, 25, 25};  // the default thumb when the slider has no thumb picture
  SInt32 travel = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;

  // (thumb left - track left) / travel x (maximum - minimum) + minimum; the minimum when the thumb
  // cannot travel.
  SInt32 ValueAtThumb() const;
  // Puts the thumb's left edge where the value belongs, keeping its width and vertical place; at
  // the track's left when the range is empty.
  void PlaceThumb(SInt32 value);
  // Shifts the thumb back inside the track: first its right edge, then its left.
  void ClampThumb();
  // Moves the thumb horizontally by dh and clamps it.
  void MoveThumb(SInt32 dh);
  // Centres the thumb under h (its left edge at h minus half its width) and clamps it.
  void JumpThumbTo(SInt16 h);
  SInt16 HalfThumb() const { return SInt16((thumb.right - thumb.left) / 2); }
};

// One sample of a thumb drag. The thumb follows relative motion from the anchor; past an end it
// stays pinned and the anchor is pulled onto the thumb, so it resumes only when the mouse comes
// back over the thumb's middle. Returns true when the thumb moved (then the anchor is the sample).
bool DragThumbStep(SliderGeometry& slider, SInt16 mouseH, SInt16& anchorH);

// The value view between a slider and its field. A scale applies when it is set and not 1.0.
struct SliderScale {
  bool set = false;
  double scale = 1.0;
  SInt32 rangeMin = 0;
  SInt32 rangeMax = 0;

  bool Applies() const { return set && scale != 1.0; }
  // The field's value for a slider value: value x scale + 0.5, truncated.
  SInt32 FieldValue(SInt32 sliderValue) const;
  // The slider's value for a typed field value: field / scale + 0.5 (truncated), held to the
  // range. When a bound replaced it, fieldFix is the bound x scale (truncated) to write back and
  // the result is true.
  bool SliderValue(SInt32 fieldValue, SInt32& sliderValue, SInt32& fieldFix) const;
};

// The float and gamma value views' mapping between an integer slider and a floating-point field:
// linear shows (v + offset) x scale, gamma shows 10 to the power of that. A scale of exactly 1.0 is
// no scale. The levels dialog's gamma (scale 0.01, offset -100, range 0..200) shows 0.1, 1.0, 10.0.
struct SliderFloatMapping {
  bool gamma = false;
  double scale = 1.0;
  float offset = 0.0f;
  SInt32 rangeMin = 0;
  SInt32 rangeMax = 0;

  float FieldValue(SInt32 sliderValue) const;
  // The slider's value for a typed field value, truncated toward zero. When a bound replaced it,
  // fieldFix is the bound's field value to show and the result is true. A gamma of 0 means the
  // minimum (the field keeps what was typed); a negative one, or one that is not a number, has no
  // logarithm and counts as below the range.
  bool SliderValue(float fieldValue, SInt32& sliderValue, float& fieldFix) const;
};
