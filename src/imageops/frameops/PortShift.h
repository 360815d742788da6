// A frame moved, rotated and scaled by a tracker's transform: every destination pixel sampled
// bilinearly from its transformed position in the source, with optional wrapping at the edges and
// a zero background.
#pragma once

#include "graphics/GraphicPort.h"

// The transform of one frame relative to the tracker's reference frame.
struct TrackerSignature {
  float offsetX = 0, offsetY = 0;  // translation, added last
  float centreX = 0, centreY = 0;  // centre of rotation and scaling
  float angle = 0;
  float scaleX = 1, scaleY = 1;
  bool rotate = false;  // the angle is not 0
  float minusSine = 0, cosine = 1;
  bool wrap = false;         // positions outside the source folded back once
  bool wholePixels = false;  // positions truncated, no interpolation
};

// Both ports of one pixel size, 8 or 32 bits, else LException -1 before anything is touched.
// Returns true.
bool ShiftPortByTransform(const GrPortPtr& source, const GrPortPtr& destination,
                          const TrackerSignature& transform);
