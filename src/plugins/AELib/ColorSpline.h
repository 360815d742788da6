// The colour ramp behind a gradient's lookup table: a uniform Catmull-Rom spline through the keys'
// colours, channel by channel, over 0 to 1. The first point is doubled at position 0 and the last
// carried to 1 (then doubled once more) so that every segment has the four points it needs.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace aelib {

// A key's place and colour, channels as fractions (byte / 255).
struct SplinePoint {
  double position = 0, alpha = 0, red = 0, green = 0, blue = 0;
};

class ColorSpline {
 public:
  // The most input points used; the rest are ignored (the slots must hold the two end copies).
  static constexpr int32_t kMaxPoints = 252;

  // Points in ascending position; asserts at least one.
  void Build(int32_t count, const SplinePoint* points);
  // The colour at x (clamped to 0 .. 1), each channel truncated to a byte and held to 0 .. 255.
  PF_Pixel Evaluate(double x) const;

  int32_t Segments() const { return mSegments; }
  const SplinePoint& Slot(int32_t k) const { return mSlots[k]; }

 private:
  SplinePoint mSlots[256];
  int32_t mSegments = 0;
};

}  // namespace aelib
