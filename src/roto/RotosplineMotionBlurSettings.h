// The motion-blur record of a layer's rotosplines, kept by its matte node and carried by the
// spline and settings files. Stream form, version 2 (22 bytes, big-endian): version (i32), enabled
// (u8), shutter angle, start angle, sample count (i32 each), automatic count (u8), sample
// multiplier (f32).
#pragma once

#include "platform/toolbox/MacTypes.h"

class LStream;

struct RotosplineMotionBlurSettings {
  enum : SInt32 { kStreamVersion = 2 };

  UInt8 enabled = 1;              // carried; the renderer does not read it
  SInt32 shutterAngle = 180;      // exposure in degrees of a frame
  SInt32 startAngle = 270;        // opening, 360 being the frame's own time
  SInt32 sampleCount = 10;        // shapes per frame when the count is not automatic
  UInt8 automaticCount = 1;       // derive the count from the shape's movement
  float sampleMultiplier = 1.0f;  // samples per pixel of the largest movement

  bool operator==(const RotosplineMotionBlurSettings& o) const {
    return enabled == o.enabled && shutterAngle == o.shutterAngle && startAngle == o.startAngle &&
           sampleCount == o.sampleCount && automaticCount == o.automaticCount &&
           sampleMultiplier == o.sampleMultiplier;
  }
  bool operator!=(const RotosplineMotionBlurSettings& o) const { return !(*this == o); }

  void Write(LStream& stream) const;
  // False for a newer record (after its version only), leaving the record unchanged.
  bool Read(LStream& stream);
};
