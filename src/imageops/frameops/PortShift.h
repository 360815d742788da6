// A frame moved, rotated and scaled by a tracker's transform: every destination pixel sampled
// bilinearly from its transformed position in the source, with optional wrapping at the edges and
// a zero background. The transform is the motion tracking's signature of one frame relative to
// the tracker's reference frame.
#pragma once

#include "graphics/GraphicPort.h"
#include "track/TrackerSignature.h"

// Both ports of one pixel size, 8 or 32 bits, else LException -1 before anything is touched.
// Returns true.
bool ShiftPortByTransform(const GrPortPtr& source, const GrPortPtr& destination,
                          const TrackerSignature& transform);
