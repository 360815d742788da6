/*
 * Holds the arithmetic that ties a thumb's position to a value, a drag to thumb movement, and a
 * slider's value to the number in its field. Thumb moves pass through MoveThumb and so end
 * clamped, whereas PlaceThumb trusts its value to be in range. The two SliderValue conversions
 * bound a typed number and return true when the field needs the corrected number written back.
 */
#include "ui/sliders/SliderGeometry.h"

#include <cmath>

SInt32 SliderGeometry::ValueAtThumb() const {
  if (travel == 0) return minimum;
  const double along = double(thumb.left - track.left) / double(travel);
  return SInt32(along * double(maximum - minimum) + double(minimum));
}

void SliderGeometry::PlaceThumb(SInt32 value) {
  const SInt16 width = SInt16(thumb.right - thumb.left);
  SInt32 left = track.left;
  if (maximum != minimum) {
    // With the track's left at 5, travel 100 and range 0..200, value 50 gives 0.25 * 100 + 5 = 30.
    left = SInt32(double(value - minimum) / double(maximum - minimum) * double(travel) +
                  double(track.left));
  }
  thumb.left = SInt16(left);
  thumb.right = SInt16(left + width);
}

void SliderGeometry::ClampThumb() {
  if (thumb.right > track.right) {
    const SInt16 excess = SInt16(thumb.right - track.right);
    thumb.left = SInt16(thumb.left - excess);
    thumb.right = SInt16(thumb.right - excess);
  }
  // Tested last, so a thumb wider than its track ends up aligned with the track's left edge.
  if (thumb.left < track.left) {
    const SInt16 short_ = SInt16(track.left - thumb.left);
    thumb.left = SInt16(thumb.left + short_);
    thumb.right = SInt16(thumb.right + short_);
  }
}

void SliderGeometry::MoveThumb(SInt32 dh) {
  thumb.left = SInt16(thumb.left + dh);
  thumb.right = SInt16(thumb.right + dh);
  ClampThumb();
}

void SliderGeometry::JumpThumbTo(SInt16 h) { MoveThumb(SInt32(h - HalfThumb()) - thumb.left); }

bool DragThumbStep(SliderGeometry& slider, SInt16 mouseH, SInt16& anchorH) {
  if (mouseH == anchorH) return false;
  const SInt16 half = slider.HalfThumb();
  const bool pinnedLeft =
      mouseH <= slider.track.left + half && slider.thumb.left <= slider.track.left;
  const bool pinnedRight =
      mouseH >= slider.track.right - half && slider.thumb.right >= slider.track.right;
  // Example: track 0..100, thumb pinned at 80..100. A mouse at 130 sets the anchor to 90; a sample
  // at 95 still moves nothing, and one at 85 moves the thumb by -5.
  if (pinnedLeft || pinnedRight) {
    if (mouseH > slider.thumb.right) {
      anchorH = SInt16(slider.thumb.right - half);
    } else if (mouseH < slider.thumb.left) {
      anchorH = SInt16(slider.thumb.left + half);
    }
    return false;
  }
  slider.MoveThumb(SInt32(mouseH) - anchorH);
  anchorH = mouseH;
  return true;
}

SInt32 SliderScale::FieldValue(SInt32 sliderValue) const {
  if (!Applies()) return sliderValue;
  // The added half makes truncation round to nearest for values of 0 or more: 25 at scale 0.5
  // gives 12.5 + 0.5 = 13.
  return SInt32(double(sliderValue) * scale + 0.5);
}

bool SliderScale::SliderValue(SInt32 fieldValue, SInt32& sliderValue, SInt32& fieldFix) const {
  double value = double(fieldValue);
  if (Applies()) value = value / scale + 0.5;
  bool bounded = false;
  if (value > double(rangeMax)) {
    value = rangeMax;
    bounded = true;
  } else if (value < double(rangeMin)) {
    value = rangeMin;
    bounded = true;
  }
  // fieldFix is written only here, so callers may use it only when the result is true. With scale
  // 0.5 and maximum 100, a typed 60 becomes 120.5, is held to 100, and gives a fix of 50.
  if (bounded) fieldFix = SInt32(value * (set ? scale : 1.0));
  sliderValue = SInt32(value);
  return bounded;
}

float SliderFloatMapping::FieldValue(SInt32 sliderValue) const {
  if (gamma) return float(std::pow(10.0, (double(sliderValue) + double(offset)) * scale));
  return (float(sliderValue) + offset) * float(scale);
}

bool SliderFloatMapping::SliderValue(float fieldValue, SInt32& sliderValue, float& fieldFix) const {
  double value = 0.0;
  bool below = false;
  if (!gamma) {
    value = double(fieldValue) / scale - double(offset);
    // A NaN fails both range comparisons below, so it needs this flag to reach the minimum instead
    // of the integer cast.
    below = std::isnan(value);
  } else if (fieldValue == 0.0f) {
    // Handled apart because log10 of 0 is minus infinity, which would count as bounded and
    // overwrite the typed 0.
    value = rangeMin;
  } else if (!(fieldValue > 0.0f)) {
    below = true;
  } else {
    value = std::log10(double(fieldValue)) / scale - double(offset);
  }
  bool bounded = false;
  if (below || value < double(rangeMin)) {
    value = rangeMin;
    bounded = true;
  } else if (value > double(rangeMax)) {
    value = rangeMax;
    bounded = true;
  }
  if (bounded) fieldFix = FieldValue(SInt32(value));
  sliderValue = SInt32(value);
  return bounded;
}
